// SPDX-License-Identifier: GPL-3.0-or-later
// A match held in the middle goes on exactly where it stood: played through
// the game's own flow with the real rules, the same presses give the same
// world, the same result and the same recording with a pause as without.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/UZobr.h"
#include "app/pause.h"
#include "app/phones.h"
#include "content/settings.h"
#include "phones/queue.h"
#include "content/controls.h"
#include "content/modes.h"
#include "content/roster.h"
#include "content/screens.h"
#include "platform/clock.h"
#include "platform/keys.h"
#include "platform/random.h"
#include "sound/sound.h"
#include "ui/UHiScore.h"
#include "world/chars.h"
#include "world/hooks.h"
#include "world/match.h"
#include "world/replay.h"
#include "world/session.h"
#include "tests/quiet_flow.h"

namespace {

struct tpause {
    const char* what;
    uint16_t hold, goOn;
};

// What a match leaves behind that a pause could disturb.
struct tend {
    std::string world;
    std::vector<std::string> commands;
    int32_t ticks = 0;
    tresult result;
};

std::string World() {
    std::string s = "ticks " + std::to_string(MatchTicks) + " chars " + std::to_string(charCount) + " seed " +
                    std::to_string(RandSeed);
    for (int i = 1; i <= charCount; ++i) {
        const tchar& c = chars[i];
        s += " | " + std::to_string(c.pivotX) + "," + std::to_string(c.pivotY) + " " + std::to_string(c.legAngle) +
             " " + std::to_string(c.life) + (c.active ? "" : " down");
    }
    for (int i = 1; i <= SlotCount; ++i) s += " s" + std::to_string(MatchSlots[i].score);
    return s + " checksum " + std::to_string(MatchChecksum());
}

constexpr int Events = 240, PauseAt = 120, PausedEvents = 200;

// Plays mode `mode` for Events timer events with presses drawn from the seed;
// with a pause, held after PauseAt events for PausedEvents more, while the
// players go on pressing their keys. Ends with Esc on the held match.
tend Play(int mode, const tpause* pause) {
    UseFakeClock(50000);
    ResetScreen();
    InitRoster();
    const bool training = IsTrainingMode(mode);
    const std::vector<int> slots = training ? std::vector<int>{1} : std::vector<int>{1, 2, 4, 6};
    for (size_t i = 0; i < slots.size() && !training; ++i) {
        PlayerDefs[slots[i]].active = true;
        PlayerDefs[slots[i]].side = uint8_t(1 + i % 2);
    }
    GameMode = mode;
    RoomNo = 1;
    RandSeed = 4242;
    Screen = ScrRoomChoice;
    FormInput(KeyInput(VK_RETURN));
    EXPECT_EQ(Screen, ScrMatch);
    uint32_t draw = 77;
    auto maybePress = [&] {
        draw = draw * 1103515245u + 12345u;
        if ((draw >> 16) % 3 == 0) FormInput(KeyInput(PlayerKeys[slots[(draw >> 8) % slots.size()]]));
    };
    for (int t = 1; t <= Events && Screen == ScrMatch; ++t) {
        int32_t heldAt = -1;
        if (pause && t == PauseAt) {
            FormInput(KeyInput(pause->hold));
            EXPECT_TRUE(MatchPaused()) << pause->what;
            heldAt = MatchTicks;
            const std::string held = World();
            uint32_t noise = 5;
            for (int p = 0; p < PausedEvents; ++p) {
                noise = noise * 1103515245u + 12345u;
                FormInput(KeyInput(PlayerKeys[slots[(noise >> 8) % slots.size()]]));
                AdvanceFakeClock(50);
                GameTimerTimer();
            }
            EXPECT_EQ(MatchTicks, heldAt) << pause->what << ": no step while held";
            EXPECT_EQ(World(), held) << pause->what << ": the players' keys do nothing while held";
            FormInput(KeyInput(pause->goOn));
            EXPECT_FALSE(MatchPaused()) << pause->what;
        }
        maybePress();
        if (Screen != ScrMatch) break;
        AdvanceFakeClock(50);
        GameTimerTimer();
        if (heldAt >= 0) {
            EXPECT_EQ(MatchTicks, heldAt + 1) << pause->what << ": the time held is not caught up";
        }
    }
    tend out;
    out.ticks = MatchTicks;
    out.world = World();
    if (Screen == ScrMatch) {
        FormInput(KeyInput(VK_ESCAPE));
        FormInput(KeyInput(VK_ESCAPE));
    }
    EXPECT_EQ(Screen, ScrResults);
    out.result = MatchResult;
    const treplay& r = LastReplay();
    for (const treplaycommand& c : r.commands) {
        std::string cmd = std::to_string(c.gapMs) + "ms " + std::to_string(c.steps) + (c.abort ? " Esc" : "") + " presses";
        for (uint32_t k = 0; k < c.pressCount; ++k) cmd += " " + std::to_string(r.presses[c.firstPress + k]);
        out.commands.push_back(cmd);
    }
    return out;
}

TEST(Pause, AHeldMatchGoesOnExactlyWhereItStood) {
    QuietFlow();
    const tpause pauses[] = {
        {"P", 'P', 'P'},
        {"the Pause key", VK_PAUSE, VK_PAUSE},
        {"Esc, then Enter", VK_ESCAPE, VK_RETURN},
    };
    // A fight of all against all, and a training mode, where every other key fires.
    for (int mode : {7, 3}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        const tend plain = Play(mode, nullptr);
        ASSERT_GT(plain.ticks, PauseAt) << "the match must still run when it is held";
        for (const tpause& p : pauses) {
            const tend held = Play(mode, &p);
            EXPECT_EQ(held.world, plain.world) << p.what;
            EXPECT_EQ(held.ticks, plain.ticks) << p.what;
            EXPECT_EQ(held.result.time, plain.result.time) << p.what;
            EXPECT_EQ(held.result.count, plain.result.count) << p.what;
            EXPECT_EQ(held.commands, plain.commands) << p.what << ": the recording holds no trace of the pause";
        }
    }
    ResetFlowCalls();
}
}  // namespace

