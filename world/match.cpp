// SPDX-License-Identifier: GPL-3.0-or-later
#include "world/match.h"

#include "content/modes.h"
#include "content/roster.h"
#include "world/chars.h"
#include "world/events.h"
#include "world/rules.h"
#include "world/step.h"
#include "world/things.h"
#include "world/walls.h"

// Sets a match up room by room, runs its timer events and ends it. StartMatch empties the world
// through ResetWorld, builds the room and then lets SpawnForMode place the figures; the order
// matters because the reset clears the area lists and the RoomFactor that spawning reads.
// RunTimerEvent applies the rules before it steps the world. A decided match goes to EndMatch,
// which either starts a tour's second room through StartMatch or files the result and sets
// Match.ended.
void ResetWorld(bool KeepTotals) {
    MatchOver = false;
    Match.ended = false;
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
    ResetWorld(ContinueTour);
    if (!ContinueTour) {
        for (int i = 1; i <= SlotCount; ++i) {
            MatchSlots[i].score = 0;
            MatchSlots[i].lives = 3;
        }
    }
    RoomStartTicks = MatchTicks;
    Match.roomBegan = true;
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
        // SpawnForMode puts the player into area 1 of this list, so the first waypoint goes to
        // area 2 and ApplyModeRules carries on from there.
        if (AreaCounts[2] >= 2) PlaceThing(AreaLists[2][2], ThingWaypoint, 1);
    }
}

void SpawnForMode() {
    const tmoderule& rule = ModeRule(GameMode);
    if (rule.solo && rule.playerSide != 0) MatchSlots[1].side = uint8_t(rule.playerSide);
    if (rule.course) {
        SpawnInArea(AreaLists[2][1], 1);
    } else if (rule.solo) {
        SpawnAtFreeSpot(1);
    } else {
        for (int i = 1; i <= SlotCount; ++i)
            if (MatchSlots[i].active) SpawnAtFreeSpot(i);
    }
    int32_t oldTotal = EnemyTotal;
    if (rule.aiFireChance > 0) AiFireChance = rule.aiFireChance;
    // Whole division drops the fraction: a RoomFactor of 1500 and an enemyBase of 3 give 4500 /
    // 1000, so 4 opponents.
    int32_t n = RoomFactor * rule.enemyBase / 1000;
    for (int i = 0; i < n; ++i) SpawnAtFreeSpot(rule.enemyOwner);
    if (rule.reinforceTicks > 0) {
        ReinforceInterval = rule.reinforceTicks;
        ReinforceCountdown = rule.reinforceTicks;
    }
    BottleRate = rule.bottleRate;
    EnemyTotal = n + oldTotal;
}

void RuleTheMatch(void (*decided)()) {
    ApplyModeRules();
    if (!MatchOver) return;
    if (decided) decided();
    EndMatch();
}

void RunTimerEvent(int32_t steps, void (*decided)()) {
    if (MatchOver || Match.ended) return;
    RuleTheMatch(decided);
    // RuleTheMatch may just have moved a tour into its second room. StartMatch cleared MatchOver
    // then, so the loop below still runs, for one step.
    if (Match.roomBegan) {
        steps = 1;
        Match.roomBegan = false;
    }
    for (int32_t i = 0; i < steps && !MatchOver; ++i) StepWorld();
}

void EndMatch() {
    if (!MatchAborted && TourBothRooms && RoomNo == 1) {
        RoomNo = 2;
        StartMatch(true);
        return;
    }
    Match.ended = true;
    EmitFiled();
    EmitEnded();
}

void AbortMatch() {
    if (Match.ended) return;
    MatchAborted = true;
    EndMatch();
}
