// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tests/world_fixture.h"
#include "content/controls.h"
#include "platform/keys.h"
#include "world/collide.h"
#include "world/rules.h"

namespace {
using MatchControl = WorldTest;

// A key-down in a match, as the screen flow hands it on.
void PressKey(uint16_t key) {
    // A key that belongs to nobody gives slot 0, and then no press reaches the world.
    if (int32_t slot = FiringSlot(KeyInput(key))) WorldTest::taking->Press(slot);
}

// Counts the world steps one timer event takes after a gap of g ms.
int StepsAfter(uint32_t gap) {
    // Taken as a difference, so the step of the match's first event does not count.
    int32_t before = MatchTicks;
    WorldTest::taking->Timer(gap);
    return MatchTicks - before;
}

// The thresholds 41, 96 and 151 lie 55 ms apart, so a gap is rounded to steps with a little in
// hand. For 1000 ms, 959 ms past the first threshold hold 17 more whole steps, which makes 18.
TEST_F(MatchControl, StepsFollowTheGapBetweenTimerEvents) {
    struct {
        uint32_t gap;
        int steps;
    } cases[] = {{40, 0}, {41, 1}, {50, 1}, {95, 1}, {96, 2}, {150, 2}, {151, 3}, {1000, 18}};
    for (auto c : cases) {
        // Mode 8 has no end of its own, so no verdict can cut the counting short.
        GameMode = 8;
        Begin();
        Timer(50);
        ASSERT_EQ(MatchTicks, 1) << "the first event of a match takes one step";
        EXPECT_EQ(StepsAfter(c.gap), c.steps) << "gap " << c.gap;
    }
}

TEST_F(MatchControl, TheCounterPassingHalfwayOrWrappingChangesNothing) {
    // Both starts lie 256 ms before the edge, so the sixth event of 50 ms passes it and the other
    // fourteen run beyond. One step an event must still make 20.
    for (uint32_t start : {0x7FFFFF00u, 0xFFFFFF00u}) {
        UseFakeClock(start);
        GameMode = 8;
        Begin();
        for (int i = 0; i < 20; ++i) {
            Timer(50);
        }
        EXPECT_EQ(MatchTicks, 20) << std::hex << start;
    }
}

TEST_F(MatchControl, RoomsHaveTheirWallsFloorAndRoute) {
    struct {
        int room, mode, walls, solid, floor, route;
        int32_t factor;
    } cases[] = {{1, 3, 24, 12, 4, 7, 140}, {2, 3, 50, 26, 12, 7, 100}, {2, 9, 50, 26, 13, 7, 100}};
    for (auto c : cases) {
        SetUp();
        RoomNo = c.room;
        GameMode = c.mode;
        Begin();
        EXPECT_EQ(wallCount, c.walls);
        int solid = 0;
        // The flag adds as 0 or 1, so the sum is the number of solid walls.
        for (int i = 1; i <= wallCount; ++i) solid += walls[i].solid;
        EXPECT_EQ(solid, c.solid);
        EXPECT_EQ(AreaCounts[1], c.floor);
        EXPECT_EQ(AreaCounts[2], c.route);
        EXPECT_EQ(RoomFactor, c.factor);
    }
    // The last case left the second room standing, so the first is built again before single
    // entries are looked at.
    RoomNo = 1;
    Begin();
    EXPECT_TRUE(walls[1].horizontal);
    EXPECT_EQ(walls[1].x1, 0);
    EXPECT_EQ(walls[1].x2, 10000);
    EXPECT_EQ(walls[1].y1, 0);
    // Box walls first, then the box's floor rectangle.
    EXPECT_EQ(AreaLists[1][2].x, 2500);
    EXPECT_EQ(AreaLists[1][2].w, 750);
}

TEST_F(MatchControl, FullTablesRefuseWithTheirMessages) {
    // Each list holds 100 and is offered one more, so each refuses once, and the three errors come
    // in the order of these loops.
    for (int i = 0; i < 101; ++i) AddHorizontalWall(0, 1, 2, true);
    for (int i = 0; i < 101; ++i) AddCircleArea(3, 0, 0, 1);
    for (int i = 0; i < 101; ++i) AddThing(0, 0, ThingBottle, 0);
    EXPECT_EQ(wallCount, 100);
    EXPECT_EQ(AreaCounts[3], 100);
    EXPECT_EQ(thingCount, 100);
    Take();
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0], "too many walls");
    // The list of areas shares its message with the walls, so this text stands for the refused
    // circle.
    EXPECT_EQ(errors[1], "too many walls");
    EXPECT_EQ(errors[2], "too many things");
}

