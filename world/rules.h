// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rules of the modes: when a match is won or lost, and what the players'
// presses do during a match.
#include <cstdint>

#include "platform/input.h"

// The mode's rules, once per timer event before the world steps.
void ApplyModeRules();
// The slot whose figure a press during the match fires, 0 for none: in
// training every press (Back aside) fires the single player, slot 1; in the
// other modes a player's own key fires his.
int32_t FiringSlot(const tinput& in);
// Slot n's player fires every figure of his; in training the one figure.
void PlayerFires(int32_t slot);
// The players gave the match up (Back): it ends at once, a tour included.
void AbortMatch();

// Whether a side (1 police, 2 crooks) still has a player standing or one who
// will get up again.
bool SideInFight(int32_t side);
