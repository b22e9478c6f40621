// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "tests/world_fixture.h"
#include "world/ai.h"

namespace {
using Figures = WorldTest;

// Checks how figures are created, walk, bump, push each other, take damage and shoot, and how
// bullets fly, bounce and end. Tests either call one step such as TurnStep, CharContact or Fire on
// a prepared record, or run UpdateChar, UpdateChars and UpdateBullets to see the steps work
// together. They share the world's global arrays, whose figures, bullets and walls count from 1,
// so loops over cases call SetUp again to start afresh. Angles are tenths of a degree: 0 points to
// -y, 900 to +x and 1800 to +y.
TEST_F(Figures, ANewFigureSwingsFromStraightBehindHisHeading) {
    for (int i = 0; i < 20; ++i) {
        AddChar(5000, 7000, -1);
        const tchar& c = chars[charCount];
        EXPECT_EQ(c.legAngle, (c.heading + 1800) % 3600);
        double legs = std::hypot(c.swingX - c.pivotX, c.swingY - c.pivotY);
        EXPECT_NEAR(legs, 500, 1);
        EXPECT_NEAR(std::hypot(c.centreX - c.pivotX, c.centreY - c.pivotY), 250, 1);
        // Behind: the swinging foot lies against the heading's vector.
        double hx = std::sin(c.heading / 1800.0 * std::numbers::pi), hy = -std::cos(c.heading / 1800.0 * std::numbers::pi);
        EXPECT_LT((c.swingX - c.pivotX) * hx + (c.swingY - c.pivotY) * hy, -499);
        EXPECT_EQ(c.life, 1000);
        EXPECT_EQ(c.ammo, MagazineSize);
        EXPECT_EQ(c.turnSpeed, 100);
        EXPECT_EQ(c.pelvis.z, 619);
        EXPECT_EQ(c.neck.z, 957);
        EXPECT_EQ(c.head.z, 1054);
    }
}

// Owner -1 is a computer figure, whose pistol depends on GameMode alone here and whose colour is
// entry 11.
TEST_F(Figures, ComputerFiguresAreArmedOnlyWhereTheModeSaysSo) {
    struct {
        int mode;
        bool armed;
    } cases[] = {{2, false}, {3, false}, {4, true}, {5, true}, {11, false}, {12, true}, {13, true}};
    for (auto c : cases) {
        GameMode = c.mode;
        AddChar(1000, 1000, -1);
        EXPECT_EQ(chars[charCount].armed, c.armed) << "mode " << c.mode;
        EXPECT_EQ(chars[charCount].colour, PlayerColours[11]);
    }
    // A player's figure takes its kind from the side of his slot and its colour from his own
    // number.
    MatchSlots[3].side = 2;
    AddChar(1000, 1000, 3);
    EXPECT_TRUE(chars[charCount].armed);
    EXPECT_EQ(chars[charCount].kind, 2);
    EXPECT_EQ(chars[charCount].colour, PlayerColours[3]);
}

TEST_F(Figures, The101stFigureIsRefused) {
    for (int i = 0; i < 101; ++i) AddChar(1000, 1000, -2);
    EXPECT_EQ(charCount, 100);
    // The tests here call Take() before they read errors or sounds directly.
    Take();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "too many chars");
}

TEST_F(Figures, RelaxTurnSpeedDrawsBackToward100) {
    // The correction grows with the distance from 100: 220 loses 8, while 101 loses just 1. It
    // must be at least 1, or speeds close to 100 would never arrive. Negative speeds are drawn up
    // as well.
    struct {
        int32_t from, to;
    } cases[] = {{220, 212}, {101, 100}, {100, 100}, {40, 44}, {99, 100}, {0, 7}, {-20, -11}};
    for (auto c : cases) {
        tchar ch;
        ch.turnSpeed = c.from;
        RelaxTurnSpeed(ch);
        EXPECT_EQ(ch.turnSpeed, c.to) << c.from;
    }
}