TEST_F(MatchControl, FreeSpotsKeepOffTheWallsAndTheFurniture) {
    RoomNo = 2;
    // Mode 9 has one floor entry more than mode 3 in this room, 13 against 12, so that entry is
    // tried as well.
    GameMode = 9;
    Begin();
    for (int n = 0; n < 3000; ++n) {
        int32_t x = 0, y = 0;
        FindFreeSpot(x, y);
        ASSERT_TRUE(x >= 600 && x < 9400 && y >= 600 && y < 14400) << x << "," << y;
        // Entry 1 is left out, since the furniture begins at 2.
        for (int e = 2; e <= AreaCounts[1]; ++e) {
            const tarea& a = AreaLists[1][e];
            // The margin of 600 is added on every side. An entry at x 2500 and 750 wide would bar
            // x from 1900 to 3849, wherever y also falls in its range.
            ASSERT_FALSE(a.x - 600 <= x && x < a.x + a.w + 600 && a.y - 600 <= y && y < a.y + a.h + 600)
                << x << "," << y << " in furniture " << e;
        }
    }
}

// The number of draws matters as much as the point: one draw more or less would shift every later
// number of the match. A point needs none, a circle without radius still takes one.
TEST_F(MatchControl, RandomPointsInAreasDrawOnlyWhatTheyNeed) {
    struct {
        tarea area;
        int draws;
    } cases[] = {
        {{.x = 10, .y = 20, .kind = AreaPoint}, 0},
        {{.x = 100, .y = 200, .w = 50, .h = 60, .kind = AreaRect}, 2},
        {{.x = 1000, .y = 2000, .r = 500, .kind = AreaCircle}, 2},
        {{.x = 1000, .y = 2000, .kind = AreaCircle}, 1},
    };
    for (const auto& c : cases) {
        uint32_t seed = Match.rng.seed;
        int32_t x = -1, y = -1;
        RandomPointIn(c.area, x, y);
        // The seed is put back and the expected number of draws made by hand. Equal seeds then
        // mean that RandomPointIn drew just as often.
        uint32_t after = Match.rng.seed;
        Match.rng.seed = seed;
        for (int i = 0; i < c.draws; ++i) MatchRandom(2);
        EXPECT_EQ(after, Match.rng.seed) << int(c.area.kind) << " r " << c.area.r;
        switch (c.area.kind) {
            case AreaPoint:
            case AreaCircle:
                // Without a radius a circle shrinks to its centre, so it is checked like a point.
                if (c.area.r == 0) {
                    EXPECT_EQ(x, c.area.x);
                    EXPECT_EQ(y, c.area.y);
                } else {
                    // The extra unit allows for rounding the point to whole numbers.
                    EXPECT_LE(std::hypot(x - c.area.x, y - c.area.y), c.area.r + 1);
                }
                break;
            default:
                EXPECT_TRUE(x >= 100 && x < 150 && y >= 200 && y < 260);
        }
    }
}

TEST_F(MatchControl, EachModeBringsItsCrowd) {
    struct {
        int mode, room;
        int computers;
        int32_t fireChance, bottleRate, interval;
    } cases[] = {{1, 1, 0, 0, 0, 0},    {2, 1, 14, 0, 0, 0},   {2, 2, 10, 0, 0, 0},   {3, 1, 11, 0, 0, 0},
                 {3, 2, 8, 0, 0, 0},    {4, 1, 8, 20, 25, 0},  {4, 2, 6, 20, 25, 0},  {5, 1, 5, 20, 25, 720},
                 {5, 2, 4, 20, 25, 720}, {6, 1, 0, 0, 25, 0},  {11, 1, 11, 0, 0, 0},  {12, 2, 6, 20, 25, 0},
                 {13, 1, 5, 20, 25, 720}};
    for (auto c : cases) {
        SetUp();
        GameMode = c.mode;
        RoomNo = c.room;
        // Slots 2 and 5 play and slot 1 does not, which tells apart the modes that use the roster
        // from those that put slot 1 in by themselves.
        PlayerDefs[2].active = PlayerDefs[5].active = true;
        Begin();
        int computers = 0;
        for (int i = 1; i <= charCount; ++i) computers += chars[i].player == 0;
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(computers, c.computers);
        EXPECT_EQ(EnemyTotal, c.computers);
        // Modes 1 to 5 use slot 1 whatever the roster says. From mode 6 on the first figure
        // belongs to slot 2, the lowest one active.
        EXPECT_EQ(chars[1].player, c.mode <= 5 ? 1 : 2) << "the players' figures come first";
        EXPECT_EQ(AiFireChance, c.fireChance);
        EXPECT_EQ(BottleRate, c.bottleRate);
        EXPECT_EQ(ReinforceInterval, c.interval);
        // The countdown starts at the full interval, so the first wave of 720 is not cut short.
        EXPECT_EQ(ReinforceCountdown, c.interval);
        EXPECT_EQ(WaypointNo, c.mode <= 2 ? 1 : 0);
        // Modes 1 and 2 begin with the first marker lying there; the others begin with no things
        // at all.
        EXPECT_EQ(thingCount, c.mode <= 2 ? 1 : 0);
    }
}

