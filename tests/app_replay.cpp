// SPDX-License-Identifier: GPL-3.0-or-later
// Every mode, and the tour of both rooms, played through the game's own
// screen flow (key records to FormInput, the timer to GameTimerTimer) with the
// match's real rules: the replay the game keeps plays in the runner to the
// very JSON the runner prints for a run with the same presses.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/UZobr.h"
#include "app/watch.h"
#include "content/controls.h"
#include "content/modes.h"
#include "content/roster.h"
#include "content/screens.h"
#include "gfx/surface.h"
#include "platform/colour.h"
#include "platform/clock.h"
#include "platform/keys.h"
#include "platform/paths.h"
#include "platform/random.h"
#include "sound/sound.h"
#include "world/hooks.h"
#include "world/match.h"
#include "world/replay.h"
#include "world/rules.h"
#include "tests/quiet_flow.h"
#include "world/session.h"
#include "tests/world_fixture.h"

namespace fs = std::filesystem;

namespace {

// Runs the runner through the shell and returns everything it printed. Standard error is folded
// into the output, so a complaint from the runner shows in the failed comparison.
std::string Simulate(const std::string& args) {
    std::string out;
    FILE* p = ::popen((std::string(TOOLS_DIR) + "/simulate " + args + " 2>&1").c_str(), "r");
    if (!p) return "cannot run the runner";
    char buf[4096];
    // The output is read to its end before pclose, which waits for the runner to finish.
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
    return out;
}

// In slot order but counted from 0, so slot 4 is found at index 3, SPACE. The order has to agree
// with PlayerKeys, or the runner would press for another player.
const char* const KeyNamesForRunner[SlotCount] = {"F1", "Q", "CTRL", "SPACE", "N", "DOWN", "NUM0", "PLUS", "LMB", "RMB"};

TEST(ReplayThroughTheGame, EveryModeReplaysToTheSameJson) {
    const fs::path dir = fs::temp_directory_path() / ("hlidka-replay-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    QuietFlow();
    struct tcase {
        int mode, room;  // room 3: the tour of both rooms
        bool oneSide = false;  // all on one side: decided at once, the pause inside a timer event
    };
    std::vector<tcase> cases;
    for (int m = 1; m <= ModeCount; ++m) cases.push_back({m, ModeRule(m).beerTap ? 2 : 1 + m % 2});
    cases.push_back({11, 3});
    cases.push_back({6, 3, true});
    for (const tcase& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + ", room " + std::to_string(c.room));
        const uint32_t seed = 900u + uint32_t(c.mode * 7 + c.room);
        const bool training = IsTrainingMode(c.mode);
        std::vector<int> slots = training ? std::vector<int>{1} : std::vector<int>{1, 4, 6, 9};
        std::vector<int> sides = c.oneSide ? std::vector<int>{1, 1, 1, 1} : std::vector<int>{1, 2, 1, 2};
        if (ModeRule(c.mode).playerSide != 0) sides.assign(4, ModeRule(c.mode).playerSide);

        UseFakeClock(70000);
        ResetScreen();
        InitRoster();
        std::string args = "--mode " + std::to_string(c.mode) + " --room " + std::to_string(c.room) +
                           " --seed " + std::to_string(seed) + " --until-end";
        if (!training) {
            std::string players, sideList;
            for (size_t i = 0; i < slots.size(); ++i) {
                PlayerDefs[slots[i]].active = true;
                PlayerDefs[slots[i]].side = uint8_t(sides[i]);
                players += (i ? "," : "") + std::to_string(slots[i]);
                sideList += (i ? "," : "") + std::to_string(sides[i]);
            }
            args += " --players " + players + " --sides " + sideList;
        }
        GameMode = c.mode;
        RoomNo = c.room;
        RandSeed = seed;
        // Into the match the way the room carousel leaves.
        Screen = ScrRoomChoice;
        FormInput(KeyInput(VK_RETURN));
        ASSERT_EQ(Screen, ScrMatch);

        uint32_t draw = seed;
        int t = 0;
        while (Screen == ScrMatch && t < 400) {
            ++t;
            draw = draw * 1103515245u + 12345u;
            if ((draw >> 16) % 3 == 0) {
                const int slot = slots[(draw >> 8) % slots.size()];
                FormInput(KeyInput(PlayerKeys[slot]));
                args += " --press " + std::to_string(t) + ":" + KeyNamesForRunner[slot - 1];
            }
            if (Screen != ScrMatch) break;
            AdvanceFakeClock(50);
            GameTimerTimer();
        }
        if (Screen == ScrMatch) {
            FormInput(KeyInput(VK_ESCAPE));  // holds the match
            FormInput(KeyInput(VK_ESCAPE));
            args += " --press " + std::to_string(t + 1) + ":ESC";
        }
        ASSERT_EQ(Screen, ScrResults);
        const std::string file = (dir / "match.vhr").string();
        std::string error;
        ASSERT_TRUE(WriteFileAtomically(file, ReplayBytes(LastReplay()), &error)) << error;

        const std::string replayed = Simulate("--replay " + file);
        const std::string pressed = Simulate(args);
        EXPECT_EQ(replayed, pressed) << "simulate " << args;
        EXPECT_NE(replayed.find("\"MatchTicks\":" + std::to_string(MatchTicks) + ","), std::string::npos)
            << "the runner's match did not end where the game's did: " << replayed.substr(0, 200);
        EXPECT_NE(replayed.find("\"ended\":true"), std::string::npos);
        if (c.oneSide) {
            EXPECT_NE(replayed.find("\"MatchAborted\":false"), std::string::npos) << replayed.substr(0, 200);
        }
    }
    fs::remove_all(dir);
}

// Watching another evening's replay: its names show, nothing is filed, and
// the players' own line-up is back once its results are left.
TEST(ReplayThroughTheGame, WatchingLeavesTheOwnLineUpAndScores) {
    QuietFlow();
    static int filed = 0;
    filed = 0;
    FileMatchResultHook = [] { ++filed; };
    UseFakeClock(5000);
    ResetScreen();
    InitRoster();
    PlayerDefs[2].name = "Host";
    PlayerDefs[2].active = PlayerDefs[3].active = true;
    PlayerDefs[3].side = 2;
    GameMode = 6;
    RoomNo = 1;
    Screen = ScrRoomChoice;
    FormInput(KeyInput(VK_RETURN));
    for (int t = 0; t < 30; ++t) {
        AdvanceFakeClock(50);
        GameTimerTimer();
    }
    FormInput(KeyInput(VK_ESCAPE));
    FormInput(KeyInput(VK_ESCAPE));
    ASSERT_EQ(Screen, ScrResults);
    ASSERT_EQ(filed, 1);
    const treplay guests = LastReplay();

    InitRoster();
    PlayerDefs[1].name = "Own";
    PlayerDefs[1].active = true;
    GameMode = 2;
    BeginWatching(guests);
    EXPECT_EQ(PlayerDefs[2].name, "Host");
    EXPECT_FALSE(PlayerDefs[1].active);
    for (int t = 0; t < 10; ++t) {
        AdvanceFakeClock(50);
        GameTimerTimer();
    }
    WatchInput(KeyInput(VK_ESCAPE));
    EXPECT_EQ(Screen, ScrResults);
    EXPECT_FALSE(Watching());
    EXPECT_EQ(filed, 1) << "watching filed a result";
    LeaveWatchedResults();
    EXPECT_EQ(PlayerDefs[1].name, "Own");
    EXPECT_TRUE(PlayerDefs[1].active);
    EXPECT_EQ(GameMode, 2);
    FileMatchResultHook = nullptr;
}

// The flow ready to watch a replay: a picture to draw into, no sound, the
// fake clock, the first screen and the roster's defaults.
void QuietWatchingFlow() {
    BackPicture = std::make_unique<TBitmap>(800, 600, pf16bit);
    BackBitmap = BackPicture.get();
    BackCanvas = &BackPicture->Canvas();
    SetPlaySoundHook([](const std::string&, int) {});
    QuietFlow();
    UseFakeClock(5000);
    ResetScreen();
    InitRoster();
}

// A hostile replay: a million presses in one timer event. It is watched in
// one go, and Esc right after it has run leaves for the results at once.
TEST(ReplayThroughTheGame, AMillionPressesAreWatchedAndLeftAtOnce) {
    QuietWatchingFlow();
    BeginWatching(HostileReplay());
    AdvanceFakeClock(60);
    GameTimerTimer();
    EXPECT_EQ(MatchTicks, 1) << "the command with the presses has run";
    ASSERT_EQ(Screen, ScrMatch);
    WatchInput(KeyInput(VK_ESCAPE));
    EXPECT_EQ(Screen, ScrResults);
    EXPECT_FALSE(Watching());
    LeaveWatchedResults();
    SetPlaySoundHook(nullptr);
}

}  // namespace

