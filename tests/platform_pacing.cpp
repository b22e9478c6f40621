// SPDX-License-Identifier: GPL-3.0-or-later
// The display's pace: frames on an even grid between the timer events,
// driven through the loop's decision function on a clock of our own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pacing.h"

namespace {
// Runs the decision function the way the real loop does. Logs the tick of
// every timer event and frame; each frame's drawing takes frameCost ms.
struct PacedLoop {
    ttimerstate timer;
    tframepacer frames;
    uint32_t now;
    int keysQueued = 0;
    uint32_t frameCost = 0;
    std::vector<uint32_t> timerAt, frameAt;
    std::string order;  // k key, T timer, F frame
    PacedLoop(uint32_t start, int rate) : now(start) {
        StartTimer(timer, start);
        StartFrames(frames, rate, start);
    }
    void RunUntil(uint32_t until) {
        while (int32_t(until - now) > 0) {
            uint32_t wait = 0;
            switch (NextPacedStep(timer, frames, now, keysQueued > 0, &wait)) {
            case LoopStep::HandleInput: --keysQueued; order += 'k'; break;
            case LoopStep::FireTimer: timerAt.push_back(now); order += 'T'; break;
            case LoopStep::DrawFrame:
                frameAt.push_back(now);
                order += 'F';
                now += frameCost;
                FrameDrawn(frames, now);
                break;
            case LoopStep::Wait:
                ASSERT_GT(wait, 0u);
                now += wait;
                break;
            }
        }
    }
};
}  // namespace

TEST(Pacing, FrameRateIsTheDisplaysUnderTheCap) {
    struct Case {
        int displayHz, cap, rate;
    } cases[] = {
        {0, 0, 60},     // not known, as under Xvfb
        {144, 0, 144},  // the display's own
        {60, 30, 30},   // capped
        {75, 100, 75},  // a cap above the display changes nothing
        {60, 20, 0},    // the timer's pace: its own pictures only
        {0, 5, 0},
        {60, 21, 21},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseFrameRate(c.displayHz, c.cap), c.rate) << c.displayHz << " Hz, cap " << c.cap;
}

TEST(Pacing, SixtyFramesAndTwentyTimerEventsASecondOnAnEvenGrid) {
    for (uint32_t start : {1000u, 0xFFFFFFFFu - 400}) {  // the second runs across the counter's wrap
        SCOPED_TRACE(start);
        PacedLoop l(start, 60);
        l.RunUntil(start + 1000);
        ASSERT_EQ(l.frameAt.size(), 59u);  // the 60th is due at the end of the second
        ASSERT_EQ(l.timerAt.size(), 19u);
        for (size_t i = 1; i < l.frameAt.size(); ++i) {
            const uint32_t gap = l.frameAt[i] - l.frameAt[i - 1];
            EXPECT_TRUE(gap == 16 || gap == 17) << "frame " << i << " after " << gap << " ms";
        }
        for (size_t i = 0; i < l.timerAt.size(); ++i) EXPECT_EQ(l.timerAt[i] - start, 50 * (i + 1));
        // A frame and a timer event due at once: the world moves first, then it is drawn.
        EXPECT_NE(l.order.find("TF"), std::string::npos);
    }
}

TEST(Pacing, InputThenTheTimerThenTheFrame) {
    PacedLoop l(0, 60);
    l.now = 50;  // the timer's beat and frames 1 to 3 are due
    l.keysQueued = 2;
    l.RunUntil(51);
    EXPECT_EQ(l.order, "kkTF") << "one frame for the missed ones";
}

TEST(Pacing, ASlowFrameIsNotMadeUpForWithABurst) {
    PacedLoop l(0, 60);
    l.frameCost = 40;  // each drawing misses two refreshes
    l.RunUntil(300);
    for (size_t i = 1; i < l.frameAt.size(); ++i) {
        const uint32_t gap = l.frameAt[i] - l.frameAt[i - 1];
        EXPECT_GE(gap, 40u);
        EXPECT_LE(gap, 40u + 17u);
    }
    // The timer keeps its rhythm all the same: one event per passed beat.
    EXPECT_EQ(l.timerAt.size(), 5u);
}

TEST(Pacing, AtTheTimersPaceNoFramesAndTheOldWaits) {
    PacedLoop l(1000, ChooseFrameRate(60, 20));
    l.RunUntil(1000 + 160);
    EXPECT_EQ(l.order, "TTT");
    EXPECT_TRUE(l.frameAt.empty());
}

TEST(Pacing, TheGridRestsOnItsStartForHours) {
    tframepacer p;
    StartFrames(p, 60, 5);
    const uint32_t threeHours = 3 * 3600 * 1000;
    FrameDrawn(p, 5 + threeHours);
    EXPECT_EQ(NextFrameAt(p), 5 + threeHours + 16);
    FrameDrawn(p, 5 + threeHours + 16);
    EXPECT_EQ(NextFrameAt(p), 5 + threeHours + 33);
}
