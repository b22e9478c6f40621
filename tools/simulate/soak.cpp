// SPDX-License-Identifier: GPL-3.0-or-later
// The runner's --soak option: random key presses for the match (the active
// players' keys, stray keys, now and then Esc), and after every timer event a
// check that the world is still sound: figures, bullets and things inside the
// room, no count or counter below zero, angles in their range. The world
// keeps integers only; a NaN reaching one of them turns into a value far
// outside the room, which the position checks catch. The first fault ends
// the runner with code 3 and a line naming the tick.
//
// It joins main.cpp through the hooks of simulate.h and passes on whatever
// was installed there before it (the frame writer), so both work together.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "content/modes.h"
#include "content/roster.h"
#include "platform/keys.h"
#include "tools/simulate/simulate.h"
#include "ui/UHiScore.h"
#include "world/bullets.h"
#include "world/chars.h"
#include "world/match.h"
#include "world/things.h"
#include "world/walls.h"

namespace {
bool soak = false;
int (*nextOption)(const std::vector<std::string>&, size_t) = nullptr;
void (*nextBeforeMatch)() = nullptr;
void (*nextOnFrame)(int64_t) = nullptr;
std::string usage;

int Option(const std::vector<std::string>& args, size_t at) {
    if (args[at] == "--soak") {
        soak = true;
        return 1;
    }
    return nextOption ? nextOption(args, at) : 0;
}

// Presses drawn from the match's seed, so a failing run can be repeated.
void MakePresses() {
    tsimoptions& o = SimOptions;
    std::mt19937 gen(o.seed ^ 0x5A0C5A0Cu);
    const int64_t ticks = std::max<int64_t>(o.ticks, 1);
    std::vector<uint16_t> own;
    for (int slot = 1; slot <= SlotCount; ++slot)
        if (PlayerDefs[slot].active || (IsTrainingMode(o.mode) && slot == 1)) own.push_back(PlayerKeys[slot]);
    // Keys nobody owns still reach the match: letters, arrows, Enter, F-keys.
    const uint16_t stray[] = {'A', 'Z', '7', VK_RETURN, VK_LEFT, VK_UP, VK_F12, VK_TAB, VK_BACK, VK_SHIFT};
    for (int64_t t = 1; t <= ticks; ++t) {
        uint32_t roll = gen() % 100;
        if (roll < 12 && !own.empty())
            o.presses.emplace_back(t, own[gen() % own.size()]);
        else if (roll < 14)
            o.presses.emplace_back(t, stray[gen() % std::size(stray)]);
    }
    // Esc somewhere from a third of the run to twice its length: some runs
    // are cut short by it, the others play on to the end.
    o.presses.emplace_back(ticks / 3 + int64_t(gen() % uint64_t(ticks * 5 / 3 + 1)), VK_ESCAPE);
}

void BeforeMatch() {
    if (nextBeforeMatch) nextBeforeMatch();
    if (soak) MakePresses();
}

[[noreturn]] void Fault(int64_t tick, const std::string& what) {
    std::fprintf(stderr, "soak: tick %lld (mode %d, room %d): %s\n", static_cast<long long>(tick), int(GameMode),
                 int(RoomNo), what.c_str());
    std::exit(3);
}

struct tbox {
    int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
    bool Holds(int32_t x, int32_t y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// The room is what its walls enclose; anything beyond their outermost lines
// has left it.
tbox RoomBox() {
    tbox b;
    for (int i = 1; i <= wallCount; ++i) {
        const twall& w = walls[i];
        b.x0 = std::min({b.x0, w.x1, w.x2});
        b.x1 = std::max({b.x1, w.x1, w.x2});
        b.y0 = std::min({b.y0, w.y1, w.y2});
        b.y1 = std::max({b.y1, w.y1, w.y2});
    }
    return b;
}

std::string At(const char* what, int i, int32_t x, int32_t y) {
    return std::string(what) + " " + std::to_string(i) + " at (" + std::to_string(x) + ", " + std::to_string(y) +
           ") is outside the room";
}

void Check(int64_t tick) {
    auto counted = [&](const char* name, int64_t v, int64_t hi) {
        if (v < 0 || v > hi) Fault(tick, std::string(name) + " is " + std::to_string(v));
    };
    counted("charCount", charCount, MaxChars);
    counted("bulletCount", bulletCount, MaxBullets);
    counted("thingCount", thingCount, MaxThings);
    counted("wallCount", wallCount, MaxWalls);
    for (int i = 1; i <= AreaListCount; ++i) counted("an area count", AreaCounts[i], MaxAreas);
    const int64_t big = INT32_MAX;
    counted("MatchTicks", MatchTicks, big);
    counted("PenaltyTicks", PenaltyTicks, big);
    counted("DownedCount", DownedCount, big);
    counted("EnemyTotal", EnemyTotal, big);
    counted("WaypointNo", WaypointNo, big);
    counted("ReinforceCountdown", ReinforceCountdown, big);
    counted("ReinforceInterval", ReinforceInterval, big);
    counted("AiFireChance", AiFireChance, big);
    counted("BottleRate", BottleRate, big);
    counted("the result's time", MatchResult.time, big);
    counted("the result's count", MatchResult.count, big);
    for (int s = 1; s <= SlotCount; ++s) {
        counted("a player's score", MatchSlots[s].score, big);
        counted("a player's lives", MatchSlots[s].lives, big);
    }
    if (wallCount == 0) Fault(tick, "the room has no walls");

    const tbox room = RoomBox();
    for (int i = 1; i <= charCount; ++i) {
        const tchar& c = chars[i];
        if (c.index != i) Fault(tick, "figure " + std::to_string(i) + " names itself " + std::to_string(c.index));
        if (!room.Holds(c.pivotX, c.pivotY)) Fault(tick, At("the standing foot of figure", i, c.pivotX, c.pivotY));
        if (!room.Holds(c.swingX, c.swingY)) Fault(tick, At("the swinging foot of figure", i, c.swingX, c.swingY));
        if (!room.Holds(c.centreX, c.centreY)) Fault(tick, At("figure", i, c.centreX, c.centreY));
        // A foot swinging backwards may leave the leg angle below zero, and
        // a shot turns the heading from it; the truncating mod still keeps
        // both within one turn either way.
        auto angle = [&](const char* name, int32_t a) {
            if (a > 3599 || a < -3599)
                Fault(tick, std::string(name) + " of figure " + std::to_string(i) + " is " + std::to_string(a) +
                                " at turning speed " + std::to_string(c.turnSpeed));
        };
        angle("the heading", c.heading);
        angle("the leg angle", c.legAngle);
        angle("the aim", c.aim);
        counted("a magazine", c.ammo, big);
        counted("a lying-down timer", c.downTimer, big);
        counted("a reload timer", c.reloadTimer, big);
        counted("an arming timer", c.armTimer, big);
    }
    // A bullet moves after its collision test, so it may stand one move
    // beyond a wall until the next step stops it there, and it passes the
    // walls only figures meet; the game drops it well outside the room.
    tbox flight{room.x0 - 2500, room.y0 - 2500, room.x1 + 2500, room.y1 + 2500};
    for (int i = 1; i <= bulletCount; ++i) {
        const tbullet& b = bullets[i];
        if (b.active && !flight.Holds(b.x, b.y)) Fault(tick, "bullet " + std::to_string(i) + " flies on at (" +
                                                           std::to_string(b.x) + ", " + std::to_string(b.y) + ")");
    }
    const tarea& floor = AreaLists[1][1];
    for (int i = 1; i <= thingCount; ++i) {
        const tthing& t = things[i];
        bool onFloor = t.x >= floor.x && t.x <= floor.x + floor.w && t.y >= floor.y && t.y <= floor.y + floor.h;
        if (t.active && !onFloor) Fault(tick, At("thing", i, t.x, t.y) + "'s floor");
    }
}

void OnFrame(int64_t tick) {
    if (nextOnFrame) nextOnFrame(tick);
    if (soak) Check(tick);
}

struct tinstall {
    tinstall() {
        nextOption = SimExtraOption;
        nextBeforeMatch = SimBeforeMatch;
        nextOnFrame = SimOnFrame;
        SimExtraOption = Option;
        SimBeforeMatch = BeforeMatch;
        SimOnFrame = OnFrame;
        usage = std::string(SimExtraUsage ? SimExtraUsage : "") +
                "                [--soak]\n"
                "  --soak: random presses (Esc among them) and a check of the world after every event\n";
        SimExtraUsage = usage.c_str();
    }
} install;
}  // namespace