TEST_F(MatchControl, Mode5MakesTheSinglePlayerACrookForLaterTrainingToo) {
    GameMode = 5;
    Begin();
    EXPECT_EQ(chars[1].kind, 2);
    // No SetUp in between: it would reset the roster and could hide what mode 5 left behind.
    GameMode = 3;
    Begin();
    EXPECT_EQ(chars[1].kind, 2);
}

// Hits each computer figure until it is down, as one hit need not be enough. The players' figures
// are passed over.
void KnockDownComputers() {
    for (int i = 1; i <= charCount; ++i)
        if (chars[i].player == 0)
            while (chars[i].active) HitChar(chars[i], 400, 0);
}

TEST_F(MatchControl, ATourGoesOnIntoThePubWithClockScoresAndEnemiesRunningOn) {
    GameMode = 3;
    RoomNo = 1;
    TourBothRooms = true;
    Begin();
    for (int i = 0; i < 10; ++i) {
        Timer(50);
    }
    // Set by hand so that a score other than 0 has to survive the change of room.
    MatchSlots[1].score = 7;
    KnockDownComputers();
    // Read before the event that decides the room. The kept state must show the same number, so
    // the verdict falls before that event steps the world.
    int32_t ticks = MatchTicks;
    Timer(50);
    EXPECT_EQ(Count("Victory"), 1);
    EXPECT_EQ(RoomNo, 2);
    // The decision is announced over the gym as it was decided, though the
    // world has gone on into the pub by the time the flow hears of it.
    const tmatch& decided = MatchAtDecision();
    EXPECT_EQ(decided.roomNo, 1);
    EXPECT_TRUE(decided.matchOver);
    EXPECT_EQ(decided.wallCount, 24);
    EXPECT_EQ(decided.matchTicks, ticks);
    EXPECT_EQ(MatchEndedCount, 0) << "the tour goes on; the flow hears nothing yet";
    EXPECT_FALSE(MatchOver);
    // The total runs on over the tour: 11 in the first room and 8 in the second make 19. The count
    // of downed figures starts again at 0, which is why the end expects 8.
    EXPECT_EQ(EnemyTotal, 19);
    EXPECT_EQ(DownedCount, 0);
    EXPECT_EQ(wallCount, 50);
    EXPECT_GE(MatchTicks, ticks) << "the clock runs on";
    EXPECT_EQ(MatchSlots[1].score, 7);

    KnockDownComputers();
    Timer(50);
    EXPECT_EQ(Count("Victory"), 2);
    // Two victories were sounded, but the flow hears of one end, after the last room.
    EXPECT_EQ(MatchEndedCount, 1);
    EXPECT_EQ(DownedCount, 8);
}

TEST_F(MatchControl, GivingUpEndsTheWholeTour) {
    GameMode = 3;
    RoomNo = 1;
    TourBothRooms = true;
    Begin();
    // Given up in the first room, the tour must not move on to the second, and neither victory nor
    // loss is sounded.
    AbortNow(TickCount());
    Take();
    EXPECT_TRUE(MatchAborted);
    EXPECT_EQ(RoomNo, 1);
    EXPECT_EQ(MatchEndedCount, 1);
    EXPECT_TRUE(sounds.empty());
}

