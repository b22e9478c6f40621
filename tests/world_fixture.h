// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A clean world for the world's tests: fake clock, seeded generator, and
// the match's events taken by the test: errors and sounds recorded instead
// of shown and played, ends counted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/roster.h"
#include "platform/clock.h"
#include "platform/errorbox.h"
#include "platform/random.h"
#include "sound/sound.h"
#include "world/bullets.h"
#include "world/chars.h"
#include "world/match.h"
#include "world/replay.h"
#include "world/session.h"
#include "world/step.h"
#include "world/things.h"
#include "world/walls.h"

// How often the world told the flow that a match ended.
inline int MatchEndedCount = 0;

struct WorldTest : ::testing::Test {
    std::vector<std::string> errors;
    std::vector<std::string> sounds;
    inline static WorldTest* taking = nullptr;

    void SetUp() override {
        errors.clear();
        sounds.clear();
        taking = this;
        UseFakeClock(100000);
        RandSeed = 12345;
        InitRoster();
        GameMode = 1;
        RoomNo = 1;
        TourBothRooms = false;
        // The line-up and generator a match would take at its start.
        for (int i = 1; i <= SlotCount; ++i) MatchSlots[i] = {.active = PlayerDefs[i].active, .side = PlayerDefs[i].side};
        Match.rng.seed = 12345;
        ResetWorld(false);
        Match.eventCount = 0;
        DropEvents();
        MatchEndedCount = 0;
    }
    void TearDown() override {
        taking = nullptr;
        UseRealClock();
    }

    // What the events go to in these tests.
    static teventcalls TestCalls() {
        teventcalls c;
        c.sound = [](const std::string& n, int) { taking->sounds.push_back(n); };
        c.error = [](const std::string& t) { taking->errors.push_back(t); };
        c.ended = [] { ++MatchEndedCount; };
        c.leftOut = GameEventCalls().leftOut;
        return c;
    }
    // Carries out what the world asked for since the last time, as a driver does.
    void Take() {
        CarryOutEvents(TestCalls());
        Match.eventCount = 0;
    }
    // A match set up from the roster (PlayerDefs) and RandSeed, as the game does.
    void Begin() {
        BeginMatch(TickCount());
        Take();
    }
    // One timer event `ms` after the last, as the game's timer has it.
    void Timer(uint32_t ms = 50) {
        AdvanceFakeClock(ms);
        TimerNow(TickCount());
        Take();
        SettleClock(TickCount());
    }
    void Press(int32_t slot) {
        PressNow(slot);
        Take();
    }

    int Count(const std::string& prefix) {
        Take();
        int n = 0;
        for (const auto& s : sounds)
            if (s.rfind(prefix, 0) == 0) ++n;
        return n;
    }

    // A figure placed by hand: standing at (x, y), his swinging foot at legAngle.
    tchar& Figure(int32_t owner, int32_t x, int32_t y, int32_t legAngle, uint8_t pivotLeg = 0) {
        AddChar(x, y, owner);
        tchar& c = chars[charCount];
        c.legAngle = legAngle;
        c.heading = legAngle;
        c.pivotLeg = pivotLeg;
        ComputePose(c);
        return c;
    }
};

// The largest replay the reader takes, its checksum right: every byte it can
// spare is a press of slot 1, all in one timer event, and a few seconds of
// quiet timer events follow.
inline treplay HostileReplay() {
    treplay r;
    r.gameVersion = GameVersion();
    r.mode = 7;
    r.room = 1;
    for (int i = 1; i <= SlotCount; ++i) r.slots[i] = {i == 1, "Karel", 1, PlayerColours[i]};
    r.commands.assign(101, {.gapMs = 50, .steps = 1});
    const size_t bare = ReplayBytes(r).size();
    // With presses the command takes its long form: six bytes instead of one.
    r.presses.assign(MaxReplayBytes - bare - 5, 1);
    r.commands[0].pressCount = uint32_t(r.presses.size());
    return r;
}