TEST_F(Figures, AStepEndsWithTheFeetSwapped) {
    tchar& c = Figure(1, 5000, 7000, 0);
    c.heading = 900;
    c.clockwise = true;
    int ticks = 0;
    // The swinging foot starts at angle 0 and lands at 900, which is (5500, 7000). The limit of
    // 100 ticks ends the loop if the foot never arrives.
    while (c.pivotLeg == 0 && ticks < 100) {
        TurnStep(c);
        ++ticks;
    }
    ASSERT_EQ(c.pivotLeg, 1);
    // A quarter swing at speed 100 and a factor of 0.3 to 1.3 takes 7 to 30 ticks.
    EXPECT_GE(ticks, 7);
    // The slowest swing covers 30 a tick, 900 / 30 = 30; the fastest covers 130, and 900 / 130 =
    // 6.9 rounds up to 7.
    EXPECT_LE(ticks, 30);
    EXPECT_EQ(c.pivotX, 5500);
    EXPECT_EQ(c.pivotY, 7000);
    EXPECT_EQ(c.legAngle, 2700);  // the new swinging foot is where the old standing one was
    EXPECT_EQ(c.swingX, 5000);
}

TEST_F(Figures, AFootAtItsHeadingArrivesAtOnceAndPendingFlipIsSpent) {
    tchar& c = Figure(1, 5000, 7000, 900);
    c.clockwise = true;
    // A pending flip waits for the foot to land: the arrival reverses the swing sense once and
    // clears the flag.
    c.flipPending = true;
    TurnStep(c);
    EXPECT_EQ(c.pivotX, 5500);
    EXPECT_FALSE(c.clockwise);
    EXPECT_FALSE(c.flipPending);
}

TEST_F(Figures, AnyTurnSpeedLeavesTheLegAngleInOneTurn) {
    for (bool clockwise : {false, true})
        for (int32_t speed : {100, 2800, 5000, 40000}) {
            tchar& c = Figure(1, 5000, 7000, 900);
            c.clockwise = clockwise;
            // With the random factor of up to 1.3, a speed of 2800 can pass a full turn in one
            // tick (3640), and 40000 passes several, so taking off 3600 once would not be enough.
            c.turnSpeed = speed;
            for (int i = 0; i < 50; ++i) {
                TurnStep(c);
                ASSERT_GE(c.legAngle, 0) << speed << (clockwise ? " cw" : " ccw");
                ASSERT_LT(c.legAngle, 3600) << speed << (clockwise ? " cw" : " ccw");
            }
            charCount = 0;
        }
}

TEST_F(Figures, WalkingIntoACornerTurnsHimRound) {
    // h mirrors the heading in y, 1800 - 300 = 1500; v mirrors it in x, 3600 - 300 = 3300; both
    // together turn him by 1800, 300 + 1800 = 2100.
    struct {
        bool h, v;
        int32_t heading, mirrored;
    } cases[] = {{true, true, 300, 2100}, {false, true, 300, 3300}, {true, false, 300, 1500}};
    for (auto c : cases) {
        tchar ch;
        ch.heading = c.heading;
        ch.clockwise = true;
        BumpWall(ch, c.h, c.v);
        // The swing sense reverses at once, and the pending flip will reverse it back when the
        // foot lands.
        EXPECT_FALSE(ch.clockwise);
        EXPECT_TRUE(ch.flipPending);
        EXPECT_EQ(ch.ouchTimer, 2);
        // Brings the difference into -1800 to 1799, so that a heading just across 0 still counts
        // as near: 3590 against 10 gives -20, not 3580.
        int32_t jitter = ((ch.heading - c.mirrored) + 3600 + 1800) % 3600 - 1800;
        EXPECT_GE(jitter, -100);
        EXPECT_LE(jitter, 99);
    }
    EXPECT_EQ(Count("bum"), 3);
}

TEST_F(Figures, TheCryFollowsTwoTicksAfterTheBump) {
    AddHorizontalWall(0, 10000, 5000, false);
    // The standing foot is at y 5400 and the swinging one, 500 towards -y, at 4900, so the wall at
    // 5000 lies between them.
    tchar& c = Figure(1, 5000, 5000 + 400, 0);  // swinging foot across the wall
    c.heading = 0;
    UpdateChar(c);
    EXPECT_EQ(Count("bum"), 1);
    EXPECT_EQ(Count("au"), 0);
    // With the wall still there he would bump again, and each bump sets ouchTimer back to 2,
    // putting off the cry.
    walls[1].x2 = 0;  // out of the way again
    walls[1].x1 = -1;
    UpdateChar(c);
    EXPECT_EQ(Count("au"), 0);
    UpdateChar(c);
    EXPECT_EQ(Count("au"), 1);
}

