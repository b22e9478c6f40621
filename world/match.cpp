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
#include "world/tuning.h"
#include "world/walls.h"

void ResetWorld(bool KeepTotals) {
    MatchOver = false;
    LastStepTime = 0;
    charCount = 0;
    bulletCount = 0;
    thingCount = 0;
    wallCount = 0;
    ClearAreas();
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
    ForgetLeftOut();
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
    RoomStartTicks = MatchTicks;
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

void RuleTheMatch() {
    ApplyModeRules();
    if (MatchOver) EndMatch();
}

void AdvanceMatch() {
    if (MatchOver || advancing) return;
    advancing = true;
    ReplayTimerBegins();
    RuleTheMatch();
    // The first event of a match takes one step, as if the last had come on time.
    if (LastStepTime == 0) LastStepTime = MatchClock() - TimerEventMs;
    // No backlog is carried over: a late event catches up, then the
    // reference is set to the present.
    while (TickDiff(MatchClock(), LastStepTime) > StepLagMs && !MatchOver) {
        StepWorld();
        LastStepTime += StepMs;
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

void AbortMatch() {
    ReplayAborted();
    MatchAborted = true;
    EndMatch();
}