namespace {
// With the setting on, a phone dropping out of the match holds it until it
// is back (or a key lets it go on); without it, or for a phone not in the
// match, nothing happens.
TEST(Pause, APhoneDroppingOutHoldsTheMatchUntilItIsBack) {
    QuietFlow();
    const struct {
        const char* what;
        bool setting;
        std::vector<tphoneask> asks;
        bool held;
    } cases[] = {
        {"the setting off", false, {{PhoneAsk::Away, 2, {}}}, false},
        {"a phone drops", true, {{PhoneAsk::Away, 2, {}}}, true},
        {"and is back", true, {{PhoneAsk::Away, 2, {}}, {PhoneAsk::Join, 2, {}, true}}, false},
        {"two drop, one is back", true, {{PhoneAsk::Away, 2, {}}, {PhoneAsk::Away, 4, {}}, {PhoneAsk::Join, 2, {}, true}}, true},
        {"a phone not in the match", true, {{PhoneAsk::Away, 9, {}}}, false},
    };
    for (const auto& c : cases) {
        UseFakeClock(50000);
        ResetScreen();
        InitRoster();
        Settings = tsettings{};
        Settings.pauseOnPhoneDrop = c.setting;
        for (int s : {1, 2, 4}) PlayerDefs[s].active = true;
        GameMode = 7;
        RoomNo = 1;
        Screen = ScrRoomChoice;
        FormInput(KeyInput(VK_RETURN));
        ASSERT_EQ(Screen, ScrMatch);
        AdvanceFakeClock(50);
        GameTimerTimer();
        for (const tphoneask& a : c.asks) HandlePhoneAsk(a);
        EXPECT_EQ(MatchPaused(), c.held) << c.what;
        if (c.held) {
            FormInput(KeyInput('P'));
            EXPECT_FALSE(MatchPaused()) << c.what << ": a key lets it go on as well";
        }
        FormInput(KeyInput(VK_ESCAPE));
        FormInput(KeyInput(VK_ESCAPE));
    }
    Settings = tsettings{};
    ResetFlowCalls();
}
}  // namespace
