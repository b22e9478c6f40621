// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "tests/world_fixture.h"
#include "world/ai.h"

namespace {
// Checks how a computer figure decides to shoot: what AiDecide draws from the random generator,
// how EvaluateAim measures a trial shot against friends and targets, and whom IsTarget lets a
// figure shoot at. The fixture's tests put other figures or a wall around one shooter's line of
// fire and read the outcome from bulletCount or the two measures. The draws share Match.rng.seed,
// so a test that needs a certain trial shot must set the seed just before the call. The last test
// runs whole crowds and compares ScanAim with EvaluateAim on equal draws.
struct Ai : WorldTest {
    // A computer crook at (5000, 3000) aiming straight towards +y; his trial
    // shot passes (hand.x, hand.y + 800 k).
    tchar* shooter = nullptr;
    void SetUp() override {
        WorldTest::SetUp();
        GameMode = 4;
        shooter = &Figure(-2, 5000, 3000, 900);
        ASSERT_EQ(shooter->aim, 1800);
    }
    // Places a figure with its centre at (cx, cy).
    void CentreAt(int32_t owner, int32_t cx, int32_t cy) { Figure(owner, cx - 250, cy, 900); }
    // A seed after which the urge draws come and the trial shot flies
    // exactly along the aim.
    static uint32_t StraightSeed(int urgeDraws) {
        // A draw of 100 from MatchRandom(200) stands for no deviation from the aim. The search
        // leaves the generator past its draws, so the caller has to store the returned seed again.
        for (uint32_t s = 1;; ++s) {
            Match.rng.seed = s;
            for (int i = 0; i < urgeDraws; ++i) MatchRandom(1000);
            if (MatchRandom(200) == 100) return s;
        }
    }
};

TEST_F(Ai, AnEmptyPistolDrawsNothingAndNoUrgeDrawsOncePerShot) {
    AiFireChance = 1000;
    shooter->ammo = 0;
    uint32_t seed = Match.rng.seed;
    AiDecide(*shooter);
    EXPECT_EQ(Match.rng.seed, seed);

    AiFireChance = 0;
    shooter->ammo = 4;
    AiDecide(*shooter);
    uint32_t after = Match.rng.seed;
    // Replays four bare draws from the same start. Equal end seeds show that four shots mean four
    // urge draws, and that with chance 0 no trial shot draws after them.
    Match.rng.seed = seed;
    for (int i = 0; i < 4; ++i) MatchRandom(1000);
    EXPECT_EQ(after, Match.rng.seed);
    EXPECT_EQ(bulletCount, 0);
}

TEST_F(Ai, AimedShotsDependOnHowCloseThePathRunsAndWhoIsNearer) {
    struct {
        const char* what;
        int32_t targetOffset;  // lateral miss of the player at the second trial step; < 0: none
        int32_t friendOffset;
        bool fires;
    } cases[] = {
        {"target right on the path", 0, -1, true},
        {"target a little off", 100, -1, true},
        {"target too far off", 300, -1, false},
        {"friend nearer to the path", 100, 40, false},
        {"friend farther than the target", 40, 100, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // gtest runs SetUp once per test, so each case calls it again for a new shooter; his hand
        // must be read after this.
        SetUp();
        AiFireChance = 1000;
        int32_t hx = shooter->hand.x, hy = shooter->hand.y;
        if (c.targetOffset >= 0) CentreAt(1, hx + c.targetOffset, hy + 1600);
        if (c.friendOffset >= 0) CentreAt(-2, hx + c.friendOffset, hy + 1600);
        Match.rng.seed = StraightSeed(0);
        double friendMin = 0, targetMin = 0;
        EvaluateAim(*shooter, friendMin, targetMin);
        if (c.targetOffset >= 0) {
            // This includes the miss of 300, which is measured but is still too wide to fire.
            EXPECT_LT(targetMin, 0.5);
        } else {
            EXPECT_EQ(targetMin, 100);
        }
        if (c.friendOffset < 0) {
            EXPECT_EQ(friendMin, 100);
        }

        // AiDecide makes one urge draw per shot in the magazine before the trial shot, so the seed
        // has to skip that many.
        Match.rng.seed = StraightSeed(shooter->ammo);
        AiDecide(*shooter);
        EXPECT_EQ(bulletCount, c.fires ? 1 : 0);
    }
}

TEST_F(Ai, WithNobodyNearThePathAboutTwoUrgesInAHundredFireBlindly) {
    AiFireChance = 1000;
    int fired = 0;
    for (int i = 0; i < 3000; ++i) {
        // A shot uses ammunition and raises the arm, and a raised arm blocks the next shot, so
        // both are restored before each decision.
        shooter->ammo = MagazineSize;
        shooter->armTimer = 0;
        bulletCount = 0;
        AiDecide(*shooter);
        fired += bulletCount;
    }
    // Two in a hundred of 3000 decisions is 60; the wide bounds leave room for chance.
    EXPECT_GT(fired, 25);
    EXPECT_LT(fired, 100);
}

TEST_F(Ai, ATrialShotStopsAtASolidWallAndIgnoresFigures) {
    AddHorizontalWall(0, 10000, 4500, true);
    // Straight on the path at the fifth step of 800, so only the wall can keep targetMin at 100.
    CentreAt(1, shooter->hand.x, shooter->hand.y + 4000);  // well behind the wall
    Match.rng.seed = StraightSeed(0);
    double friendMin = 0, targetMin = 0;
    EvaluateAim(*shooter, friendMin, targetMin);
    EXPECT_EQ(targetMin, 100);
    EXPECT_TRUE(sounds.empty()) << "trial shots are silent";
}

TEST(IsTargetTable, VersusModesShootEverybodyOthersOnlyTheOtherCamp) {
    tchar computer, other, player;
    player.player = 3;
    struct {
        int mode;
        bool computerAtComputer, computerAtPlayer, playerAtComputer;
    } cases[] = {{4, false, true, true}, {12, false, true, true}, {6, true, true, true}, {10, true, true, true}};
    for (auto c : cases) {
        GameMode = c.mode;
        EXPECT_EQ(IsTarget(computer, other), c.computerAtComputer) << c.mode;
        EXPECT_EQ(IsTarget(computer, player), c.computerAtPlayer) << c.mode;
        EXPECT_EQ(IsTarget(player, computer), c.playerAtComputer) << c.mode;
    }
}
}  // namespace

// The computer measures friends only up to 0.1 when it decides; every crowd,
// in every kind of match, must decide as the full measurement would.
TEST(AiDecision, FriendsMeasuredOnlyUpToATenthDecideAsTheFullMeasure) {
    SetErrorHandler([](const std::string&) {});
    SetPlaySoundHook([](const std::string&, int) {});
    for (int32_t mode : {4, 8, 12}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        InitRoster();
        for (int i = 1; i <= SlotCount; ++i) PlayerDefs[i].active = i % 2 == 1;
        GameMode = mode;
        RoomNo = 2;
        RandSeed = uint32_t(mode);
        BeginMatch(TickCount());
        DropEvents();
        while (charCount < MaxChars) SpawnAtFreeSpot(mode == 12 ? -1 : -2);
        int decided = 0;
        for (int t = 0; t < 30; ++t) {
            for (int i = 1; i <= charCount; ++i) {
                tchar& ch = chars[i];
                const uint32_t seed = Match.rng.seed;
                double f = 0, g = 0, capF = 0, capG = 0;
                EvaluateAim(ch, f, g);
                // Both measurements must start from the same seed, or they would follow different
                // trial shots.
                Match.rng.seed = seed;
                ScanAim(ch, 0.1, capF, capG);
                ASSERT_EQ(g, capG) << "figure " << i;
                // Firing needs g below 0.1, so a friend at 0.1 or beyond cannot change the answer:
                // with g = 0.05, friends at 0.1 and 0.3 decide alike.
                ASSERT_EQ(g < 0.1 && g < f, capG < 0.1 && capG < capF) << "figure " << i << " tick " << t;
                decided += g < 0.1 && g < f;
            }
            UpdateChars();
            UpdateBullets();
        }
        EXPECT_GT(decided, 0) << "some figures should have had a target on their path";
    }
}
