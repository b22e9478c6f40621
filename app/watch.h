// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Watching a match again: from the results (R) or `hlidka --replay FILE`.
// The recorded match plays with its pictures and sounds at its own pace;
// F runs it four times faster and back, P pauses, Esc returns to the
// results. The world ends exactly as it did, so the results are the same;
// nothing is filed among the high scores or recorded again, and the line-up
// the players had set comes back when the results are left.
#include <cstdint>

#include "gfx/surface.h"
#include "platform/input.h"
#include "world/replay.h"

constexpr int32_t WatchFastFactor = 4;
// How far the arrows jump, back or forward.
constexpr double WatchJumpMs = 5000;

// Starts the match of `r` on the match screen.
void BeginWatching(const treplay& r);
// What R on the results plays: the match just watched, else the last one played.
const treplay& ReplayToWatch();
bool Watching();
// Whether the results on screen are those of a match watched, not played.
bool WatchedResultsShown();
// How far the watched match is at tick `now` from its last step towards the
// next (as StepFraction is for a match played): it runs at the watching pace.
double WatchStepFraction(uint32_t now);
// The timer of the match screen while watching: runs the recorded events
// that are due, then draws.
void WatchTimer();
// The mark over a match watched: "ZÁZNAM" with its pace (1×, 4×, pauza) in
// a corner, and its keys at the foot. Drawn by the timer and at every refresh.
void DrawReplayMark(TCanvas& canvas);
// Back (Esc), Faster (F), ChangeSide (P: pause and go on), Left and Right
// (5 s back and forward; never past the recording's last moment); the
// players' keys do nothing.
void WatchInput(const tinput& in);
// Leaving the results of a watched match (or the game, even while watching):
// the players' own line-up back.
void LeaveWatchedResults();
// Whether R on the results plays the match again (the results hint says so).
bool CanWatchAgain();
