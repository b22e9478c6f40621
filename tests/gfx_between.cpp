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

TEST_F(Between, FiguresAndBulletsAreOnTheWayToTheNextStep) {
    tchar& shooter = chars[1];
    Fire(shooter);
    ASSERT_GE(bulletCount, 1);
    const tbullet bullet0 = bullets[1];
    std::vector<tchar> now(chars.item.begin(), chars.item.begin() + charCount);
    std::vector<tchar> half;
    for (const tchar& c : now) half.push_back(FigureBetween(c, 0.5));
    const tbullet halfBullet = BulletBetween(bullet0, 0.5);

    StepWorld();
    const tbullet& bullet1 = bullets[1];
    ASSERT_TRUE(bullet1.active && !bullet1.spent) << "the shot flies on in the open gym";
    EXPECT_TRUE(Inside(halfBullet.x, bullet0.x, bullet1.x)) << bullet0.x << " " << halfBullet.x << " " << bullet1.x;
    EXPECT_TRUE(Inside(halfBullet.y, bullet0.y, bullet1.y)) << bullet0.y << " " << halfBullet.y << " " << bullet1.y;
    EXPECT_NEAR(halfBullet.x, (bullet0.x + bullet1.x) / 2.0, 1);
    EXPECT_NEAR(halfBullet.y, (bullet0.y + bullet1.y) / 2.0, 1);

    int checked = 0;
    for (size_t i = 0; i < now.size(); ++i) {
        const tchar &a = now[i], &m = half[i], &b = chars[int(i) + 1];
        // A change of feet or a bump shows at the step; the others swing on.
        if (b.pivotLeg != a.pivotLeg || (b.pivotX == a.pivotX && b.legAngle == a.legAngle)) continue;
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(m.pivotX, a.pivotX);
        const int32_t whole = Swing(a.legAngle, b.legAngle, a.clockwise);
        const int32_t part = Swing(a.legAngle, m.legAngle, a.clockwise);
        EXPECT_GT(part, 0);
        EXPECT_LT(part, whole);
        EXPECT_NEAR(part, whole / 2.0, 1);
        // The rest of the pose follows the swing.
        EXPECT_NE(m.centreX, a.centreX);
        ++checked;
    }
    EXPECT_GE(checked, 2);
}

// The step's pictures show the pose to five degrees; the ones between turn
// the figure in even parts from the one pose to the other, one degree apart.
TEST_F(Between, ThePoseTurnsEvenlyFromOneStepsPictureToTheNext) {
    ASSERT_TRUE(CopBetweenSet && CrookBetweenSet) << "the game folder has the poses between steps";
    std::vector<tchar> now(chars.item.begin(), chars.item.begin() + charCount);
    const double parts[] = {0, 1 / 3.0, 2 / 3.0, 1};
    std::vector<std::vector<int32_t>> shown(now.size());
    for (size_t i = 0; i < now.size(); ++i)
        for (double f : parts) {
            int32_t angle = -2;
            FigureBetween(now[i], f, &angle);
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
    t.age = 4;
    const int32_t a = ThingHeightAt(t, 0), m = ThingHeightAt(t, 0.5);
    t.age = 5;
    const int32_t b = ThingHeight(t);
    EXPECT_TRUE(Inside(m, a, b)) << a << " " << m << " " << b;
}
