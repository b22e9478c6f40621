// SPDX-License-Identifier: GPL-3.0-or-later
// A frame between two world steps: moving things on their way from one step
// to the next, the step's own picture at fraction 0, and the world untouched.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Draw/UPic.h"
#include "content/roster.h"
#include "gfx/between.h"
#include "gfx/figures.h"
#include "gfx/projection.h"
#include "gfx/scene.h"
#include "platform/clock.h"
#include "platform/errorbox.h"
#include "platform/paths.h"
#include "platform/random.h"
#include "sound/sound.h"
#include "tests/frame_fixture.h"
#include "world/match.h"
#include "world/session.h"
#include "world/step.h"

namespace {
struct Between : FrameTest {
    static void SetUpTestSuite() {
        SetDataDir(GAME_DIR);
        SetErrorHandler([](const std::string&) {});
        SetPlaySoundHook([](const std::string&, int) {});
        LoadSprites();
    }
    // A versus match in the gym with four players, a few steps in.
    void SetUp() override {
        FrameTest::SetUp();
        UseFakeClock(100000);
        InitRoster();
        for (int s = 1; s <= 4; s++) PlayerDefs[s].active = true;
        GameMode = 8;
        RoomNo = 1;
        TourBothRooms = false;
        RandSeed = 77;
        BeginMatch(TickCount());
        CarryOutEvents(GameEventCalls());
        for (int i = 0; i < 5; ++i) StepWorld();
    }
    void TearDown() override {
        UseRealClock();
        FrameTest::TearDown();
    }
    std::vector<uint8_t> Frame() {
        std::vector<uint8_t> out;
        for (int y = 0; y < 600; ++y) {
            const auto* row = static_cast<const uint8_t*>(bmp->ScanLine(y));
            out.insert(out.end(), row, row + 1600);
        }
        return out;
    }
    // The swing from a to b in the direction the figure turns, in tenths of a degree.
    static int32_t Swing(int32_t a, int32_t b, bool clockwise) {
        return clockwise ? ((b - a) % 3600 + 3600) % 3600 : ((a - b) % 3600 + 3600) % 3600;
    }
    static bool Inside(int32_t v, int32_t a, int32_t b) { return (v > a && v < b) || (v < a && v > b); }
};
}  // namespace

// The pictures between steps go to where the next step really puts every
// figure and bullet, so nothing jumps at the step: not a figure whose legs
// meet a wall, the furniture or another figure, nor one whose swing a
// neighbour's push turns round. Ten players in the pub, firing at will.
TEST_F(Between, ThePicturesArriveWhereTheNextStepPutsEverything) {
    InitRoster();
    for (int s = 1; s <= SlotCount; s++) {
        PlayerDefs[s].active = true;
        PlayerDefs[s].side = uint8_t(s % 2 + 1);
    }
    GameMode = 8;
    RoomNo = 2;
    RandSeed = 4242;
    BeginMatch(TickCount());
    CarryOutEvents(GameEventCalls());
    int swings = 0, stills = 0, changes = 0, flights = 0;
    uint32_t draw = 7;
    for (int t = 1; t <= 400; ++t) {
        draw = draw * 1103515245u + 12345u;
        if ((draw >> 16) % 2 == 0) PressNow(int32_t(draw >> 8) % SlotCount + 1);
        DropEvents();
        ForeseeNextStep();
        const tmatch& next = ForeseenStep();
        std::vector<tchar> now(chars.item.begin(), chars.item.begin() + charCount), half, whole;
        for (int i = 1; i <= charCount; ++i) {
            half.push_back(FigureBetween(chars[i], next.chars[i], 0.5));
            whole.push_back(FigureBetween(chars[i], next.chars[i], 1.0));
        }
        std::vector<tbullet> flying(bullets.item.begin(), bullets.item.begin() + bulletCount), arrived;
        for (int i = 1; i <= bulletCount; ++i) arrived.push_back(BulletBetween(bullets[i], next.bullets[i], 1.0));
        AdvanceFakeClock(50);
        TimerNow(TickCount());
        DropEvents();
        SettleClock(TickCount());
        for (size_t i = 0; i < now.size(); ++i) {
            const tchar &a = now[i], &b = chars[int(i) + 1], &m = half[i], &w = whole[i];
            if (!a.active || !b.active) continue;
            SCOPED_TRACE("figure " + std::to_string(i + 1) + ", step " + std::to_string(t));
            ASSERT_EQ(m.pivotX, a.pivotX);
            if (b.pivotLeg != a.pivotLeg) {
                // He changed feet: the swinging foot came down where he now stands.
                ASSERT_EQ(w.swingX, b.pivotX);
                ASSERT_EQ(w.swingY, b.pivotY);
                ++changes;
            } else if (b.legAngle == a.legAngle) {
                // Held back by a wall, the furniture or a neighbour: he stays put.
                ASSERT_EQ(m.legAngle, a.legAngle);
                ++stills;
            } else {
                ASSERT_EQ(w.legAngle, b.legAngle);
                const int32_t part = ((m.legAngle - a.legAngle) % 3600 + 5400) % 3600 - 1800;
                const int32_t all = ((b.legAngle - a.legAngle) % 3600 + 5400) % 3600 - 1800;
                ASSERT_NEAR(part, all / 2.0, 1);
                ++swings;
            }
        }
        for (size_t i = 0; i < flying.size(); ++i) {
            const tbullet& b = bullets[int(i) + 1];
            if (!flying[i].active || flying[i].spent || !b.active) continue;
            ASSERT_EQ(arrived[i].x, b.x) << "bullet " << i + 1 << ", step " << t;
            ASSERT_EQ(arrived[i].y, b.y) << "bullet " << i + 1 << ", step " << t;
            ++flights;
        }
    }
    EXPECT_GT(swings, 500);
    EXPECT_GT(stills, 20) << "the pub should hold figures back now and then";
    EXPECT_GT(changes, 100);
    EXPECT_GT(flights, 200);
}

