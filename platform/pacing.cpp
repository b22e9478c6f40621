// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pacing.h"

#include <algorithm>

#include "platform/clock.h"

int ChooseFrameRate(int displayHz, int cap) {
    int rate = displayHz > 0 ? displayHz : kDefaultFrameRate;
    if (cap > 0) rate = std::min(rate, cap);
    return rate > kTimerFrameRate ? rate : 0;
}

void StartFrames(tframepacer& p, int rate, uint32_t now) {
    p.rate = rate;
    p.origin = now;
    p.frame = 1;
}

uint32_t NextFrameAt(const tframepacer& p) {
    if (p.rate <= 0) return p.origin;
    return p.origin + uint32_t(p.frame * 1000 / uint64_t(p.rate));
}

bool FrameDue(const tframepacer& p, uint32_t now) { return p.rate > 0 && TickDiff(now, NextFrameAt(p)) >= 0; }

void FrameDrawn(tframepacer& p, uint32_t now) {
    if (p.rate <= 0) return;
    const int32_t since = TickDiff(now, p.origin);
    if (since < 0) {
        p.frame = 1;
        return;
    }
    // The first grid point strictly after now.
    p.frame = uint64_t(since) * uint64_t(p.rate) / 1000 + 1;
    while (TickDiff(NextFrameAt(p), now) <= 0) ++p.frame;
    // Whole seconds move into the origin, so the count stays small however
    // long the game runs and the grid follows the tick counter round its wrap.
    const uint64_t seconds = p.frame / uint64_t(p.rate);
    p.origin += uint32_t(seconds * 1000);
    p.frame -= seconds * uint64_t(p.rate);
}

LoopStep NextPacedStep(ttimerstate& t, tframepacer& p, uint32_t now, bool inputWaiting, uint32_t* waitMs) {
    uint32_t timerWait = 0;
    const LoopStep step = NextLoopStep(t, now, inputWaiting, &timerWait);
    if (step != LoopStep::Wait) return step;
    if (FrameDue(p, now)) return LoopStep::DrawFrame;
    if (waitMs) *waitMs = p.rate > 0 ? std::min<uint32_t>(timerWait, NextFrameAt(p) - now) : timerWait;
    return LoopStep::Wait;
}
