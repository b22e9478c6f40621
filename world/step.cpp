// SPDX-License-Identifier: GPL-3.0-or-later
#include "world/step.h"

#include "content/modes.h"
#include "world/ai.h"
#include "world/bullets.h"
#include "world/chars.h"
#include "world/collide.h"
#include "world/events.h"
#include "world/things.h"

namespace {
// Two figures pressed together usually find each other from both sides in
// one step. Exchanging the push twice would flip both swings back again, so
// both would keep walking into each other; one exchange per pair per step.
bool AlreadyExchanged(const tchar& ch, int32_t other) { return other < ch.index && chars[other].pushed == ch.index; }
}  // namespace

void UpdateChar(tchar& ch) {
    if (ch.ouchTimer > 0) {
        --ch.ouchTimer;
        if (ch.ouchTimer == 0) EmitSound("au?5", -2200);
    }
    const tchar before = ch;
    TurnStep(ch);
    RelaxTurnSpeed(ch);
    ReloadTick(ch);
    if (ch.armed && ch.player == 0) AiDecide(ch);
    bool hitH = false, hitV = false;
    int32_t other = 0;
    ch.pushed = 0;
    if (LegsCollide(ch, hitH, hitV, other)) {
        // Back to where he was before this tick; a bullet he fired flies on.
        ch = before;
        ch.pushed = 0;  // that was his last update's push, not this one's
        // He still calms down: one held against a wall or a crowd tick after
        // tick would otherwise only ever gain speed.
        RelaxTurnSpeed(ch);
        if (other == 0) {
            BumpWall(ch, hitH, hitV);
        } else if (!AlreadyExchanged(ch, other)) {
            CharContact(ch, chars[other]);
            ch.pushed = other;
        }
    }
    int32_t thing = 0;
    if (ThingInReach(ch, thing)) PickUp(ch, things[thing]);
}

namespace {
// One tick of one slot: a standing figure moves; a fallen one lies, then
// gets up, comes back elsewhere or stays out, as the mode has it.
void UpdateSlot(tchar& ch) {
    if (ch.active) {
        UpdateChar(ch);
        return;
    }
    if (ch.downTimer <= 0) return;
    if (--ch.downTimer > 0) return;
    const tmoderule& rule = ModeRule(GameMode);
    if (rule.threeLives) {
        if (ch.player > 0 && MatchSlots[ch.player].lives > 1) {
            --MatchSlots[ch.player].lives;
            ch.active = true;
            ch.life = FullLife;
        }
    } else if (rule.comesBack) {
        int32_t x = 0, y = 0;
        FindFreeSpot(x, y);
        ResetChar(ch.index, x, y);
    }
}
}  // namespace

void UpdateChars() {
    BeginWorldScan();
    int32_t count = charCount;
    for (int i = 1; i <= count; ++i) {
        UpdateSlot(chars[i]);
        RefreshWorldScan(i);
    }
    EndWorldScan();
}

void StepWorld() {
    ++MatchTicks;
    UpdateChars();
    UpdateBullets();
    UpdateThings();
}