// The arrows while watching: 5 s back or forward lands on exactly the match a
// straight watch shows there, and a jump forward stops short of the end.
TEST(ReplayThroughTheGame, ArrowsJumpFiveSecondsBackAndForward) {
    QuietWatchingFlow();
    for (int s : {1, 4, 6, 9}) PlayerDefs[s].active = true;
    PlayerDefs[4].side = PlayerDefs[9].side = 2;
    GameMode = 6;
    RoomNo = 2;
    RandSeed = 4242;
    Screen = ScrRoomChoice;
    FormInput(KeyInput(VK_RETURN));
    for (int t = 1; t <= 300 && Screen == ScrMatch; ++t) {
        if (t % 3 == 0) FormInput(KeyInput(PlayerKeys[(t / 3) % 2 ? 1 : 4]));
        if (t % 7 == 0) FormInput(KeyInput(PlayerKeys[(t / 7) % 2 ? 6 : 9]));
        AdvanceFakeClock(50);
        GameTimerTimer();
    }
    if (Screen == ScrMatch) {
        FormInput(KeyInput(VK_ESCAPE));
        FormInput(KeyInput(VK_ESCAPE));
    }
    ASSERT_EQ(Screen, ScrResults);
    const treplay recorded = LastReplay();
    double length = 0;
    for (size_t k = 1; k < recorded.commands.size(); ++k) length += recorded.commands[k].gapMs;
    ASSERT_GT(length, 12000);

    // The match a straight watch shows `ms` into the recording.
    auto straight = [&](uint32_t ms) {
        BeginWatching(recorded);
        AdvanceFakeClock(ms);
        GameTimerTimer();
        const uint64_t sum = MatchChecksum();
        WatchInput(KeyInput(VK_ESCAPE));
        return sum;
    };
    const struct {
        uint32_t watched;
        int32_t jumps;  // + forward, - back
        uint32_t landsAt;
    } cases[] = {
        {6000, +1, 11000},
        {6000, -1, 1000},
        {3000, -1, 0},
        {1000, +2, 11000},
        {11000, -2, 1000},
    };
    for (const auto& c : cases) {
        const uint64_t expected = straight(c.landsAt);
        BeginWatching(recorded);
        AdvanceFakeClock(c.watched);
        GameTimerTimer();
        for (int j = 0; j < std::abs(c.jumps); ++j) WatchInput(KeyInput(c.jumps > 0 ? VK_RIGHT : VK_LEFT));
        EXPECT_EQ(MatchChecksum(), expected) << c.watched << " " << c.jumps;
        // Watching goes on from there at the recording's pace.
        AdvanceFakeClock(2000);
        GameTimerTimer();
        const uint64_t later = MatchChecksum();
        WatchInput(KeyInput(VK_ESCAPE));
        EXPECT_EQ(later, straight(c.landsAt + 2000)) << c.watched << " " << c.jumps;
    }

    // Forward past the end: still watching, just before it; then the results.
    BeginWatching(recorded);
    for (int j = 0; j < 100; ++j) WatchInput(KeyInput(VK_RIGHT));
    EXPECT_EQ(Screen, ScrMatch);
    EXPECT_TRUE(Watching());
    EXPECT_FALSE(Match.ended);
    AdvanceFakeClock(3000);
    GameTimerTimer();
    EXPECT_EQ(Screen, ScrResults);
    LeaveWatchedResults();
    SetPlaySoundHook(nullptr);
}

