// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One 55 ms world step: every figure (turn, pistol, the computer's aim, walls,
// other figures, things in reach), then the bullets, then the things.
#include "world/state.h"

void UpdateChar(tchar& ch);
void UpdateChars();
void StepWorld();