// The step's pictures show the pose to five degrees; the ones between turn
// the figure in even parts from the one pose to the other, one degree apart.
TEST_F(Between, ThePoseTurnsEvenlyFromOneStepsPictureToTheNext) {
    ASSERT_TRUE(CopBetweenSet && CrookBetweenSet) << "the game folder has the poses between steps";
    ForeseeNextStep();
    const tmatch& next = ForeseenStep();
    std::vector<tchar> now(chars.item.begin(), chars.item.begin() + charCount);
    const double parts[] = {0, 1 / 3.0, 2 / 3.0, 1};
    std::vector<std::vector<int32_t>> shown(now.size());
    for (size_t i = 0; i < now.size(); ++i)
        for (double f : parts) {
            int32_t angle = -2;
            FigureBetween(now[i], next.chars[int(i) + 1], f, &angle);
            shown[i].push_back(angle);
        }
    StepWorld();
    int checked = 0;
    for (size_t i = 0; i < now.size(); ++i) {
        const tchar &a = now[i], &b = chars[int(i) + 1];
        if (b.pivotLeg != a.pivotLeg || (b.pivotX == a.pivotX && b.legAngle == a.legAngle)) continue;
        SCOPED_TRACE(i + 1);
        const std::vector<int32_t>& s = shown[i];
        EXPECT_EQ(s[0], ShownStandAngle(a.legAngle)) << "fraction 0 is the step's own pose";
        EXPECT_EQ(s[3], ShownStandAngle(b.legAngle)) << "fraction 1 is the next step's pose";
        const int32_t whole = Swing(s[0], s[3], a.clockwise);
        EXPECT_NEAR(Swing(s[0], s[1], a.clockwise), whole / 3.0, 1);
        EXPECT_NEAR(Swing(s[1], s[2], a.clockwise), whole / 3.0, 1);
        ++checked;
    }
    EXPECT_GE(checked, 2);
}

TEST_F(Between, AFrameBetweenStepsLeavesTheWorldAsItWas) {
    Fire(chars[2]);
    DropEvents();
    const uint64_t match = MatchChecksum();
    const uint32_t seed = Match.rng.seed;
    const std::vector<tchar> before(chars.item.begin(), chars.item.begin() + charCount);
    const tbullet shot = bullets[1];
    DrawSceneBetween(0.4);
    const std::vector<uint8_t> between = Frame();
    EXPECT_EQ(Match.rng.seed, seed);
    for (int i = 1; i <= charCount; ++i) {
        EXPECT_EQ(chars[i].legAngle, before[size_t(i - 1)].legAngle);
        EXPECT_EQ(chars[i].pivotX, before[size_t(i - 1)].pivotX);
        EXPECT_EQ(chars[i].heading, before[size_t(i - 1)].heading);
    }
    EXPECT_EQ(std::memcmp(&bullets[1], &shot, sizeof shot), 0);
    EXPECT_EQ(MatchChecksum(), match);

    DrawScene();
    const std::vector<uint8_t> step = Frame();
    EXPECT_NE(step, between);
    DrawSceneBetween(0);
    EXPECT_EQ(Frame(), step) << "fraction 0 is the step's own picture";
}

TEST_F(Between, TheFractionRunsFromTheLastStepToTheNext) {
    EXPECT_EQ(StepFraction(TickCount()), 0) << "before the first step";
    TimerNow(TickCount());
    SettleClock(TickCount());
    EXPECT_EQ(StepFraction(TickCount()), 0);
    AdvanceFakeClock(20);
    EXPECT_DOUBLE_EQ(StepFraction(TickCount()), 0.4);
    AdvanceFakeClock(200);
    EXPECT_EQ(StepFraction(TickCount()), 1) << "a late step is waited for where it will put things";
    MatchOver = true;
    EXPECT_EQ(StepFraction(TickCount()), 0) << "a decided match stands still";
    MatchOver = false;
}

TEST_F(Between, BottlesBobOnBetweenSteps) {
    tthing t;
    t.hover = 800;
    // Half-way from age 4 must lie between the heights at ages 4 and 5, so the bob doesn't jump at
    // the step.
    t.age = 4;
    const int32_t a = ThingHeightAt(t, 0), m = ThingHeightAt(t, 0.5);
    t.age = 5;
    const int32_t b = ThingHeight(t);
    EXPECT_TRUE(Inside(m, a, b)) << a << " " << m << " " << b;
}