namespace {

// The mark over a match watched again: a red plate in the top left corner
// that says so, its pace changing with F and P, and the keys at the foot.
TEST(ReplayMark, SaysReplayWithItsPaceAndKeys) {
    TBitmap screen(800, 600, pf16bit);
    auto corner = [&] {
        std::vector<TColor> px;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 260; ++x) px.push_back(screen.PixelColor(x, y));
        return px;
    };
    auto count = [&](TColor colour, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += ColorTo565(screen.PixelColor(x, y)) == ColorTo565(colour);
        return n;
    };
    auto draw = [&] {
        screen.Canvas().Brush.Color = RGBHex(0x808080);
        screen.Canvas().FillRect({0, 0, 800, 600});
        DrawReplayMark(screen.Canvas());
    };
    UseFakeClock(0);
    draw();
    const std::vector<TColor> normal = corner();
    EXPECT_GT(count(RGBHex(0xA00000), 0, 0, 260, 60), 800) << "the red plate";
    EXPECT_GT(count(clBlack, 0, 550, 800, 600), 1000) << "the keys' plate";
    EXPECT_EQ(count(RGBHex(0xA00000), 300, 0, 800, 600), 0) << "nothing else is red";
    WatchInput(KeyInput('F'));
    draw();
    const std::vector<TColor> fast = corner();
    EXPECT_NE(fast, normal) << "4x";
    WatchInput(KeyInput('P'));
    draw();
    EXPECT_NE(corner(), fast) << "paused";
    EXPECT_NE(corner(), normal);
    WatchInput(KeyInput('P'));
    WatchInput(KeyInput('F'));
    draw();
    EXPECT_EQ(corner(), normal) << "back to its own pace";
    UseRealClock();
}

}  // namespace