// Each interval is nine tenths of the last, rounded, with halves going to the even number: 720
// gives 648, then 583, and 525 gives 472 from 472.5. It settles at 4, because 3.6 rounds back up
// to 4.
TEST_F(MatchControl, ReinforcementsComeEverShorterAndAngrier) {
    const int32_t expected[] = {720, 648, 583, 525, 472, 425, 382, 344, 310, 279, 251, 226, 203, 183, 165, 148, 133,
                                120, 108, 97,  87,  78,  70,  63,  57,  51,  46,  41,  37,  33,  30,  27,  24,  22,
                                20,  18,  16,  14,  13,  12,  11,  10,  9,   8,   7,   6,   5,   4,   4,   4};
    GameMode = 5;
    Begin();
    int32_t chance = AiFireChance;
    for (size_t wave = 1; wave < std::size(expected); ++wave) {
        int32_t waited = 0;
        // A rising chance is the sign that a wave has come. The bound of 1000, above the longest
        // interval, keeps the loop from running on if none does.
        while (AiFireChance == chance && waited <= 1000) {
            ApplyModeRules();
            ++waited;
        }
        ASSERT_FALSE(MatchOver);
        EXPECT_EQ(waited, expected[wave - 1]) << "wave " << wave;
        EXPECT_EQ(ReinforceInterval, expected[wave]) << "wave " << wave;
        EXPECT_EQ(AiFireChance, chance + 3);
        chance = AiFireChance;
    }
    for (const auto& e : errors) EXPECT_TRUE(e == "too many chars" || e == "too many things") << e;
}

TEST_F(MatchControl, KeysFireTheFiguresOfTheirOwners) {
    GameMode = 7;
    PlayerDefs[2].active = PlayerDefs[9].active = true;
    Begin();
    PressKey('Q');      // Q: slot 2
    PressKey(VK_F1);    // F1: slot 1, not playing
    PressKey(0xFFFE);   // left mouse button: slot 9
    PressKey('Z');      // nobody's key
    // Four keys, two shots: the key of an idle slot and the key without an owner fire nothing.
    EXPECT_EQ(Count("ShotFire"), 2);
    // Figures are numbered by their place among those playing, so chars[1] belongs to slot 2 and
    // chars[2] to slot 9.
    EXPECT_EQ(chars[1].ammo, 5);
    EXPECT_EQ(chars[2].ammo, 5);

    SetUp();
    GameMode = 1;
    Begin();
    PressKey('Z');
    EXPECT_EQ(chars[1].ammo, 5) << "in training every key fires";
    chars[1].active = false;
    chars[1].armTimer = 0;
    PressKey('Z');
    // Still 5 from the shot before: a figure that is down does not fire.
    EXPECT_EQ(chars[1].ammo, 5);
}

// One way for a match to stand when it is judged. The arrange step changes the running world, so
// it must come after Begin, which would set that world up anew.
struct DecisionCase {
    const char* what;
    int mode;
    std::function<void()> arrange;
    const char* sound;  // nullptr: the match goes on
};

