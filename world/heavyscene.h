// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The heaviest frame a match can ask for: the pub with 100 figures (some of
// them lying down), 100 bottles, 1000 bullets and ten player panels. Shared by
// the frame benchmark and the match runner's --bench-frames.
#include <cstdint>

#include "content/roster.h"
#include "platform/random.h"
#include "world/bullets.h"
#include "world/chars.h"
#include "world/session.h"
#include "world/things.h"
#include "world/walls.h"

// Needs the sprites loaded (LoadSprites) so the room and palettes come in.
inline void BuildHeavyScene() {
    Match.rng.seed = 20240611;
    GameMode = 8;
    RoomNo = 2;
    MatchTicks = 1234;
    charCount = bulletCount = thingCount = wallCount = 0;
    Match.eventCount = 0;
    for (int i = 1; i <= AreaListCount; i++) AreaCounts[i] = 0;
    BuildPub();
    for (int slot = 1; slot <= SlotCount; slot++) {
        PlayerDefs[slot].active = true;
        PlayerDefs[slot].name = DefaultSlotName(slot);
        PlayerDefs[slot].side = uint8_t(slot % 2 + 1);
        MatchSlots[slot] = {.score = slot * 3, .lives = 3, .active = true, .side = PlayerDefs[slot].side};
    }
    for (int i = 0; i < MaxChars; i++) {
        const int32_t owner = i < 20 ? i % 10 + 1 : (i % 2 ? -1 : -2);
        AddChar(500 + MatchRandom(9000), 500 + MatchRandom(10000), owner);
        tchar& ch = chars[charCount];
        ch.legAngle = MatchRandom(3600);
        ch.armed = true;
        ch.ammo = 1 + MatchRandom(6);
        ch.life = 100 + MatchRandom(900);
        ComputePose(ch);
        if (i % 7 == 3) {
            ch.active = false;
            ch.downTimer = 40;
        }
    }
    for (int i = 0; i < MaxThings; i++) {
        AddThing(500 + MatchRandom(9000), 500 + MatchRandom(14000), i % 5 ? ThingBottle : ThingWaypoint, i / 5 + 1);
        things[thingCount].age = MatchRandom(36);
    }
    for (int i = 1; i <= MaxBullets; i++) {
        tbullet& b = bullets[i];
        b = tbullet{};
        b.active = true;
        b.spent = i % 9 == 0;
        b.x = MatchRandom(10000);
        b.y = MatchRandom(15000);
        b.z = 900 + MatchRandom(300);
        b.colour = PlayerColours[i % 12 + 1];
    }
    bulletCount = MaxBullets;
    // The figures' palettes and the room's pictures.
    CarryOutEvents(GameEventCalls());
}