TEST_F(Figures, ACollisionRestoresTheRecordButTheBulletFliesOn) {
    GameMode = 4;
    AiFireChance = 1000;
    // The shooter's foot is at his heading, so his first tick swaps the feet:
    // he then stands at (5500, 7000) aiming towards +y.
    tchar& shooter = Figure(-2, 5000, 7000, 900);
    // The friend stands 300 away, close enough for the move to count as a collision, which makes
    // UpdateChar restore the shooter's record after he has fired.
    Figure(-2, 5000, 6700, 900);          // a friend touching him
    Figure(1, 5269, 8916, 900);           // a player two trial steps down the aim
    const tchar before = shooter;
    // The trial shot's deviation is random, so one update may not fire. Each try starts from the
    // saved record while the generator runs on, so the next trial shot differs.
    for (int attempt = 0; attempt < 50 && bulletCount == 0; ++attempt) {
        shooter = before;
        UpdateChar(shooter);
    }
    ASSERT_EQ(bulletCount, 1) << "the computer figure never fired";
    EXPECT_TRUE(bullets[1].active);
    EXPECT_EQ(bullets[1].owner, shooter.index);
    EXPECT_EQ(shooter.ammo, MagazineSize) << "the spent shot is taken back";
    EXPECT_EQ(shooter.armTimer, 0);
    EXPECT_EQ(shooter.pivotX, 5000) << "and so is the step";
}

// One row of the damage table: figure 1 hits figure 2 the given number of times at 400 each, and
// the remaining fields are the values expected afterwards.
struct HitCase {
    const char* what;
    int mode;
    // Negative owners are computer figures; 2 is the player in slot 2, whose score is then checked
    // too.
    int victimOwner;
    int hits;
    int32_t life, penalty, downed, shooterScore, victimScore;
    bool standing;
};