TEST_F(MatchControl, EachModeIsDecidedByItsOwnTest) {
    // Finds a figure by its owner's slot, because its place in the list depends on who else is
    // playing. It hands back the live figure, so a change made through it counts.
    auto player = [](int slot) -> tchar& {
        for (int i = 1; i <= charCount; ++i)
            if (chars[i].player == slot) return chars[i];
        return chars[1];
    };
    const DecisionCase cases[] = {
        {"training figure down", 3, [] { chars[1].active = false; }, "Loss"},
        {"training goes on", 3, [] {}, nullptr},
        {"all drunks down", 3, [] { KnockDownComputers(); }, "Victory"},
        {"gang down", 4, [] { KnockDownComputers(); }, "Victory"},
        {"mode 5 never won by knock-downs", 5, [] { KnockDownComputers(); }, nullptr},
        {"co-op: all players down", 12, [&] { player(1).active = player(2).active = false; }, "Loss"},
        {"co-op: all enemies down", 11, [] { KnockDownComputers(); }, "Victory"},
        {"mode 6: a side without lives", 6, [&] {
             // The life being played counts as one, so a figure down with lives at 1 has none
             // left, while 2 keeps its side in the match.
             player(2).active = false;
             MatchSlots[2].lives = 1;
         }, "Victory"},
        {"mode 6: down with a life left", 6, [&] {
             player(2).active = false;
             MatchSlots[2].lives = 2;
         }, nullptr},
        {"mode 7 at 10800 steps", 7, [] { MatchTicks = 10800; }, nullptr},
        {"mode 7 at 10801 steps", 7, [] { MatchTicks = 10801; }, "Victory"},
        {"mode 9 at 10801 steps", 9, [] { MatchTicks = 10801; }, "Victory"},
        {"mode 8 never ends", 8, [] { MatchTicks = 20000; }, nullptr},
        {"mode 10: one left at a test step", 10, [&] {
             // Mode 10 is judged at multiples of 18 steps: 36 and 54 bring a verdict, 37 does not.
             MatchTicks = 36;
             player(1).active = false;
         }, "Victory"},
        {"mode 10: one left between test steps", 10, [&] {
             MatchTicks = 37;
             player(1).active = false;
         }, nullptr},
        {"mode 10: the last two fell together", 10, [&] {
             MatchTicks = 54;
             player(1).active = player(2).active = false;
         }, "Loss"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        GameMode = c.mode;
        RoomNo = c.mode == 9 ? 2 : 1;
        PlayerDefs[1].active = PlayerDefs[2].active = true;
        PlayerDefs[2].side = 2;
        Begin();
        c.arrange();
        // Called directly, without a timer event, so the step count set by the case is judged
        // unchanged.
        RuleTheMatch();
        if (c.sound) {
            EXPECT_EQ(Count(c.sound), 1);
            EXPECT_TRUE(MatchOver);
            EXPECT_EQ(MatchEndedCount, 1);
            EXPECT_EQ(TickCount(), 100000u) << "the flow holds the last frame, not the world";
        } else {
            EXPECT_EQ(Count("Victory") + Count("Loss"), 0);
            EXPECT_FALSE(MatchOver);
        }
    }
}

TEST_F(MatchControl, TheTapScoresOnlyTheOneWhoHoldsItAlone) {
    GameMode = 9;
    RoomNo = 2;
    PlayerDefs[1].active = PlayerDefs[2].active = true;
    Begin();
    // Moving the pivot is enough, as the tap goes by where the figure stands.
    auto behindTap = [](tchar& c) {
        c.pivotX = 9000;
        c.pivotY = 1000;
    };
    behindTap(chars[1]);
    MatchTicks = 18;
    ApplyModeRules();
    ApplyModeRules();  // an event without a step tests the same value again
    EXPECT_EQ(MatchSlots[1].score, 2);
    // 19 is no multiple of 18, so holding the tap earns nothing at this step.
    MatchTicks = 19;
    ApplyModeRules();
    EXPECT_EQ(MatchSlots[1].score, 2);
    behindTap(chars[2]);
    // 36 is a scoring step again, but with two figures behind the tap neither gets a point.
    MatchTicks = 36;
    ApplyModeRules();
    EXPECT_EQ(MatchSlots[1].score, 2);
    EXPECT_EQ(MatchSlots[2].score, 0);
}

TEST_F(MatchControl, WaypointsLeadAlongTheRouteToVictory) {
    GameMode = 1;
    Begin();
    // Shortened after Begin, which lays the route and would put the full length back.
    AreaCounts[2] = 5;  // a route of five entries: markers 1 to 4
    for (int marker = 1; marker <= 4; ++marker) {
        // The marker is searched for, since its slot in the list may change from one to the next.
        // A slot of 0 means that none lies there.
        int slot = 0;
        for (int i = 1; i <= thingCount; ++i)
            if (things[i].active && things[i].kind == ThingWaypoint) slot = i;
        ASSERT_NE(slot, 0);
        ASSERT_EQ(things[slot].number, marker);
        // A computer figure walks through it; the player takes it.
        Figure(-1, things[slot].x - 250, things[slot].y, 900);
        int32_t thing = 0;
        EXPECT_FALSE(ThingInReach(chars[charCount], thing));
        PickUp(chars[1], things[slot]);
        EXPECT_TRUE(WaypointReached);
        // Picking up merely raises the flag. Here the rules act on it: they put out the next
        // marker, or end the match after the last.
        RuleTheMatch();
        EXPECT_EQ(WaypointNo, marker + 1);
    }
    // Four markers are taken but three are sounded this way, as the last brings the victory
    // instead.
    EXPECT_EQ(Count("WPReached"), 3);
    EXPECT_EQ(Count("Victory"), 1);
    EXPECT_EQ(MatchEndedCount, 1);
}

TEST_F(MatchControl, AMarkerWithAnotherNumberStaysAndABottleHealsAnyway) {
    GameMode = 1;
    Begin();
    tchar& p = chars[1];
    // The match waits for marker 1, so number 3 is the wrong one and must stay where it lies.
    AddThing(0, 0, ThingWaypoint, 3);
    PickUp(p, things[thingCount]);
    EXPECT_TRUE(things[thingCount].active);
    EXPECT_FALSE(WaypointReached);
    AddThing(0, 0, ThingBottle, 0);
    // The figure was not hurt beforehand, yet the bottle is used up and its sound is heard.
    PickUp(p, things[thingCount]);
    EXPECT_FALSE(things[thingCount].active);
    EXPECT_EQ(p.life, 1000);
    EXPECT_EQ(Count("ItemHeal"), 1);
}
}  // namespace
