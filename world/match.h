// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Match control and clock, the loop on top of the world's parts: setting a
// match up, advancing the world in 55 ms steps from the 50 ms timer, applying
// the mode's rules, and ending it. The state the parts share is world/state.h.
#include <cstdint>

#include "world/state.h"

// Empties the world: no figures, bullets, things, walls or floor areas, and
// the room's own numbers back to nothing. KeepTotals keeps what a tour carries
// into its next room (the clock, penalties, knock-downs, figures placed).
void ResetWorld(bool KeepTotals);
void StartMatch(bool ContinueTour);
// One 55 ms world step: figures, then bullets, then things.
void StepWorld();
void AdvanceMatch();
// The mode's rules for one timer event, and the end of the match when they
// decided it (AdvanceMatch does this before the steps).
void RuleTheMatch();
// The end of the match in this room: a tour goes on into the pub, anything
// else is filed and reported to the flow (MatchEndedHook).
void EndMatch();
// The players gave the match up (Back): it ends at once, a tour included.
void AbortMatch();

void SpawnForMode();
