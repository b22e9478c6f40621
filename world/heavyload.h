// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The heaviest world we measure: the pub full of armed computer figures that
// all itch to shoot, and every bullet slot in flight. Shared by the world
// benchmark, the match runner's --bench and the geometry tests.
#include "platform/random.h"
#include "world/bullets.h"
#include "world/chars.h"
#include "world/session.h"
#include "world/things.h"

inline void SetUpHeavyLoad(uint32_t seed) {
    RandSeed = seed;
    GameMode = 4;
    RoomNo = 2;
    TourBothRooms = false;
    BeginMatch(0);
    DropEvents();
    while (charCount < MaxChars) SpawnAtFreeSpot(-2);
    for (int i = 1; i <= charCount; ++i) chars[i].armed = true;
    AiFireChance = 1000;
}

// Puts every bullet slot back in flight and every figure back on his feet,
// so each measured step carries the full load.
inline void TopUpHeavyLoad() {
    for (int i = 1; i <= MaxBullets; ++i) {
        tbullet& b = bullets[i];
        if (b.active && !b.spent) continue;
        const tchar& shooter = chars[1 + i % charCount];
        b = tbullet{};
        b.active = true;
        b.owner = shooter.index;
        b.x = b.prevX = 600 + MatchRandom(8800);
        b.y = b.prevY = 600 + MatchRandom(13800);
        b.dir = MatchRandom(3600);
        b.speed = 160;
        b.colour = shooter.colour;
    }
    bulletCount = MaxBullets;
    // What the last step asked for is taken, as a driver does.
    Match.eventCount = 0;
    for (int i = 1; i <= charCount; ++i) {
        if (chars[i].active) continue;
        chars[i].active = true;
        chars[i].life = 1000;
        chars[i].downTimer = 0;
    }
}
