// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The match between two world steps. The world moves in steps, one per 50 ms
// timer event; the display shows three or more pictures in that time. Each of
// them shows the figures, bullets, shadows and bottles where they are at that
// moment: on the way from the last step to the next.
//
// The next step is the real one: the coming timer event is run with one step
// on a copy of the match (world/session.h), presses already made included,
// and the copy is put aside; the match itself is left exactly as it was. The
// copy is made again whenever the match has changed since (a step, a press),
// so nothing needs telling; a replay's next presses, which have not acted
// yet, are handed over with ForeseeNextStep. Fraction 0 is the step's own
// picture.
#include <cstdint>
#include <span>

#include "gfx/scene.h"

// The world's steps follow the 50 ms timer: a step's worth of time.
constexpr uint32_t StepIntervalMs = 50;

// How far the match is at tick `now` from its last step towards the next: 0
// at the step, 1 when the next one is due (and while it is late); 0 before
// the first step and once the match is decided or over.
double StepFraction(uint32_t now);

// Runs the coming timer event with `steps` steps (one; none when it is Esc)
// on a copy of the match, with `presses` (slots, in order) acting first, and
// keeps the result as the step the pictures go towards.
void ForeseeNextStep(std::span<const uint8_t> presses = {}, int32_t steps = 1);
// The match as the next step foreseen last will have it.
const tmatch& ForeseenStep();

// A figure, or a bullet, as drawn a fraction f (0 to 1) of the way from the
// last step (ch) to the next (next, the same slot a step later).
// shownAngle, when asked for, gets the standing pose to draw him in
// (DrawFigure): the same part of the way from the pose the last step's
// picture shows to the one the next step's will; -1 for one lying down.
tchar FigureBetween(const tchar& ch, const tchar& next, double f, int32_t* shownAngle = nullptr);
tbullet BulletBetween(const tbullet& b, const tbullet& next, double f);

// Draws the match into BackBitmap as it is at fraction f between the last
// step and the next; DrawScene() exactly when f is 0. The status panels are
// drawn on top by DrawStatus(), as for any frame.
void DrawSceneBetween(double f);
