// SPDX-License-Identifier: GPL-3.0-or-later
#include "world/match.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "content/modes.h"
#include "content/roster.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "world/bullets.h"
#include "world/chars.h"
#include "world/geom.h"
#include "world/hooks.h"
#include "world/rules.h"
#include "world/replay.h"
#include "world/things.h"
#include "world/walls.h"

namespace {
// Whether each kind of left-out spawn has been said in this match.
bool leftOutSaid[2] = {false, false};
}  // namespace

void ResetWorld(bool KeepTotals) {
    MatchOver = false;
    LastStepTime = 0;
    charCount = 0;
    bulletCount = 0;
    thingCount = 0;
    wallCount = 0;
    for (int i = 1; i <= AreaListCount; ++i) AreaCounts[i] = 0;
    BottleRate = 0;
    ReinforceCountdown = 0;
    ReinforceInterval = 0;
    WaypointNo = 0;
    RoomFactor = 0;
    AiFireChance = 0;
    WaypointReached = false;
    MatchAborted = false;
    if (KeepTotals) return;
    MatchTicks = 0;
    PenaltyTicks = 0;
    EnemyTotal = 0;
    DownedCount = 0;
    leftOutSaid[LeftOutBottles] = leftOutSaid[LeftOutReinforcements] = false;
}

void StartMatch(bool ContinueTour) {
    if (!ContinueTour) ReplayMatchStarted();
    ResetWorld(ContinueTour);
    if (!ContinueTour) {
        for (int i = 1; i <= SlotCount; ++i) {
            PlayerDefs[i].score = 0;
            PlayerDefs[i].lives = 3;
        }
    }
    if (RoomNo == 2)
        BuildPub();
    else
        BuildGym();
    SpawnForMode();
    // Knock-downs and penalties count per room; the clock, scores and lives run on.
    DownedCount = 0;
    PenaltyTicks = 0;
    if (ModeRule(GameMode).course) {
        WaypointNo = 1;
        WaypointReached = false;
        if (AreaCounts[2] >= 2) PlaceThing(AreaLists[2][2], ThingWaypoint, 1);
    }
}

void SpawnForMode() {
    const tmoderule& rule = ModeRule(GameMode);
    if (rule.solo && rule.playerSide != 0) PlayerDefs[1].side = rule.playerSide;
    if (rule.course) {
        SpawnInArea(AreaLists[2][1], 1);
    } else if (rule.solo) {
        SpawnAtFreeSpot(1);
    } else {
        for (int i = 1; i <= SlotCount; ++i)
            if (PlayerDefs[i].active) SpawnAtFreeSpot(i);
    }
    int32_t oldTotal = EnemyTotal;
    if (rule.aiFireChance > 0) AiFireChance = rule.aiFireChance;
    int32_t n = RoomFactor * rule.enemyBase / 1000;
    for (int i = 0; i < n; ++i) SpawnAtFreeSpot(rule.enemyOwner);
    if (rule.reinforceTicks > 0) {
        ReinforceInterval = rule.reinforceTicks;
        ReinforceCountdown = rule.reinforceTicks;
    }
    BottleRate = rule.bottleRate;
    EnemyTotal = n + oldTotal;
}

void FindFreeSpot(int32_t& x, int32_t& y) {
    const tarea& f = AreaLists[1][1];
    // The distance kept from figures and things shrinks with every try, so
    // even a crowded floor gives a spot: after 100 tries only furniture counts.
    double d = 1000;
    for (;;) {
        x = f.x + 600 + Random(f.w - 1200);
        y = f.y + 600 + Random(f.h - 1200);
        bool rejected = false;
        for (int e = 2; e <= AreaCounts[1] && !rejected; ++e) {
            const tarea& a = AreaLists[1][e];
            rejected = a.x - 600 <= x && x < a.x + a.w + 600 && a.y - 600 <= y && y < a.y + a.h + 600;
        }
        for (int i = 1; i <= charCount && !rejected; ++i) {
            const tchar& c = chars[i];
            if (!c.active) continue;
            double dx = double(x) - c.centreX, dy = double(y) - c.centreY;
            rejected = std::sqrt(dx * dx + dy * dy) < d;
        }
        for (int i = 1; i <= thingCount && !rejected; ++i) {
            const tthing& t = things[i];
            if (!t.active) continue;
            double dx = double(x) - t.x, dy = double(y) - t.y;
            rejected = std::sqrt(dx * dx + dy * dy) < d;
        }
        d -= 10;
        if (!rejected) return;
    }
}

void SpawnAtFreeSpot(int32_t Owner) {
    int32_t x = 0, y = 0;
    FindFreeSpot(x, y);
    AddChar(x, y, Owner);
}

void SpawnReinforcement() {
    int32_t x = 0, y = 0;
    FindFreeSpot(x, y);
    if (charCount >= MaxChars) {
        NoteLeftOut(LeftOutReinforcements);
        return;
    }
    AddChar(x, y, -1);
}

void NoteLeftOut(tleftout what) {
    if (leftOutSaid[what]) return;
    leftOutSaid[what] = true;
    std::fprintf(stderr, "hlidka: %s\n",
                 what == LeftOutBottles ? "all 100 thing slots are taken; no more bottles in this match"
                                        : "all 100 figure slots are taken; no more reinforcements in this match");
}

void SpawnInArea(const tarea& Area, int32_t Owner) {
    int32_t x = 0, y = 0;
    RandomPointIn(Area, x, y);
    AddChar(x, y, Owner);
}

void RandomPointIn(const tarea& Area, int32_t& x, int32_t& y) {
    switch (Area.kind) {
        case AreaPoint:
            x = Area.x;
            y = Area.y;
            break;
        case AreaRect:
            x = Area.x + Random(Area.w);
            y = Area.y + Random(Area.h);
            break;
        case AreaCircle: {
            double a = Random(3600) / 1800.0 * std::numbers::pi;
            int32_t dist = Area.r != 0 ? Random(Area.r) : 0;
            x = Area.x + Nearest(std::sin(a) * dist);
            y = Area.y - Nearest(std::cos(a) * dist);
            break;
        }
        default:
            break;
    }
}

namespace {
// While a modal error box is open the window system may still deliver a
// timer event; the match must not be entered again from it.
bool advancing = false;
}

void StepWorld() {
    ++MatchTicks;
    UpdateChars();
    UpdateBullets();
    UpdateThings();
}

void AdvanceMatch() {
    if (MatchOver || advancing) return;
    advancing = true;
    ReplayTimerBegins();
    ApplyModeRules();
    if (LastStepTime == 0) LastStepTime = MatchClock() - 50;
    // No backlog is carried over: a late event catches up, then the
    // reference is set to the present.
    while (TickDiff(MatchClock(), LastStepTime) > 40 && !MatchOver) {
        StepWorld();
        LastStepTime += 55;
    }
    LastStepTime = MatchClock();
    ReplayTimerEnds();
    advancing = false;
}

void EndMatch() {
    if (!MatchAborted && TourBothRooms && RoomNo == 1) {
        RoomNo = 2;
        StartMatch(true);
        return;
    }
    if (FileMatchResultHook) FileMatchResultHook();
    ReplayMatchEnded();
    if (MatchEndedHook) MatchEndedHook();
}
