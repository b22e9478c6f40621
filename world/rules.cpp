// SPDX-License-Identifier: GPL-3.0-or-later
#include "world/rules.h"

#include <string_view>

#include "content/modes.h"
#include "content/roster.h"
#include "world/bullets.h"
#include "world/chars.h"
#include "world/events.h"
#include "world/geom.h"
#include "world/things.h"
#include "world/tuning.h"
#include "world/walls.h"

namespace {
// Decides when a match is won or lost and makes the players' figures fire. ApplyModeRules walks
// the current mode's rule record from top to bottom, and the first test that settles the match
// calls Decide and returns, so the order of the tests is part of the rules. Decide sets MatchOver
// and emits the events, while the actual ending is left to RuleTheMatch. FiringSlot turns an input
// into a slot and PlayerFires turns a slot into shots.
constexpr int32_t TestPeriod = TicksPerSecond;

// The match is decided: no more steps, the sound, and the flow holds the
// last frame with the outcome over it; the loop then ends the match.
void Decide(const char* sound) {
    MatchOver = true;
    EmitSound(sound, 0);
    EmitDecided(std::string_view(sound) == "Victory");
}

int StandingPlayers() {
    int n = 0;
    for (int i = 1; i <= charCount; ++i)
        if (chars[i].active && chars[i].player > 0) ++n;
    return n;
}

bool ComputerStanding() {
    for (int i = 1; i <= charCount; ++i)
        if (chars[i].active && chars[i].player == 0) return true;
    return false;
}
}  // namespace

bool SideInFight(int32_t side) {
    for (int i = 1; i <= charCount && i <= MaxChars; ++i) {
        const tchar& c = chars[i];
        if (c.player <= 0 || c.kind != side) continue;
        if (c.active) return true;
        // A downed figure's side stays in the fight while its player has more than one life: 3 or
        // 2 keep it in, 1 does not.
        if (c.player <= SlotCount && MatchSlots[c.player].lives > 1) return true;
    }
    return false;
}

// True only when the slot has a figure, none of its figures is active and the mode gives it no way
// back. A slot without a figure is not out.
bool PlayerOut(int32_t slot) {
    bool hasFigure = false;
    for (int i = 1; i <= charCount && i <= MaxChars; ++i) {
        const tchar& c = chars[i];
        if (c.player != slot) continue;
        if (c.active) return false;
        hasFigure = true;
    }
    const tmoderule& rule = ModeRule(GameMode);
    if (!hasFigure || rule.comesBack) return false;
    return !(rule.threeLives && slot >= 1 && slot <= SlotCount && MatchSlots[slot].lives > 1);
}

void ApplyModeRules() {
    const tmoderule& rule = ModeRule(GameMode);
    if (WaypointReached) {
        ++WaypointNo;
        WaypointReached = false;
        // Area 1 is the start, so three areas hold two waypoints. Reaching the first makes
        // WaypointNo 2 and places area 3; reaching the second makes it 3, and 3 < 4 wins.
        if (AreaCounts[2] < WaypointNo + 1) {
            Decide("Victory");
            return;
        }
        PlaceThing(AreaLists[2][WaypointNo + 1], ThingWaypoint, WaypointNo);
        EmitSound("WPReached", 0);
    }
    if (rule.outcome == OutcomeSides && (!SideInFight(1) || !SideInFight(2))) {
        Decide("Victory");
        return;
    }
    if (rule.beerTap && MatchTicks % TestPeriod == 0) {
        int holders = 0, holder = 0;
        for (int i = 1; i <= charCount; ++i) {
            const tchar& c = chars[i];
            if (c.active && c.player > 0 && AtBeerTap(c.pivotX, c.pivotY)) {
                ++holders;
                holder = c.player;
            }
        }
        // A lone holder scores a point; with two or more at the tap nobody does.
        if (holders == 1) ++MatchSlots[holder].score;
    }
    if (rule.outcome == OutcomeLastStanding && MatchTicks % TestPeriod == 0) {
        int standing = StandingPlayers();
        if (standing == 1) {
            Decide("Victory");
            return;
        }
        if (standing == 0) {
            Decide("Loss");
            return;
        }
    }
    if (rule.timeLimit > 0 && MatchTicks > rule.timeLimit) {
        Decide("Victory");
        return;
    }
    // SpawnForMode places the solo player before any opponent, which makes him figure 1.
    if (rule.solo && (charCount < 1 || !chars[1].active)) {
        Decide("Loss");
        return;
    }
    if (rule.coop && StandingPlayers() == 0) {
        Decide("Loss");
        return;
    }
    // The draw is made even when BottleRate is 0, and only if nothing above has decided the match.
    // Moving it changes the order of the draws, and recorded matches would then play out
    // differently.
    if (MatchRandom(BottleChanceIn) < BottleRate) DropBottle();
    if (rule.reinforceTicks > 0) {
        // Counts calls of this function, one per timer event, not world steps. On reaching zero it
        // restarts from the newly scaled interval.
        if (--ReinforceCountdown == 0) {
            ReinforceInterval = Nearest(ReinforceInterval * ReinforceSooner);
            ReinforceCountdown = ReinforceInterval;
            SpawnReinforcement();
            AiFireChance += ReinforceFireChanceUp;
        }
    }
    // Comes after the loss tests, so a solo player who falls together with the last opponent has
    // lost.
    if (rule.winWhenCleared && !ComputerStanding()) {
        Decide("Victory");
        return;
    }
}

int32_t FiringSlot(const tinput& in) {
    if (!IsPress(in) || in.command == tcommand::Back) return 0;
    if (IsTrainingMode(GameMode)) return 1;
    return in.slot >= 1 && in.slot <= SlotCount ? in.slot : 0;
}

void PlayerFires(int32_t slot) {
    if (IsTrainingMode(GameMode)) {
        if (slot != 1) return;
        if (charCount >= 1 && chars[1].active) Fire(chars[1]);
        return;
    }
    if (slot < 1 || slot > SlotCount || !MatchSlots[slot].active) return;
    for (int i = 1; i <= charCount; ++i)
        if (chars[i].active && chars[i].player == slot) Fire(chars[i]);
}

