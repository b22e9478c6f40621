// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Computer figures walk like everybody else; the one thing they decide is
// whether to pull the trigger this tick.
#include "world/state.h"

void AiDecide(tchar& ch);
void EvaluateAim(tchar& ch, double& friendMin, double& targetMin);
// The same with the friends' best ratio starting at friendStart instead of 100.
void ScanAim(tchar& ch, double friendStart, double& friendMin, double& targetMin);
void MakeTrialBullet(const tchar& ch, tbullet& bullet);
bool IsTarget(const tchar& ch, const tchar& other);
