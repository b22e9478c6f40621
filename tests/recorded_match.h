// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A short match of mode 6 played through the session with the fake clock
// and ended with Esc: its replay, for the tests that export or keep one.
#include <initializer_list>
#include <string>

#include "Draw/UPic.h"
#include "content/roster.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/random.h"
#include "world/session.h"

// `crooks` play the other side; every `pressEvery`-th of `events` timer
// events slot (t % `pressCycle` + 1) fires.
inline treplay RecordShortMatch(std::initializer_list<int> slots, std::initializer_list<int> crooks, int room,
                                uint32_t seed, int events, int pressEvery, int pressCycle) {
    SetDataDir(std::string(GAME_DIR) + "/");
    LoadSprites();
    UseFakeClock(1000);
    InitRoster();
    for (int s : slots) PlayerDefs[s].active = true;
    for (int s : crooks) PlayerDefs[s].side = 2;
    GameMode = 6;
    RoomNo = room;
    TourBothRooms = false;
    RandSeed = seed;
    BeginMatch(TickCount());
    for (int t = 1; t <= events; ++t) {
        if (t % pressEvery == 0) PressNow(t % pressCycle + 1);
        AdvanceFakeClock(50);
        TimerNow(TickCount());
        SettleClock(TickCount());
    }
    AbortNow(TickCount());
    DropEvents();
    return LastReplay();
}
