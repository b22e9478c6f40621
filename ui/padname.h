// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What plays a slot besides its key (a pad or a phone), shown beside the key
// on the set-up screen and in the match's player panel; and which slot each
// pad plays.
//
// A pad plays no slot until its first press on the set-up screen, which
// takes the lowest free slot, as a new phone does: one that no phone and no
// other connected pad holds, and that nobody switched on at the keyboard
// (else the lowest switched on). The pad keeps that slot by its number while
// it stays connected, and gets it back when plugged in again (pads take the
// lowest free number), unless the slot has gone to someone else meanwhile.
#include <cstdint>
#include <string>

#include "content/roster.h"
#include "platform/gamepad.h"
#include "platform/input.h"
#include "platform/onebased.h"

// The slot pad n plays, by pad number; 0: none yet.
inline OneBased<int32_t, MaxPads> PadSlots;

// The connected pad that plays `slot`, 0 for none.
int PadHoldingSlot(int slot);
// A pad's press as the game takes it: a fire button (a press with no command)
// becomes the key of the slot its pad plays, and on the set-up (takeSlot) a
// pad with no slot of its own takes one first. Other records pass unchanged;
// a fire button of a pad with no slot is nobody's key.
tinput PadPlays(tinput in, bool takeSlot);
// The lowest slot neither `held` nor `switchedOn`, else the lowest not held; 0
// when every slot is held.
int LowestFreeSlot(const OneBased<bool, SlotCount>& held, const OneBased<bool, SlotCount>& switchedOn);

// "Telefon" while a phone holds the slot and is connected, else "Ovladač n"
// while pad n plays it; empty otherwise (UTF-8, in the player's language).
std::string PadKeyName(int slot);
