// SPDX-License-Identifier: GPL-3.0-or-later
// The main loop's timer rhythm: one timer event per passed beat at most,
// never while input waits, never a burst after a long handler.
#include <gtest/gtest.h>

#include <string>

#include "platform/window.h"

namespace {
// Drives the decision function the way the real loop does and writes what
// happened as a string: k = a key handled, T = a timer event, w<ms> = a wait.
struct Loop {
    ttimerstate timer;
    uint32_t now;
    int keysQueued = 0;
    std::string log;
    explicit Loop(uint32_t start) : now(start) { StartTimer(timer, start); }
    // Runs until `until`; each timer handler takes `timerCost` ms.
    void RunUntil(uint32_t until, uint32_t timerCost = 0) {
        while (int32_t(until - now) > 0) {
            uint32_t wait = 0;
            switch (NextLoopStep(timer, now, keysQueued > 0, &wait)) {
            case LoopStep::HandleInput: --keysQueued; log += 'k'; break;
            case LoopStep::FireTimer: log += 'T'; now += timerCost; break;
            case LoopStep::DrawFrame: break;
            case LoopStep::Wait:
                log += "w" + std::to_string(wait);
                now += wait;
                break;
            }
        }
    }
};
}  // namespace

TEST(MainLoop, TimerBeatsEvery50msWhenIdle) {
    Loop l(1000);
    l.RunUntil(1000 + 160);
    EXPECT_EQ(l.log, "w50Tw50Tw50Tw50");
}

TEST(MainLoop, InputWaitingGoesBeforeADueTimer) {
    Loop l(0);
    l.now = 50;
    l.keysQueued = 2;
    l.RunUntil(51);
    EXPECT_EQ(l.log.substr(0, 3), "kkT");
}

TEST(MainLoop, AfterABlockingHandlerKeysComeFirstThenOneTimerEvent) {
    Loop l(0);
    l.RunUntil(50);  // first beat due
    uint32_t wait;
    ASSERT_EQ(NextLoopStep(l.timer, l.now, false, &wait), LoopStep::FireTimer);
    // The handler sleeps 2 s while three keys are pressed.
    l.now += 2000;
    l.keysQueued = 3;
    l.log.clear();
    l.RunUntil(l.now + 1);
    EXPECT_EQ(l.log, "kkkTw50");
}

TEST(MainLoop, SlowTimerHandlerGetsOneEventPerBeatNotABacklog) {
    Loop l(0);
    // A handler of 120 ms misses two beats each time; each miss leaves one event.
    l.RunUntil(50 + 4 * 120, 120);
    EXPECT_EQ(l.log, "w50TTTT");
}

TEST(MainLoop, RhythmSurvivesTheTickCounterWrap) {
    Loop l(0xFFFFFFFFu - 70);
    l.RunUntil(0xFFFFFFFFu - 70 + 150);
    EXPECT_EQ(l.log, "w50Tw50Tw50");
}

TEST(MainLoop, LateWaitStaysOnTheBeatGrid) {
    Loop l(0);
    uint32_t wait;
    // Woken 7 ms late by the system: the next beat is still at 100.
    ASSERT_EQ(NextLoopStep(l.timer, 57, false, &wait), LoopStep::FireTimer);
    ASSERT_EQ(NextLoopStep(l.timer, 60, false, &wait), LoopStep::Wait);
    EXPECT_EQ(wait, 40u);
}