TEST_F(Figures, DamageKnockDownAndScoringByMode) {
    // Life starts at 1000, so the third hit would reach -200; it is held at 0 and knocks him down.
    // Mode 2 adds 90 ticks a hit, so three hits and a knock-down make 270 + 360 = 630. In mode 7
    // two hits score 2 and the third brings the total to 5.
    const HitCase cases[] = {
        {"one hit", 3, -2, 1, 600, 0, 0, 0, 0, true},
        {"two hits", 3, -2, 2, 200, 0, 0, 0, 0, true},
        {"third hit knocks down", 3, -2, 3, 0, 0, 1, 0, 0, false},
        {"mode 2 penalty per hit", 2, -1, 2, 200, 180, 0, 0, 0, true},
        {"mode 2 knock-down adds 360", 2, -1, 3, 0, 90 * 3 + 360, 1, 0, 0, false},
        {"mode 7 hits score one each", 7, 2, 2, 200, 0, 0, 2, 0, true},
        {"mode 7 knock-down", 7, 2, 3, 0, 0, 0, 5, 0, false},
        {"mode 8 knock-down", 8, 2, 3, 0, 0, 0, 5, 0, false},
        {"mode 9 scores nothing", 9, 2, 3, 0, 0, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        GameMode = c.mode;
        PlayerDefs[1].active = PlayerDefs[2].active = true;
        AddChar(1000, 1000, 1);
        AddChar(3000, 3000, c.victimOwner);
        MatchSlots[2].score = 2;  // never drops below 0
        for (int i = 0; i < c.hits; ++i) HitChar(chars[2], 400, 1);
        EXPECT_EQ(chars[2].life, c.life);
        EXPECT_EQ(chars[2].active, c.standing);
        // The knock-down starts a count of 36 ticks.
        EXPECT_EQ(chars[2].downTimer, c.standing ? 0 : 36);
        EXPECT_EQ(PenaltyTicks, c.penalty);
        EXPECT_EQ(DownedCount, c.downed);
        EXPECT_EQ(MatchSlots[1].score, c.shooterScore);
        if (c.victimOwner == 2) {
            EXPECT_EQ(MatchSlots[2].score, (c.mode == 7 || c.mode == 8) && !c.standing ? 0 : 2);
        }
    }
}

TEST_F(Figures, DownedFiguresGetUpRespawnOrStayOut) {
    // Mode 6 takes a life and lets him up where he fell, but with one life left he stays down and
    // the count remains 1. Modes 7 and 9 put him elsewhere and leave his lives alone. In mode 10
    // he stays down even with lives left.
    struct {
        int mode;
        int32_t lives;
        bool upAfter36;
        bool samePlace;
        int32_t livesAfter;
    } cases[] = {{6, 3, true, true, 2}, {6, 1, false, true, 1}, {7, 3, true, false, 3},
                 {9, 3, true, false, 3}, {10, 3, false, true, 3}};
    for (auto c : cases) {
        SetUp();
        GameMode = c.mode;
        BuildGym();
        AddChar(3000, 9000, 1);
        MatchSlots[1].lives = c.lives;
        for (int i = 0; i < 3; ++i) HitChar(chars[1], 400, 0);
        ASSERT_FALSE(chars[1].active);
        // Stops one tick short of the 36, so the next update is the one that decides.
        for (int i = 0; i < 35; ++i) UpdateChars();
        EXPECT_FALSE(chars[1].active) << "mode " << c.mode;
        UpdateChars();
        EXPECT_EQ(chars[1].active, c.upAfter36) << "mode " << c.mode;
        if (c.upAfter36) {
            EXPECT_EQ(chars[1].life, 1000);
        }
        EXPECT_EQ(chars[1].pivotX == 3000 && chars[1].pivotY == 9000, c.samePlace) << "mode " << c.mode;
        EXPECT_EQ(MatchSlots[1].lives, c.livesAfter);
    }
}

double CentreDistance(const tchar& a, const tchar& b) {
    return std::hypot(a.centreX - b.centreX, a.centreY - b.centreY);
}

// Each figure's speed along his heading is a vector; the contact takes 100 along the line from a
// to b off a's vector and adds it to b's. Head-on, a's 300 becomes 200 and b's -150 becomes -50,
// so b keeps his heading at speed 50. Side by side, (0, -100) becomes (-100, -100) for a: length
// 141, heading 3150.
TEST_F(Figures, ThePushThrowsBothFiguresAwayFromEachOther) {
    // a's centre lies 300 to the left of b's, so the push runs along +x.
    struct {
        const char* what;
        int32_t headingA, speedA, headingB, speedB;
        int32_t wantHeadingA, wantSpeedA, wantHeadingB, wantSpeedB;  // heading -1: a figure stopped dead
    } cases[] = {
        {"head-on, a faster", 900, 300, 2700, 150, 900, 200, 2700, 50},
        {"head-on, even: both stopped", 900, 100, 2700, 100, -1, 0, -1, 0},
        {"side by side towards -y: both turned outwards", 0, 100, 0, 100, 3150, 141, 450, 141},
        {"already parting: both faster", 2700, 100, 900, 100, 2700, 200, 900, 200},
        {"b walking on ahead of a", 900, 100, 900, 100, -1, 0, 900, 200},
    };
    for (const auto& c : cases) {
        tchar a, b;
        a.centreX = 5000, a.centreY = 7000;
        b.centreX = 5300, b.centreY = 7000;
        a.heading = c.headingA, a.turnSpeed = c.speedA, a.clockwise = true;
        b.heading = c.headingB, b.turnSpeed = c.speedB, b.clockwise = false;
        CharContact(a, b);
        // A zero vector has no direction, so the heading of a stopped figure is not checked.
        if (c.wantHeadingA >= 0) {
            EXPECT_EQ(a.heading, c.wantHeadingA) << c.what;
        }
        EXPECT_EQ(a.turnSpeed, c.wantSpeedA) << c.what;
        if (c.wantHeadingB >= 0) {
            EXPECT_EQ(b.heading, c.wantHeadingB) << c.what;
        }
        EXPECT_EQ(b.turnSpeed, c.wantSpeedB) << c.what;
        // Both swing senses reverse in every case, even for a figure that is stopped or sped up.
        EXPECT_FALSE(a.clockwise) << c.what;
        EXPECT_TRUE(b.clockwise) << c.what;
    }
}

TEST_F(Figures, TwoFiguresWalkingIntoEachOtherEndUpApart) {
    // Offsets across the line of approach; each walks at the other.
    for (int32_t offset : {0, 150, 300}) {
        SetUp();
        tchar& a = Figure(-2, 5000, 7000, 900);
        tchar& b = Figure(-2, 7000, 7000 + offset, 2700);
        double closest = 1e9;
        int32_t fastest = 0;
        int ticks = 0;
        for (; ticks < 600; ++ticks) {
            UpdateChars();
            closest = std::min(closest, CentreDistance(a, b));
            fastest = std::max({fastest, a.turnSpeed, b.turnSpeed});
            // The centres start about 1500 apart, and at offset 300 already 1530, so being far
            // apart proves nothing until they have first come within 500.
            if (closest < 500 && CentreDistance(a, b) > 1500) break;
        }
        EXPECT_LT(closest, 500) << "they never met, offset " << offset;
        EXPECT_GT(CentreDistance(a, b), 1500) << "still together, offset " << offset;
        EXPECT_LE(fastest, 300) << "offset " << offset;
    }
}

TEST_F(Figures, APairPressedTogetherExchangesOnePushPerStep) {
    // Centres 300 apart: each finds the other in his own update.
    tchar& a = Figure(-2, 5000, 7000, 0);
    tchar& b = Figure(-2, 5300, 7000, 0);
    // The headings point away from the swinging feet at angle 0, so neither foot lands in this
    // tick and swaps the feet.
    a.heading = b.heading = 1800;
    a.turnSpeed = 150;
    // One exchange, found by a; b is held back without a second one.
    tchar wantA = a, wantB = b;
    // Follows the order of UpdateChars: a relaxes and then meets b, and b relaxes only in his own
    // turn, after the push has changed his speed. Relaxing b first would give another result.
    RelaxTurnSpeed(wantA);
    CharContact(wantA, wantB);
    RelaxTurnSpeed(wantB);
    UpdateChars();
    for (auto [got, want] : {std::pair{&a, &wantA}, std::pair{&b, &wantB}}) {
        SCOPED_TRACE(got == &a ? "a" : "b");
        EXPECT_EQ(got->clockwise, want->clockwise) << "the swing sense flips once, not back again";
        EXPECT_EQ(got->heading, want->heading);
        EXPECT_EQ(got->turnSpeed, want->turnSpeed);
        // The expected copies never took a turn step, so equal feet and leg angle mean that the
        // step of each was taken back.
        EXPECT_EQ(got->pivotX, want->pivotX);
        EXPECT_EQ(got->legAngle, want->legAngle);
    }
}

TEST_F(Figures, AFigureHeldBackByAWallStillCalmsDown) {
    AddHorizontalWall(0, 10000, 5000, false);
    tchar& c = Figure(1, 5000, 5000 + 400, 0);  // swinging foot across the wall
    c.heading = 0;
    c.turnSpeed = 500;
    UpdateChar(c);
    ASSERT_EQ(Count("bum"), 1);
    EXPECT_EQ(c.pivotY, 5400) << "held back";
    // The bump takes back the step but not the relaxation, which lowers 500 by 25. Otherwise a
    // figure stuck at a wall would stay fast.
    EXPECT_EQ(c.turnSpeed, 475);
}

TEST_F(Figures, NobodysLegsWhirlInACrowd) {
    for (int room : {1, 2}) {
        SetUp();
        for (int i = 1; i <= SlotCount; ++i) PlayerDefs[i].active = true;
        GameMode = 11;
        RoomNo = room;
        Begin();
        int32_t fastest = 0;
        for (int t = 0; t < 3000; ++t) {
            UpdateChars();
            // Looks at every figure after each tick, so a short burst of speed shows up even if it
            // has died down by the end. Pushes add speed and relaxation removes it; the limit
            // checks that relaxation keeps up.
            for (int i = 1; i <= charCount; ++i) fastest = std::max(fastest, chars[i].turnSpeed);
        }
        EXPECT_LT(fastest, 1000) << "room " << room;
    }
}

using Shooting = WorldTest;

TEST_F(Shooting, FireTakesAShotKicksAndRaisesTheArm) {
    struct {
        // After the shot the swing is clockwise exactly when pivotLeg is 1. A swing already in
        // that sense gains 120, from 100 to 220; the opposite one is reversed and goes on at 40.
        uint8_t pivotLeg;
        bool clockwise;
        int32_t speedAfter;
        bool clockwiseAfter;
    } cases[] = {{1, true, 220, true}, {0, false, 220, false}, {1, false, 40, true}, {0, true, 40, false}};
    for (auto c : cases) {
        SetUp();
        tchar& ch = Figure(1, 5000, 7000, 600, c.pivotLeg);
        ch.clockwise = c.clockwise;
        // Aim and hand are saved first because Fire raises the arm; the bullet must start where
        // the hand was before that.
        int32_t aim = ch.aim;
        tpoint3 hand = ch.hand;
        Fire(ch);
        EXPECT_EQ(ch.ammo, 5);
        EXPECT_EQ(ch.armTimer, 3);
        EXPECT_EQ(ch.turnSpeed, c.speedAfter);
        EXPECT_EQ(ch.clockwise, c.clockwiseAfter);
        EXPECT_EQ(ch.heading, (aim + 1800) % 3600) << "straight away from the shot";
        ASSERT_EQ(bulletCount, 1);
        EXPECT_EQ(bullets[1].x, hand.x);
        EXPECT_EQ(bullets[1].y, hand.y);
        EXPECT_EQ(bullets[1].dir, aim);
        EXPECT_EQ(bullets[1].prevX, ch.centreX);
        EXPECT_EQ(bullets[1].speed, 160);
        EXPECT_GT(ch.hand.z, hand.z) << "the hand is raised";
        EXPECT_EQ(Count("ShotFire"), 1);
    }
}

TEST_F(Shooting, OneShotPerThreeTicksAndAnEmptyPistolClicks) {
    tchar& ch = Figure(1, 5000, 7000, 600);
    Fire(ch);
    ReloadTick(ch);
    // The shot set armTimer to 3 and one ReloadTick has left 2; two more ticks bring it to 0 and
    // allow the next shot.
    Fire(ch);  // the arm is still up: nothing, not even a sound
    EXPECT_EQ(bulletCount, 1);
    Take();
    EXPECT_EQ(sounds.size(), 1u);
    ReloadTick(ch);
    ReloadTick(ch);
    Fire(ch);
    EXPECT_EQ(bulletCount, 2);

    ch.ammo = 1;
    ch.armTimer = 0;
    Fire(ch);
    EXPECT_EQ(ch.ammo, 0);
    ch.reloadTimer = 5;
    // The last shot has just raised the arm, yet the pistol clicks: being empty is checked before
    // the arm. The click also starts the reload wait again, from 5 to 24.
    Fire(ch);
    EXPECT_EQ(Count("ShotEmpty"), 1);
    EXPECT_EQ(ch.reloadTimer, 24);
    EXPECT_EQ(bulletCount, 3);
}

TEST_F(Shooting, ReloadingGivesAShotEvery25TicksAndAFullMagazineWaits) {
    tchar ch;
    ch.ammo = MagazineSize;
    ch.reloadTimer = 7;
    ch.armTimer = 2;
    ReloadTick(ch);
    EXPECT_EQ(ch.armTimer, 1);
    // With a full magazine the reload count stands still, while the arm timer goes on falling.
    EXPECT_EQ(ch.reloadTimer, 7);
    ch.ammo = 0;
    ch.reloadTimer = ReloadTicks;
    int ticks = 0;
    while (ch.ammo == 0) {
        ReloadTick(ch);
        ++ticks;
    }
    EXPECT_EQ(ticks, 25);
    EXPECT_EQ(Count("ShotReload"), 1);
}

TEST_F(Shooting, BulletsGlanceOffAtShallowAnglesAndStopAtSteepOnes) {
    // What counts is the angle between path and wall: up to 44.5 degrees the bullet bounces, from
    // 44.6 it stops. A vertical wall mirrors 440 to 3600 - 440 = 3160; a horizontal one mirrors
    // 1345 to 1800 - 1345 = 455.
    struct {
        bool horizontalWall;
        int32_t dir;
        bool bounces;
        int32_t after;
    } cases[] = {
        {false, 900, false, 900},  {false, 450, false, 450},   {false, 440, true, 3160},
        {false, 2700, false, 2700}, {false, 3160, true, 440},  {false, 445, true, 3155}, {false, 446, false, 446},
        {true, 1800, false, 1800}, {true, 1000, true, 800},    {true, 1345, true, 455},
        {true, 1346, false, 1346}, {true, 2600, true, 2800},
    };
    for (auto c : cases) {
        SetUp();
        tbullet b;
        b.active = true;
        b.dir = c.dir;
        b.speed = 160;
        // A move that ends past the wall, coming from the right side of it.
        double d = c.dir / 1800.0 * std::numbers::pi;
        if (c.horizontalWall) {
            AddHorizontalWall(-5000, 15000, 5000, true);
            // A negative cosine means flight towards +y, so the move starts 100 before the wall
            // and ends 100 past it; the other direction is the reverse.
            b.prevY = std::cos(d) < 0 ? 4900 : 5100;
            b.y = std::cos(d) < 0 ? 5100 : 4900;
            b.prevX = b.x = 5000;
        } else {
            AddVerticalWall(5000, -5000, 15000, true);
            b.prevX = std::sin(d) > 0 ? 4900 : 5100;
            b.x = std::sin(d) > 0 ? 5100 : 4900;
            b.prevY = b.y = 5000;
        }
        StepBullet(b, false);
        EXPECT_EQ(b.spent, !c.bounces) << c.dir;
        EXPECT_EQ(b.dir, c.after) << c.dir;
        EXPECT_EQ(Count("ShotBounce"), c.bounces ? 1 : 0);
        if (!c.bounces) {
            EXPECT_TRUE(b.active) << "a spent bullet is drawn once more";
            StepBullet(b, false);
            EXPECT_FALSE(b.active);
        }
    }
}

TEST_F(Shooting, ABulletHitsTheFirstFigureAndIsFreedOneTickLater) {
    GameMode = 3;
    tchar& victim = Figure(-2, 5000, 7000, 900);
    tchar& shooter = Figure(1, 1000, 1000, 900);
    // The slot is filled by hand instead of through Fire, so the count has to be set as well for
    // UpdateBullets to reach it.
    bulletCount = 1;
    tbullet& b = bullets[1];
    b = tbullet{};
    b.active = true;
    b.owner = shooter.index;
    b.x = victim.neck.x + 100;
    b.y = victim.neck.y;
    // The move runs from 60 before the neck to 100 past it, so the figure is hit on the way and
    // not at the end point.
    b.prevX = b.x - 160;
    b.prevY = b.y;
    b.dir = 900;
    b.speed = 160;
    UpdateBullets();
    EXPECT_EQ(victim.life, 600);
    EXPECT_TRUE(b.spent);
    EXPECT_EQ(b.x, victim.neck.x + 100) << "it stays where its move ended";
    EXPECT_EQ(Count("au"), 1);
    EXPECT_EQ(bulletCount, 1);
    UpdateBullets();
    EXPECT_EQ(bulletCount, 0);
}

TEST_F(Shooting, ABulletLeavingTheWorldIsFreedAtOnce) {
    bulletCount = 2;
    bullets[1] = tbullet{.x = 5000, .y = 5000, .prevX = 5000, .prevY = 5000, .speed = 160, .active = true};
    // Outside the world there is no last tick as a spent bullet, unlike after a hit or a steep
    // wall.
    bullets[2] = tbullet{.x = 12001, .y = 5000, .dir = 900, .prevX = 11900, .prevY = 5000, .speed = 160, .active = true};
    UpdateBullets();
    EXPECT_FALSE(bullets[2].active);
    EXPECT_EQ(bulletCount, 1);
    // No direction was given, so the bullet flies at 0, towards -y, by its speed of 160.
    EXPECT_EQ(bullets[1].y, 5000 - 160);
}

TEST_F(Shooting, The1001stBulletIsRefusedButTheShotIsSpent) {
    tchar& ch = Figure(1, 5000, 7000, 600);
    for (int i = 1; i <= MaxBullets; ++i) bullets[i].active = true;
    bulletCount = MaxBullets;
    Fire(ch);
    EXPECT_EQ(ch.ammo, 5);
    EXPECT_EQ(ch.armTimer, 3);
    Take();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "too many bullets");
    EXPECT_EQ(Count("ShotFire"), 0);
    // bulletCount still stands at the maximum, so the search for a free slot must come before the
    // refusal.
    bullets[17].active = false;
    // The refused shot raised the arm too; without this the next Fire would do nothing.
    ch.armTimer = 0;
    Fire(ch);
    EXPECT_TRUE(bullets[17].active) << "a freed slot is reused first";
}
}  // namespace
