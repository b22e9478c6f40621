// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "tests/world_fixture.h"
#include "world/heavyload.h"
#include "world/collide.h"

namespace {
// One row of the table. The point hx, hy counts only where hits is true; the other rows carry
// zeros.
struct SegmentCase {
    const char* what;
    twall wall;
    int32_t x1, y1, x2, y2;
    bool hits;
    int32_t hx, hy;
};

const twall H{.x1 = 0, .x2 = 1000, .y1 = 500, .y2 = 500, .horizontal = true, .solid = true};   // y = 500, x 0..1000
const twall V{.x1 = 500, .x2 = 500, .y1 = 0, .y2 = 1000, .horizontal = false, .solid = true};  // x = 500, y 0..1000

// The crossing point is worked out along the segment: from (100, 0) to (300, 1000) the wall at y =
// 500 is met halfway, at x = 200. From (0, 0) to (1, 1000) it is met at x = 0.5, which rounds to
// the even 0. Where a segment overlaps the wall's own line, the rows expect its starting point
// back.
TEST(SegmentHitsWall, TableOfCases) {
    const SegmentCase cases[] = {
        {"crosses a horizontal wall", H, 100, 0, 300, 1000, true, 200, 500},
        {"ends exactly on it", H, 100, 0, 100, 500, true, 100, 500},
        {"starts exactly on it", H, 100, 500, 100, 900, true, 100, 500},
        {"stops short of it", H, 100, 0, 100, 499, false, 0, 0},
        {"crosses the line beyond the wall's end", H, 1100, 0, 1100, 1000, false, 0, 0},
        {"crosses exactly at the wall's end", H, 1000, 0, 1000, 1000, true, 1000, 500},
        {"lies on the line and overlaps", H, 900, 500, 1500, 500, true, 900, 500},
        {"lies on the line and touches the end", H, 1000, 500, 1500, 500, true, 1000, 500},
        {"lies on the line beyond the end", H, 1001, 500, 1500, 500, false, 0, 0},
        {"lies on the line before the start, backwards", H, -10, 500, -500, 500, false, 0, 0},
        {"parallel on another line", H, 0, 499, 1000, 499, false, 0, 0},
        {"rounds the crossing to even", H, 0, 0, 1, 1000, true, 0, 500},
        {"crosses a vertical wall", V, 0, 100, 1000, 300, true, 500, 200},
        {"vertical: parallel on the line", V, 500, 900, 500, 2000, true, 500, 900},
        {"vertical: parallel elsewhere", V, 501, 0, 501, 1000, false, 0, 0},
        {"vertical: crosses beyond its end", V, 0, 1001, 1000, 1001, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The result comes back in globals, so they are cleared to keep the point of an earlier
        // row from passing for this one's.
        hitX = hitY = 0;
        bool hit = SegmentHitsWall(c.x1, c.y1, c.x2, c.y2, c.wall);
        EXPECT_EQ(hit, c.hits);
        if (hit && c.hits) {
            EXPECT_EQ(hitX, c.hx);
            EXPECT_EQ(hitY, c.hy);
        }
    }
}

using Collisions = WorldTest;

TEST_F(Collisions, BulletMeetsTheWallNearestInXAndSkipsOneItStartsOn) {
    // Two vertical walls across the path; listed far one first.
    AddVerticalWall(800, 0, 1000, true);
    AddVerticalWall(300, 0, 1000, true);
    AddVerticalWall(600, 0, 1000, false);  // not solid: bullets ignore it
    tbullet b;
    b.active = true;
    b.prevX = 0, b.prevY = 500, b.x = 1000, b.y = 500;
    // The starting values differ from the expected ones, so the checks below show that the call
    // wrote each of them, including victim 0 for a wall.
    int32_t x = 0, y = 0, victim = -1;
    bool horiz = true;
    ASSERT_TRUE(BulletCollides(b, false, x, y, horiz, victim));
    EXPECT_EQ(x, 300);
    EXPECT_FALSE(horiz);
    EXPECT_EQ(victim, 0);

    // Starting 5 units off a wall does not meet it again; 6 units does.
    b.prevX = 305;
    ASSERT_TRUE(BulletCollides(b, false, x, y, horiz, victim));
    EXPECT_EQ(x, 800);
    b.prevX = 294;
    ASSERT_TRUE(BulletCollides(b, false, x, y, horiz, victim));
    EXPECT_EQ(x, 300);
}

// The shot runs straight along x = 500, so both crossings are 0 away in x and the list order
// decides. The wall at y = 800 wins although the one at 300 comes earlier on the path.
TEST_F(Collisions, EqualXDistanceKeepsTheFirstWallInTheList) {
    AddHorizontalWall(0, 1000, 800, true);
    AddHorizontalWall(0, 1000, 300, true);
    tbullet b;
    b.prevX = 500, b.prevY = 0, b.x = 500, b.y = 1000;
    int32_t x = 0, y = 0, victim = 0;
    bool horiz = false;
    ASSERT_TRUE(BulletCollides(b, true, x, y, horiz, victim));
    EXPECT_EQ(y, 800);
    EXPECT_TRUE(horiz);
}

TEST_F(Collisions, BulletReachesANeckWithin250UnitsAndNeverItsOwner) {
    tchar& a = Figure(-2, 2000, 2000, 900);
    tchar& owner = Figure(-2, 5000, 5000, 900);
    tbullet b;
    b.owner = owner.index;
    int32_t x = 0, y = 0, victim = 0;
    bool horiz = false;
    // The limit itself is outside: 249 units from the neck is a hit, 250 is a miss.
    struct {
        int dx;
        bool hits;
    } cases[] = {{249, true}, {250, false}};
    for (auto c : cases) {
        // Both ends of the path are the same point, so the distance to the neck is the one thing
        // tested.
        b.x = b.prevX = a.neck.x + c.dx;
        b.y = b.prevY = a.neck.y;
        EXPECT_EQ(BulletCollides(b, false, x, y, horiz, victim), c.hits) << c.dx;
        // A miss writes 0 into victim, so the figure found in the row before does not linger.
        EXPECT_EQ(victim, c.hits ? a.index : 0);
        EXPECT_FALSE(BulletCollides(b, true, x, y, horiz, victim)) << "walls only never reports a figure";
    }
    // Right on the owner's neck, at distance 0, where another figure's bullet would hit.
    b.x = b.prevX = owner.neck.x;
    b.y = b.prevY = owner.neck.y;
    EXPECT_FALSE(BulletCollides(b, false, x, y, horiz, victim));
}

// The figures share one pose, so their distances from the first are the offsets: 300, 399 and 400.
// Slots 2 and 3 touch it and the higher is reported; slot 4, at exactly 400, does not.
TEST_F(Collisions, FiguresTouchBelow400UnitsAndTheHighestSlotWins) {
    tchar& a = Figure(-2, 2000, 2000, 900);
    Figure(-2, 2000 + 300, 2000, 900);
    Figure(-2, 2000 + 399, 2000, 900);
    Figure(-2, 2000 + 400, 2000, 900);
    bool h = false, v = false;
    int32_t other = 0;
    ASSERT_TRUE(LegsCollide(a, h, v, other));
    EXPECT_EQ(other, 3);
    // With these two out, the figure at 400 is the one left, which proves that it was out of reach
    // and not merely outranked.
    chars[2].active = chars[3].active = false;
    EXPECT_FALSE(LegsCollide(a, h, v, other));
}

TEST_F(Collisions, LegsAcrossACornerSetBothFlagsAndSkipFigures) {
    // Neither wall is solid, yet both stop the legs: that flag lets bullets through, not figures.
    AddHorizontalWall(0, 1000, 1000, false);
    AddVerticalWall(1000, 0, 1000, false);
    tchar& a = Figure(-2, 1000, 1000, 900);
    Figure(-2, a.centreX, a.centreY, 900);
    bool h = false, v = false;
    int32_t other = 0;
    ASSERT_TRUE(LegsCollide(a, h, v, other));
    EXPECT_TRUE(h);
    EXPECT_TRUE(v);
    // A second figure stands at the first one's centre, but a wall hit is reported without naming
    // a figure.
    EXPECT_EQ(other, 0);
}

// Here the limit itself is inside: 400 units is within reach and 401 is not, unlike the limits for
// necks and for touching figures.
TEST_F(Collisions, ThingsWithin400UnitsFirstSlotFirst) {
    tchar& p = Figure(1, 3000, 3000, 900);
    AddThing(p.centreX + 401, p.centreY, ThingBottle, 0);
    int32_t t = 0;
    EXPECT_FALSE(ThingInReach(p, t));
    AddThing(p.centreX + 400, p.centreY, ThingBottle, 0);
    ASSERT_TRUE(ThingInReach(p, t));
    EXPECT_EQ(t, 2);
    // A marker in an earlier slot shadows the bottle even when it is the wrong one.
    things[1] = tthing{};
    // Slot 1 was just emptied and AddThing fills it again, which puts the marker ahead of the
    // bottle in slot 2.
    AddThing(p.centreX, p.centreY + 100, ThingWaypoint, 5);
    ASSERT_TRUE(ThingInReach(p, t));
    EXPECT_EQ(t, 1);
    // Computer figures pass markers by.
    tchar& c = Figure(-1, 3000, 3000, 900);
    ASSERT_TRUE(ThingInReach(c, t));
    EXPECT_EQ(t, 2);
}
// The tick reads compact copies of the walls and figures to go fast; a stale
// or wrongly filtered copy would change where figures walk and whom bullets
// hit. The same busy worlds stepped with the plain scans must come out equal.
void PlainStep() {
    // The counts are taken before the loops, so a figure or bullet added during the pass is not
    // stepped in the same tick. The order figures, bullets, things must match the fast step, as
    // they draw from one generator.
    const int32_t n = charCount;
    for (int i = 1; i <= n; ++i) {
        tchar& ch = chars[i];
        if (ch.active) {
            // The timer of a fallen figure stops at 0, so the return happens once, on the step
            // from 1 to 0, and only in modes 7 to 9. Elsewhere the figure stays down.
            UpdateChar(ch);
        } else if (ch.downTimer > 0 && --ch.downTimer == 0 && GameMode >= 7 && GameMode <= 9) {
            int32_t x = 0, y = 0;
            FindFreeSpot(x, y);
            ResetChar(ch.index, x, y);
        }
    }
    const int32_t b = bulletCount;
    for (int i = 1; i <= b; ++i)
        if (bullets[i].active) StepBullet(bullets[i], false);
    while (bulletCount > 0 && !bullets[bulletCount].active) --bulletCount;
    UpdateThings();
}

// What both ways of stepping must start from and agree on. The seed belongs to it: without it the
// second pass would draw other numbers and differ for that reason alone.
struct tworldcopy {
    OneBased<tchar, MaxChars> c;
    OneBased<tbullet, MaxBullets> b;
    int32_t cc, bc, downed;
    uint32_t seed;
    OneBased<tmatchslot, SlotCount> defs;
};
// Filled by position, so the values here must keep the order of the fields in tworldcopy.
tworldcopy Copy() { return {chars, bullets, charCount, bulletCount, DownedCount, Match.rng.seed, MatchSlots}; }
void Restore(const tworldcopy& w) {
    chars = w.c;
    bullets = w.b;
    charCount = w.cc;
    bulletCount = w.bc;
    DownedCount = w.downed;
    Match.rng.seed = w.seed;
    MatchSlots = w.defs;
}

// Each tick is stepped twice from the same state, first the fast way, then, after winding back,
// the plain way. Play goes on from the plain result, and the first tick that differs ends the
// test.
TEST_F(WorldTest, TheTicksShortcutsMatchThePlainScans) {
    struct Case {
        int32_t mode, room, crowd;
        uint32_t seed;
        bool full = false;  // the heaviest load: every figure and bullet slot in use, all itching to shoot
    };
    // Armed crowds in both rooms, a respawning versus match, and the heaviest load.
    const Case cases[] = {{4, 1, 60, 1}, {4, 2, 60, 2}, {12, 2, 40, 3}, {8, 1, 0, 4}, {4, 2, MaxChars, 5, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE("mode " + std::to_string(k.mode) + " room " + std::to_string(k.room));
        InitRoster();
        // Slots 3, 6 and 9 sit out, so the line-up has gaps. Begin reads the roster, so this has
        // to come first.
        for (int i = 1; i <= SlotCount; ++i) PlayerDefs[i].active = i % 3 != 0;
        GameMode = k.mode;
        RoomNo = k.room;
        RandSeed = k.seed;
        Begin();
        while (charCount < k.crowd) SpawnAtFreeSpot(-2);
        for (int i = 1; i <= charCount; ++i) chars[i].armed = true;
        AiFireChance = 300;
        if (k.full) SetUpHeavyLoad(k.seed);
        for (int t = 0; t < 250; ++t) {
            // Topping up and the players' shots come before the copy is taken: they change the
            // world and may draw numbers, and both passes must see the same outcome.
            if (k.full) TopUpHeavyLoad();
            if (t % 3 == 0)
                for (int i = 1; i <= charCount; ++i)
                    if (chars[i].player > 0 && chars[i].active && MatchRandom(3) == 0) Fire(chars[i]);
            const tworldcopy before = Copy();
            UpdateChars();
            UpdateBullets();
            UpdateThings();
            const tworldcopy fast = Copy();
            Restore(before);
            PlainStep();
            // The seed is compared first, because a single draw too many or too few shows here
            // even while the figures still look alike.
            ASSERT_EQ(Match.rng.seed, fast.seed) << "tick " << t;
            ASSERT_EQ(charCount, fast.cc);
            ASSERT_EQ(bulletCount, fast.bc) << "tick " << t;
            ASSERT_EQ(DownedCount, fast.downed);
            // The counts were found equal above, so one index serves both lists. Inactive slots
            // are compared too.
            for (int i = 1; i <= charCount; ++i) {
                const tchar &p = chars[i], &q = fast.c[i];
                ASSERT_TRUE(p.active == q.active && p.pivotX == q.pivotX && p.pivotY == q.pivotY &&
                            p.heading == q.heading && p.legAngle == q.legAngle && p.turnSpeed == q.turnSpeed &&
                            p.clockwise == q.clockwise && p.ammo == q.ammo && p.life == q.life)
                    << "figure " << i << " tick " << t;
            }
            for (int i = 1; i <= bulletCount; ++i) {
                const tbullet &p = bullets[i], &q = fast.b[i];
                ASSERT_TRUE(p.active == q.active && p.spent == q.spent && p.x == q.x && p.y == q.y && p.dir == q.dir)
                    << "bullet " << i << " tick " << t;
            }
            for (int i = 1; i <= SlotCount; ++i) ASSERT_EQ(MatchSlots[i].score, fast.defs[i].score);
        }
    }
}
}  // namespace
