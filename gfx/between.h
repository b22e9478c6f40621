// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The match between two world steps. The world moves in steps, one per 50 ms
// timer event; the display shows three or more pictures in that time. Each of
// them shows the figures, bullets, shadows and bottles where they are at that
// moment: on the way from the last step to where the next step will put them.
//
// The next step is foreseen from the world as it is now, presses already
// made included: a figure's swing is the world's own turn step done on a
// copy (and no swing where his legs would meet a wall or another figure, as
// the step itself then takes him back); a bullet's flight is the world's own
// test shot, walls only; a bottle bobs on with its age. Nothing of the world
// is changed and no random number is drawn, so the match plays exactly as it
// would with one picture per step, and fraction 0 is the step's own picture.
#include <cstdint>

#include "gfx/scene.h"

// The world's steps follow the 50 ms timer: a step's worth of time.
constexpr uint32_t StepIntervalMs = 50;

// How far the match is at tick `now` from its last step towards the next: 0
// at the step, 1 when the next one is due (and while it is late); 0 before
// the first step and once the match is decided.
double StepFraction(uint32_t now);

// A figure, or a bullet, as drawn a fraction f (0 to 1) of the way to the next step.
// shownAngle, when asked for, gets the standing pose to draw him in
// (DrawFigure): the same part of the way from the pose the last step's
// picture shows to the one the next step's will; -1 for one lying down.
tchar FigureBetween(const tchar& ch, double f, int32_t* shownAngle = nullptr);
tbullet BulletBetween(const tbullet& b, double f);

// Draws the match into BackBitmap as it is at fraction f between the last
// step and the next; DrawScene() exactly when f is 0. The status panels are
// drawn on top by DrawStatus(), as for any frame.
void DrawSceneBetween(double f);
