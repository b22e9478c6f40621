// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// When the loop draws a picture: once per refresh of the display, between the
// 50 ms timer events that move the world and the screens on.
//
// The refreshes lie on a grid of whole milliseconds from the start, at the
// rate asked for (16, 17, 17 ms apart at 60 Hz), so the frames come evenly
// however late the loop wakes. A frame missed by a long handler is not made
// up for: the next one is due at the next point of the grid.
#include <cstdint>

#include "platform/window.h"

// The timer's own rate: at this pace or below, the timer's picture is all there is.
constexpr int kTimerFrameRate = 20;
constexpr int kDefaultFrameRate = 60;

struct tframepacer {
    int rate = 0;          // frames a second; 0: the timer alone draws
    uint32_t origin = 0;   // tick count of frame 0
    uint64_t frame = 0;    // the next frame's number on the grid
};

// The pace for a display refreshing at displayHz (0: not known) under a cap
// (0: none): the slower of the two, 60 when the display does not say, and 0
// when that is no faster than the timer.
int ChooseFrameRate(int displayHz, int cap);

void StartFrames(tframepacer& p, int rate, uint32_t now);
// The tick count at which the next frame is due.
uint32_t NextFrameAt(const tframepacer& p);
bool FrameDue(const tframepacer& p, uint32_t now);
// After a frame was drawn at `now`: the next one is the first grid point after it.
void FrameDrawn(tframepacer& p, uint32_t now);

// The loop's next move with frames as well: input first, then a due timer
// event, then a due frame (LoopStep::DrawFrame), else a wait until the
// sooner of the two.
LoopStep NextPacedStep(ttimerstate& t, tframepacer& p, uint32_t now, bool inputWaiting, uint32_t* waitMs);
