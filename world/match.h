// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Match control, the loop on top of the world's parts: setting a match up,
// one timer event's rules and steps, and ending it. The clock is not read
// here: how many steps a timer event takes comes in with its command
// (world/session.h, which is how everything outside the world drives it).
#include <cstdint>

#include "world/state.h"

// Empties the world: no figures, bullets, things, walls or floor areas, and
// the room's own numbers back to nothing. KeepTotals keeps what a tour carries
// into its next room (the clock, penalties, knock-downs, figures placed).
void ResetWorld(bool KeepTotals);
// Sets the match up in RoomNo from GameMode, TourBothRooms and the slots in
// MatchSlots (their score and lives start afresh unless ContinueTour).
void StartMatch(bool ContinueTour);
// One timer event: the mode's rules once, then `steps` world steps unless
// the rules decided the match. A room set up since the last timer event
// (the match's first, or a tour's pub) takes exactly one step: its clock
// starts with this event.
// `decided`, when given, is called when the rules have just decided the
// match, before it ends (and before a tour goes on into the pub).
void RunTimerEvent(int32_t steps, void (*decided)() = nullptr);
// The mode's rules for one timer event, and the end of the match when they
// decided it (RunTimerEvent does this before the steps).
void RuleTheMatch(void (*decided)() = nullptr);
// The end of the match in this room: a tour goes on into the pub, anything
// else is filed and the match is over.
void EndMatch();
// The players gave the match up (Back): it ends at once, a tour included.
void AbortMatch();

void SpawnForMode();
