// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The name of a player's pad, shown beside his key on the set-up screen and
// in the match's player panel.
#include <string>

// "Ovladač n" (Windows-1250) while pad n, the pad of slot n, is connected;
// empty otherwise.
std::string PadKeyName(int slot);
