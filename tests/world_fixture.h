// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A clean world for the world's tests: fake clock, seeded generator, errors
// and sounds recorded instead of shown and played.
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
#include "world/hooks.h"
#include "world/match.h"
#include "world/things.h"
#include "world/walls.h"

// How often the world told the flow that a match ended.
inline int MatchEndedCount = 0;

struct WorldTest : ::testing::Test {
    std::vector<std::string> errors;
    std::vector<std::string> sounds;

    void SetUp() override {
        errors.clear();
        sounds.clear();
        UseFakeClock(100000);
        SetErrorHandler([this](const std::string& t) { errors.push_back(t); });
        SetPlaySoundHook([this](const std::string& n, int) { sounds.push_back(n); });
        RandSeed = 12345;
        InitRoster();
        GameMode = 1;
        RoomNo = 1;
        TourBothRooms = false;
        ResetWorld(false);
        MatchEndedCount = 0;
        MatchEndedHook = [] { ++MatchEndedCount; };
    }
    void TearDown() override {
        MatchEndedHook = nullptr;
        SetErrorHandler(nullptr);
        SetPlaySoundHook(nullptr);
        UseRealClock();
    }

    int Count(const std::string& prefix) const {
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
