// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/UZobr.h"
#include "app/watch.h"
#include "content/controls.h"
#include "content/modes.h"
#include "content/roster.h"
#include "content/screens.h"
#include "platform/clock.h"
#include "platform/gamepad.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "sound/sound.h"
#include "ui/padname.h"
#include "ui/setup.h"
#include "world/chars.h"
#include "world/hooks.h"
#include "world/match.h"
#include "world/session.h"
#include "world/rules.h"

#include <SDL_gamecontroller.h>

// The screen flow driven with stand-in screens: each records what it was
// asked to do, and reports results the way the real screens do.
namespace {
// Running log of what the flow asked of its surroundings, in order. Tests compare the whole vector
// when the order or the absence of further calls matters, and clear it just before the step under
// study so that earlier screens leave no trace in it.
std::vector<std::string> calls;
// Counted apart from the log, so that saving the line-up does not disturb the exact comparisons of
// calls.
int rosterSaves = 0;
// The fade factor of each menu frame, oldest first. Its size therefore also tells how many times
// the menu was drawn since the last clear.
std::vector<double> zooms;

constexpr uint16_t kLetterA = 'A';
// The action the stand-in menu reports for the next press (0: none).
int picked = 0;

// Turns the global Screen into text so that a failed comparison prints a readable name. A value
// without a case falls out of the switch and comes back with its number, which matches no expected
// name.
std::string FlagName() {
    switch (Screen) {
    case ScrLoading: return "Loading";
    case ScrMainMenu: return "MainMenu";
    case ScrFadeOut: return "FadeOut";
    case ScrFadeIn: return "FadeIn";
    case ScrHelp: return "Help";
    case ScrModeIntro: return "ModeIntro";
    case ScrNameEntry: return "NameEntry";
    case ScrPlayerSetup: return "PlayerSetup";
    case ScrRoomChoice: return "RoomChoice";
    case ScrMatch: return "Match";
    case ScrResults: return "Results";
    case ScrSettings: return "Settings";
    case ScrNetJoin: return "NetJoin";
    }
    return "not a screen: " + std::to_string(int(Screen));
}

// Looks for a whole entry, not a prefix: "sound MenuChange" is found, but "close" would not match
// "close at 1000".
bool Called(const std::string& what) {
    for (const auto& c : calls)
        if (c == what) return true;
    return false;
}

class Flow : public ::testing::Test {
protected:
    void SetUp() override { Start(1000); }
    // Puts the globals the flow works on back to a known state with the title on screen. Table
    // tests call it again for each row, without a TearDown in between, so whatever one row changes
    // and a later one depends on has to be reset here.
    void Start(uint32_t clock) {
        // From here on time stands still unless a test advances it or the flow itself waits. A
        // wait inside the flow moves this clock too, which is why tests can read its length from
        // the ticks in the log.
        UseFakeClock(clock);
        calls.clear();
        zooms.clear();
        // BackPicture owns the bitmap, while BackBitmap and BackCanvas merely point into it. A
        // repeated Start frees the previous bitmap at this assignment, so both pointers must be
        // renewed straight after it.
        BackPicture = std::make_unique<TBitmap>(800, 600, pf16bit);
        BackBitmap = BackPicture.get();
        BackCanvas = &BackPicture->Canvas();
        ResetScreen();
        CurrentMenu = 1;
        NextMenu = 0;
        GameMode = 1;
        RoomNo = 1;
        TourBothRooms = false;
        InitRoster();
        // Forgets which pad plays which slot. A test that needs a pad assigned has to do so after
        // Start.
        PadSlots = {};
        // Connects the flow to the world's end-of-match hook again, which one of the tests sets to
        // null.
        InstallFlow();
        SetPlaySoundHook([](const std::string& name, int) { calls.push_back("sound " + name); });

        FlowCalls.present = [] { calls.push_back("present"); };
        FlowCalls.paintBlack = [] { calls.push_back("black"); };
        // The tick in the entry shows whether the flow waited before closing: 1000 for an
        // immediate close, 2700 after a fade and the second of black.
        FlowCalls.close = [] { calls.push_back("close at " + std::to_string(TickCount())); };
        FlowCalls.drawMainMenu = [](TCanvas&, double z) {
            calls.push_back("menu");
            zooms.push_back(z);
        };
        // Ignores which key was pressed and reports the action in picked. Outside a Pick step that
        // is 0, so an ordinary key chooses nothing in the menu.
        FlowCalls.menuKey = [](const tinput&) {
            calls.push_back("MenuKey");
            MenuResult = picked;
        };
        FlowCalls.drawModeIntro = [] { calls.push_back("intro"); };
        FlowCalls.drawHelp = [](TCanvas&) { calls.push_back("help"); };
        FlowCalls.helpKey = [](const tinput& in) {
            calls.push_back("HelpKey");
            // The screen is changed here and not by the flow, so a key other than Back, Enter for
            // instance, leaves the help open.
            if (in.command == tcommand::Back) Screen = ScrMainMenu;
        };
        // The move to the name box is this call's doing. Reaching NameEntry therefore proves that
        // the flow went through it instead of setting the screen by itself.
        FlowCalls.beginSoloNameEntry = [] {
            calls.push_back("BeginSoloNameEntry");
            Screen = ScrNameEntry;
        };
        FlowCalls.nameEntryKey = [](const tinput& in) {
            calls.push_back("NameEntryKey");
            // Back leads on to the rooms just as Confirm does, so Esc in the name box does not
            // return to the menu. It takes a second Esc, on the room choice, to get there.
            if (in.command == tcommand::Confirm || in.command == tcommand::Back) Screen = ScrRoomChoice;
        };
        FlowCalls.nameEntryChar = [](uint8_t c) { calls.push_back(std::string("char ") + char(c)); };
        FlowCalls.drawNameEntry = [](TCanvas&) { calls.push_back("name"); };
        FlowCalls.drawPlayerSetup = [](TCanvas&, TBitmap&) { calls.push_back("setup"); };
        FlowCalls.playerSetupKey = [](const tinput& in) {
            calls.push_back("PlayerSetupKey");
            // The answer the flow acts on after the key: 1 goes on, -1 goes back, 0 stays on the
            // set-up. The room choice below answers in the same way.
            MenuResult = in.command == tcommand::Confirm ? 1 : in.command == tcommand::Back ? -1 : 0;
        };
        FlowCalls.stepRoomCarousel = [] { calls.push_back("carousel"); };
        FlowCalls.drawRoomChoice = [](TCanvas&) { calls.push_back("rooms"); };
        FlowCalls.roomChoiceKey = [](const tinput& in) {
            calls.push_back("RoomChoiceKey");
            MenuResult = in.command == tcommand::Confirm ? 1 : in.command == tcommand::Back ? -1 : 0;
        };
        FlowCalls.drawResults = [](TCanvas&, int mode, int room, int players) {
            calls.push_back("results " + std::to_string(mode) + " " + std::to_string(room) + " " +
                            std::to_string(players));
        };
        FlowCalls.drawVersusResults = [](TCanvas&) { calls.push_back("versus results"); };
        FlowCalls.drawDecisionBanner = [](TCanvas&, bool victory) {
            // A phone's press arriving while the last frame stands.
            PushInput(tinput{tsource::Phone, 1, 1, tcommand::None, 0});
            calls.push_back(std::string(victory ? "banner Victory" : "banner Loss") + " at " +
                            std::to_string(TickCount()));
        };
        FlowCalls.startMatch = [](bool tour) {
            calls.push_back(tour ? "StartMatch(true)" : "StartMatch(false)");
            // Starts the world's match at the current fake tick, then discards the pending events,
            // so that nothing queued by the start is carried out later and turns up in a test's
            // log.
            BeginMatch(TickCount());
            DropEvents();
        };
        FlowCalls.advanceMatch = [] { calls.push_back("advance"); };
        FlowCalls.playerFires = [](int32_t slot) { calls.push_back("fires " + std::to_string(slot)); };
        // The real one: the world ends the match and tells the flow.
        FlowCalls.abortMatch = [] {
            calls.push_back("abort at " + std::to_string(TickCount()));
            // AbortNow leaves the end of the match as an event, and CarryOutEvents delivers it.
            // Without the second call the flow would not hear of the end and the screen would stay
            // on the match.
            AbortNow(TickCount());
            CarryOutEvents(GameEventCalls());
        };
        FlowCalls.drawScene = [] { calls.push_back("scene"); };
        FlowCalls.drawStatus = [] { calls.push_back("status"); };
        rosterSaves = 0;
        FlowCalls.rosterLeft = [] { ++rosterSaves; };
    }
    // Hooks, clock and back buffer are globals that outlive the fixture, so each is put back for
    // the next test. The raw pointers are cleared before the bitmap they point into is freed.
    void TearDown() override {
        ResetFlowCalls();
        SetPlaySoundHook(nullptr);
        UseRealClock();
        BackBitmap = nullptr;
        BackCanvas = nullptr;
        BackPicture.reset();
    }
};

// One step of a sequence: a key, a mouse button, a typed character, a press
// that makes the stand-in menu choose an action, a timer event, or time
// passing.
struct Step {
    // What value means depends on the kind: a key code, a character byte, a menu action or a
    // number of milliseconds. A Timer step does not use it.
    enum Kind { Key, Char, Pick, Timer, Wait } kind;
    int value = 0;
};
Step K(int key) { return {Step::Key, key}; }
// A mouse button reaches the flow as the key the window maps it to.
Step M(uint16_t button) { return {Step::Key, button}; }
// The cast to an unsigned byte keeps characters above 127 positive where char is signed, so they
// arrive in the flow as the same byte.
Step C(char c) { return {Step::Char, uint8_t(c)}; }
Step Pick(int action) { return {Step::Pick, action}; }
const Step T{Step::Timer, 0};
// Moves the clock and nothing more. The flow notices the passed time at the next timer step or
// key, so a Wait is mostly followed by T.
Step Wait(int ms) { return {Step::Wait, ms}; }

// Feeds the steps to the same entry points for input and timer one by one. Nothing is reset first,
// so a second Play carries on from where the previous one stopped.
void Play(const std::vector<Step>& steps) {
    for (const Step& s : steps) {
        switch (s.kind) {
        case Step::Key: FormInput(KeyInput(uint16_t(s.value))); break;
        case Step::Char: FormInput(TypedInput(uint8_t(s.value))); break;
        case Step::Pick:
            // The action is in place for this one press and is taken back right after it, or each
            // later key in the menu would choose it again. On a screen other than the menu the
            // step is just a press of X.
            picked = s.value;
            FormInput(KeyInput('X'));
            picked = 0;
            break;
        case Step::Timer: GameTimerTimer(); break;
        case Step::Wait: AdvanceFakeClock(uint32_t(s.value)); break;
        }
    }
}
}  // namespace

// Plays each row from the title and checks the screen, menu and mode it ends in. For example K(0)
// leaves the title, Pick(10) opens the description of mode 1, K(1) the name box, Enter the rooms,
// and another Enter the match.
TEST_F(Flow, KeySequencesLeadToTheirScreens) {
    struct Case {
        const char* what;
        std::vector<Step> steps;
        const char* screen;
        int menu;
        int mode;
    } cases[] = {
        {"title stays without keys", {T, Wait(60000), T}, "Loading", 1, 1},
        {"any key leaves the title", {K('X')}, "MainMenu", 1, 1},
        {"left button does", {M(VK_MOUSE_LEFT)}, "MainMenu", 1, 1},
        {"right button does", {M(VK_MOUSE_RIGHT)}, "MainMenu", 1, 1},
        {"arrow in the menu picks nothing", {K(0), K(40)}, "MainMenu", 1, 1},
        {"training starts a fade", {K(0), Pick(1)}, "FadeOut", 1, 1},
        {"keys during the fade do nothing",
         {K(0), Pick(1), K(VK_ESCAPE), K(VK_RETURN), Pick(4), T, Wait(700), K(VK_ESCAPE), T, K(VK_RETURN), M(VK_MOUSE_LEFT)},
         "FadeIn", 2, 1},
        {"fade ends in the new menu", {K(0), Pick(3), Wait(700), T, Wait(700), T}, "MainMenu", 4, 1},
        {"help", {K(0), Pick(4)}, "Help", 1, 1},
        {"help back to the menu", {K(0), Pick(4), K(VK_RETURN), K(VK_ESCAPE)}, "MainMenu", 1, 1},
        {"mode chosen", {K(0), Pick(10)}, "ModeIntro", 1, 1},
        {"Esc on the description goes back without a fade", {K(0), Pick(11), K(VK_ESCAPE)}, "MainMenu", 1, 2},
        {"training goes to the name box", {K(0), Pick(13), K(kLetterA)}, "NameEntry", 1, 4},
        {"then to the rooms", {K(0), Pick(10), K(kLetterA), K(VK_RETURN)}, "RoomChoice", 1, 1},
        {"rooms back to the menu", {K(0), Pick(10), K(1), K(VK_ESCAPE), K(VK_ESCAPE)}, "MainMenu", 1, 1},
        {"a room starts the match", {K(0), Pick(10), K(1), K(VK_RETURN), K(VK_RETURN)}, "Match", 1, 1},
        {"Esc in the match holds it", {K(0), Pick(10), K(1), K(VK_RETURN), K(VK_RETURN), T, K(VK_ESCAPE)}, "Match", 1, 1},
        {"Esc on the held match opens the results",
         {K(0), Pick(10), K(1), K(VK_RETURN), K(VK_RETURN), T, K(VK_ESCAPE), T, K(VK_ESCAPE)}, "Results", 1, 1},
        {"Esc leaves the results once they have been seen",
         {K(0), Pick(10), K(1), K(VK_RETURN), K(VK_RETURN), K(VK_ESCAPE), K(VK_ESCAPE), T, Wait(700), K(VK_ESCAPE)},
         "MainMenu", 1, 1},
        {"the settings", {K(0), Pick(SettingsItem)}, "Settings", 1, 1},
        {"the settings back to the menu", {K(0), Pick(SettingsItem), K(VK_DOWN), K(VK_ESCAPE)}, "MainMenu", 1, 1},
        {"the network game's join screen", {K(0), Pick(NetworkItem)}, "NetJoin", 1, 1},
        {"the join screen back to the menu", {K(0), Pick(NetworkItem), K(VK_DOWN), K(VK_ESCAPE)}, "MainMenu", 1, 1},
        {"Esc in the main menu only asks", {K(0), K(VK_ESCAPE), T, Wait(2000), T}, "MainMenu", 1, 1},
        {"a second Esc leaves the game", {K(0), K(VK_ESCAPE), T, K(VK_ESCAPE)}, "FadeOut", 1, 1},
        {"any other key stays", {K(0), K(VK_ESCAPE), K(VK_RETURN), T, Wait(2000), T}, "MainMenu", 1, 1},
        {"versus goes to the set-up", {K(0), Pick(16), K(VK_RETURN)}, "PlayerSetup", 1, 7},
        {"set-up back to the menu", {K(0), Pick(16), K(VK_RETURN), K('J'), K(VK_ESCAPE)}, "MainMenu", 1, 7},
        {"set-up on to the rooms", {K(0), Pick(19), K(VK_RETURN), K(VK_RETURN)}, "RoomChoice", 1, 10},
        {"beer tap skips the rooms", {K(0), Pick(18), K(VK_RETURN), K(VK_RETURN)}, "Match", 1, 9},
        {"the unfinished mode still has its description", {K(0), Pick(17)}, "ModeIntro", 1, 8},
    };
    for (const Case& c : cases) {
        Start(1000);
        Play(c.steps);
        EXPECT_EQ(FlagName(), c.screen) << c.what;
        EXPECT_EQ(CurrentMenu, c.menu) << c.what;
        EXPECT_EQ(GameMode, c.mode) << c.what;
    }
}

// The numbers lie in the gaps between the known actions, beyond them and below zero. The empty log
// shows that not even a sound is played for them.
TEST_F(Flow, ActionsWithoutMeaningDoNothing) {
    for (int a : {0, 8, 9, 21, 99, -3}) {
        Start(1000);
        Screen = ScrMainMenu;
        MenuAction(a);
        EXPECT_EQ(FlagName(), "MainMenu") << a;
        EXPECT_TRUE(calls.empty()) << a;
    }
}

// The same action numbers give the co-operation forms when the co-operation
// menu is on screen.
TEST_F(Flow, MenuActionsPickModesByMenu) {
    // In menu 3 the actions 12, 13 and 14 give modes 11, 12 and 13, where menu 2 gives 3, 4 and 5
    // for the same numbers. The row with menu 1 shows that the solo forms do not depend on menu 2
    // being open.
    struct Case {
        int menu, action, mode;
    } cases[] = {
        {2, 10, 1}, {2, 11, 2}, {2, 12, 3}, {2, 13, 4}, {2, 14, 5}, {3, 12, 11}, {3, 13, 12},
        {3, 14, 13}, {4, 15, 6}, {4, 16, 7}, {4, 17, 8}, {4, 18, 9}, {4, 19, 10}, {1, 14, 5},
    };
    for (const Case& c : cases) {
        Start(1000);
        Screen = ScrMainMenu;
        CurrentMenu = c.menu;
        MenuAction(c.action);
        EXPECT_EQ(GameMode, c.mode) << c.menu << "/" << c.action;
        EXPECT_EQ(FlagName(), "ModeIntro");
        EXPECT_EQ(calls, std::vector<std::string>{"sound MenuStart"});
    }
}

TEST_F(Flow, FadesAndHelpSoundOnlyWhereTheyShould) {
    struct Case {
        // The menu the fade leads to. 0 stands for leaving the game, and -1 means the action must
        // not touch NextMenu.
        int action, next;
        bool sound;
        const char* screen;
    } cases[] = {
        {1, 2, true, "FadeOut"}, {2, 3, true, "FadeOut"}, {3, 4, true, "FadeOut"},
        {5, 0, true, "FadeOut"}, {20, 1, true, "FadeOut"}, {4, -1, false, "Help"},
    };
    for (const Case& c : cases) {
        Start(5000);
        Screen = ScrMainMenu;
        // A page other than the first, so that the reset to page 1 on opening the help can be
        // seen. NextMenu gets -1 for the same reason, as no action leads to such a menu.
        HelpPage = 5;
        NextMenu = -1;
        MenuAction(c.action);
        EXPECT_EQ(FlagName(), c.screen) << c.action;
        EXPECT_EQ(NextMenu, c.next) << c.action;
        EXPECT_EQ(Called("sound MenuChange"), c.sound) << c.action;
        if (c.sound) {
            // A fade lasts 700 ms, so one begun at tick 5000 ends at 5700.
            EXPECT_EQ(FadeDeadline, 5700u);
        }
        if (c.action == 4) {
            EXPECT_EQ(HelpPage, 1);
        }
    }
}

// The fade factor comes from a signed difference of tick values, so it must
// come out the same wherever the counter stands, across both wraps.
TEST_F(Flow, FadesRunTheirCourseAcrossTheCounterWrap) {
    // The starts at 0x7FFFFE00 and 0xFFFFFE00 lie 512 ms before the signed and the unsigned wrap,
    // so the counter wraps within the 700 ms fade-out. The two values ending in FFFFFFFF or
    // 7FFFFFFF wrap on the very next millisecond.
    for (uint32_t start : {1000u, 0x7FFFFE00u, 0x7FFFFFFFu, 0xFFFFFE00u, 0xFFFFFFFFu}) {
        Start(start);
        // Frames are drawn with 700 and 350 ms left, giving 700/700 = 1.0 and 350/700 = 0.5. After
        // the last Wait the time is up, but the screen is still FadeOut because it takes a timer
        // call to end the fade.
        Play({K(0), Pick(2), T, Wait(350), T, Wait(350)});
        ASSERT_EQ(zooms.size(), 2u) << start;
        EXPECT_DOUBLE_EQ(zooms[0], 1.0) << start;
        EXPECT_DOUBLE_EQ(zooms[1], 0.5) << start;
        EXPECT_EQ(FlagName(), "FadeOut");

        zooms.clear();
        Play({T});  // the fade-out is over: the menu changes, nothing is drawn
        EXPECT_TRUE(zooms.empty()) << start;
        EXPECT_EQ(FlagName(), "FadeIn");
        EXPECT_EQ(CurrentMenu, 3);

        // The fade-in counts upwards: 0/700 = 0.0, 175/700 = 0.25 and 700/700 = 1.0. The call that
        // draws the full-size menu also switches to MainMenu, so the last frame is not skipped.
        Play({T, Wait(175), T, Wait(525), T});
        ASSERT_EQ(zooms.size(), 3u) << start;
        EXPECT_DOUBLE_EQ(zooms[0], 0.0) << start;
        EXPECT_DOUBLE_EQ(zooms[1], 0.25) << start;
        EXPECT_DOUBLE_EQ(zooms[2], 1.0) << start;
        EXPECT_EQ(FlagName(), "MainMenu") << start;
    }
}

TEST_F(Flow, LateTimerShortensTheFadeIn) {
    // The fade-out was due to end at 1700 but the timer comes at 1900. The fade-in is measured
    // from the due time and ends at 2400, so 500 of its 700 ms remain and the first factor is 1 -
    // 500/700, about 0.29. The sequence thus takes 1400 ms in total however late the timer is in
    // the middle.
    Play({K(0), Pick(1), Wait(900), T});
    EXPECT_EQ(FlagName(), "FadeIn");
    Play({T});
    ASSERT_EQ(zooms.size(), 1u);
    EXPECT_NEAR(zooms[0], 1.0 - 500.0 / 700.0, 1e-12);
    // Tick 2399 is one millisecond short of the end at 2400, so the fade must still be running.
    // The next millisecond finishes it.
    Play({Wait(499), T});
    EXPECT_EQ(FlagName(), "FadeIn");
    Play({Wait(1), T});
    EXPECT_EQ(FlagName(), "MainMenu");
    EXPECT_DOUBLE_EQ(zooms.back(), 1.0);
}

// At 1650 the fade-out is still under way and nothing is black yet. At 1700 it ends in menu 0, the
// screen is painted black, and the flow waits 1000 ms before it closes at 2700.
TEST_F(Flow, QuitPaintsBlackWaitsASecondThenCloses) {
    Play({K(0), Pick(5), Wait(650), T});
    EXPECT_FALSE(Called("black"));
    calls.clear();
    Play({Wait(50), T});
    EXPECT_EQ(CurrentMenu, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"black", "close at " + std::to_string(1000 + 700 + 1000)}));
}

TEST_F(Flow, WindowCloseLeavesFromAnyScreen) {
    Play({K(0), Pick(10), K(kLetterA)});
    calls.clear();
    // Unlike the menu's way out, a closed window takes neither the fade nor the second of black:
    // the tick in the log is still 1000.
    FormCloseRequest();
    EXPECT_EQ(calls, std::vector<std::string>{"close at 1000"});
}

TEST_F(Flow, TimerDrawsTheScreenOfTheSetFlag) {
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<std::string> drawn;
    } cases[] = {
        {"title: nothing drawn", {}, {"present"}},
        {"menu", {K(0)}, {"menu", "present"}},
        {"help", {K(0), Pick(4)}, {"help", "present"}},
        {"description", {K(0), Pick(10)}, {"intro", "present"}},
        {"name box", {K(0), Pick(10), K(1)}, {"name", "present"}},
        {"rooms turn before they are drawn", {K(0), Pick(10), K(1), K(VK_RETURN)},
         {"carousel", "rooms", "present"}},
        {"set-up", {K(0), Pick(15), K(1)}, {"setup", "present"}},
        {"match: world, scene, status", {K(0), Pick(18), K(1), K(VK_RETURN)},
         {"advance", "scene", "status", "present"}},
        {"held match: the held picture alone", {K(0), Pick(18), K(1), K(VK_RETURN), T, K('P')}, {"present"}},
        {"training results for one", {K(0), Pick(11), K(1), K(VK_RETURN), K(VK_RETURN), K(VK_ESCAPE), K(VK_ESCAPE)},
         {"results 2 1 1", "present"}},
        {"versus results", {K(0), Pick(16), K(1), K(VK_RETURN), K(VK_RETURN), K(VK_ESCAPE), K(VK_ESCAPE)},
         {"versus results", "present"}},
    };
    for (const Case& c : cases) {
        Start(1000);
        Play(c.steps);
        // Drops what the way to the screen has logged, leaving the work of a single timer call.
        // The comparison covers its order too: the carousel turns before the rooms are drawn, the
        // match advances before its scene, and present comes last.
        calls.clear();
        Play({T});
        EXPECT_EQ(calls, c.drawn) << c.what;
    }
}

TEST_F(Flow, CoopResultsCountTheActiveSlots) {
    // Set before the title is left, which keeps the menu number. With menu 3, action 12 means mode
    // 11 and the key on its description opens the set-up.
    CurrentMenu = 3;
    Play({K(0), Pick(12), K(1)});
    for (int i : {2, 5, 10}) PlayerDefs[i].active = true;
    Play({K(VK_RETURN), K(VK_RETURN), K(VK_ESCAPE), K(VK_ESCAPE)});
    calls.clear();
    Play({T});
    EXPECT_EQ(calls.front(), "results 11 1 3");
}

// The line-up is saved the moment the players are done with it, however
// they leave; keys that stay on the screen save nothing.
TEST_F(Flow, LeavingTheNameBoxOrTheSetUpSavesTheLineUp) {
    // A save belongs to leaving the screen, not to each key. In the second row Enter leaves the
    // name box and saves once, and the Esc that follows leaves the rooms without saving again.
    const struct {
        const char* what;
        std::vector<Step> steps;
        int saves;
    } cases[] = {
        {"typing in the name box", {K(0), Pick(10), K(kLetterA), K('B')}, 0},
        {"the name box left for the rooms", {K(0), Pick(10), K(kLetterA), K(VK_RETURN), K(VK_ESCAPE)}, 1},
        {"keys on the set-up", {K(0), Pick(16), K(VK_RETURN), K('J'), K(VK_SPACE)}, 0},
        {"the set-up left back to the menu", {K(0), Pick(16), K(VK_RETURN), K(VK_ESCAPE)}, 1},
        {"the set-up left for the rooms", {K(0), Pick(19), K(VK_RETURN), K(VK_RETURN)}, 1},
        {"the set-up left for the beer tap's match", {K(0), Pick(18), K(VK_RETURN), K(VK_RETURN)}, 1},
    };
    for (const auto& c : cases) {
        Start(1000);
        rosterSaves = 0;
        Play(c.steps);
        EXPECT_EQ(rosterSaves, c.saves) << c.what;
    }
}

TEST_F(Flow, DescriptionSetsTheSidesOfCoopModes) {
    struct Case {
        // The side that slots 1 to 10 must have after the description, or 0 where the mode leaves
        // them as they were.
        int menu, action, side;
    } cases[] = {{3, 14, 2}, {3, 12, 1}, {3, 13, 1}, {4, 15, 0}, {4, 16, 0}};
    for (const Case& c : cases) {
        Start(1000);
        // Alternates the sides, 2 for slot 1, 1 for slot 2 and so on. From such a mixture both
        // outcomes can be told apart: a mode that forces a side makes them equal, and one that
        // does not keeps the pattern.
        for (int i = 1; i <= 10; ++i) PlayerDefs[i].side = uint8_t(i % 2 + 1);
        CurrentMenu = c.menu;
        Play({K(0), Pick(c.action), K(VK_RETURN)});
        EXPECT_EQ(FlagName(), "PlayerSetup");
        for (int i = 1; i <= 10; ++i)
            EXPECT_EQ(PlayerDefs[i].side, c.side ? c.side : i % 2 + 1) << c.action << " slot " << i;
    }
}

TEST_F(Flow, LetterOnTheDescriptionIsTypedIntoTheNameBox) {
    // A key press and the character it types arrive as two inputs. The press of A opens the name
    // box, so the character that follows already lands in it and the first letter is not lost.
    Play({K(0), Pick(10), K(kLetterA), C('a'), C('b')});
    EXPECT_EQ(FlagName(), "NameEntry");
    EXPECT_TRUE(Called("BeginSoloNameEntry"));
    EXPECT_TRUE(Called("char a"));
    EXPECT_TRUE(Called("char b"));
    // Typed characters reach nobody outside the name box.
    calls.clear();
    Play({K(VK_RETURN), C('c')});
    EXPECT_FALSE(Called("char c"));
}

TEST_F(Flow, RoomChoiceResolvesTheTour) {
    struct Case {
        int room;
        int roomAfter;
        bool tour;
    } cases[] = {{1, 1, false}, {2, 2, false}, {3, 1, true}};
    for (const Case& c : cases) {
        Start(1000);
        Play({K(0), Pick(12), K(1), K(VK_RETURN)});
        ASSERT_EQ(FlagName(), "RoomChoice");
        RoomNo = c.room;
        // Starts with the opposite of the expected value, so the flow has to write the flag in
        // both directions. Room 3 is the tour: it becomes room 1 with the flag set, while rooms 1
        // and 2 clear it.
        TourBothRooms = !c.tour;
        Play({K(VK_RETURN)});
        EXPECT_EQ(FlagName(), "Match");
        EXPECT_EQ(RoomNo, c.roomAfter);
        EXPECT_EQ(TourBothRooms, c.tour);
        // The argument is false for the tour as well. The choice reaches the match through
        // TourBothRooms, not through this parameter.
        EXPECT_TRUE(Called("StartMatch(false)"));
    }
}

TEST_F(Flow, MouseButtonsReachTheMatchAsTheirSlotsKeys) {
    Play({K(0), Pick(18), K(1), K(VK_RETURN), M(VK_MOUSE_LEFT), M(VK_MOUSE_RIGHT), K('Z')});
    EXPECT_EQ(RoomNo, 2);
    int fired = 0;
    // rfind with position 0 matches at the start of the entry only, which makes it a prefix test.
    // Each match adds 1, so a third press that fired would be noticed whatever its slot.
    for (const auto& c : calls) fired += c.rfind("fires", 0) == 0;
    EXPECT_EQ(fired, 2) << "Z is nobody's key";
    EXPECT_TRUE(Called("fires 9"));
    EXPECT_TRUE(Called("fires 10"));
}

// Every way in is one record: slot n's key pressed on the keyboard or the
// mouse, pad n's button, a phone's press pushed from another thread and a
// replayed press all fire slot n's figure in a match, and choose slot n on
// the set-up, which learns where the press came from.
TEST_F(Flow, EverySourcesPressReachesTheSameSlot) {
    // A pad plays the slot it took, whatever its own number.
    auto padOf = [](int slot) { return SlotCount + 1 - slot; };
    auto pad = [&](int slot) {
        tinput in;
        const int n = padOf(slot);
        EXPECT_TRUE(PadButtonInput(PadUse::Players, n, SDL_CONTROLLER_BUTTON_A, MaxPads, &in));
        return in;
    };
    auto pushed = [](tsource source, int n) {
        PushInput(tinput{source, n, n, tcommand::None, 0});
        tinput in;
        EXPECT_TRUE(TakePushedInput(in));
        return in;
    };
    for (int slot = 1; slot <= SlotCount; ++slot) {
        struct tcase {
            const char* what;
            tinput in;
            tsource source;
        } cases[] = {
            {"key or mouse button", KeyInput(PlayerKeys[slot]), slot >= 9 ? tsource::Mouse : tsource::Keyboard},
            {"pad", pad(slot), tsource::Pad},
            {"phone", pushed(tsource::Phone, slot), tsource::Phone},
            {"replay", tinput{tsource::Replay, 0, slot, tcommand::None, 0}, tsource::Replay},
        };
        for (const tcase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " of slot " + std::to_string(slot));
            EXPECT_EQ(c.in.source, c.source);
            Start(1000);
            // Comes after Start, which empties PadSlots. The pad's input was built before this
            // assignment existed, so the slot is looked up when FormInput handles the press, not
            // when the record is made.
            PadSlots[padOf(slot)] = slot;
            GameMode = 7;
            Screen = ScrMatch;
            FormInput(c.in);
            EXPECT_EQ(calls, std::vector<std::string>{"fires " + std::to_string(slot)});

            Screen = ScrPlayerSetup;
            SetupSlot = 0;
            FlowCalls.playerSetupKey = PlayerSetupKey;
            FormInput(c.in);
            EXPECT_EQ(SetupSlot, slot);
            EXPECT_TRUE(PlayerDefs[slot].active);
            EXPECT_EQ(SlotPressedFrom[slot].source, c.source);
        }
    }
}

// The world only says that the match ended; what comes on screen is the
// flow's to decide, and a tour's first room does not end the match.
TEST_F(Flow, TheFlowNotTheWorldTurnsAFinishedMatchIntoTheResults) {
    Screen = ScrMatch;
    GameMode = 3;
    MatchAborted = false;
    // With no hook set, the end of the match is carried out but reaches nobody, so the screen has
    // to stay where it is. InstallFlow below sets the hook again.
    MatchEndedHook = nullptr;  // the world alone
    EndMatch();
    CarryOutEvents(GameEventCalls());
    EXPECT_EQ(FlagName(), "Match");

    InstallFlow();
    TourBothRooms = true;
    RoomNo = 1;
    // On a tour the first end in room 1 moves on to room 2 and keeps the match on screen. The
    // second end, now in room 2, opens the results.
    EndMatch();
    CarryOutEvents(GameEventCalls());
    EXPECT_EQ(FlagName(), "Match") << "the tour goes on into the pub";
    EXPECT_EQ(RoomNo, 2);
    EndMatch();
    CarryOutEvents(GameEventCalls());
    EXPECT_EQ(FlagName(), "Results");
}

TEST_F(Flow, EscHoldsTheMatchAndASecondEscWaitsHalfASecondThenShowsTheResults) {
    Play({K(0), Pick(16), K(1), K(VK_RETURN), K(VK_RETURN)});
    ASSERT_EQ(FlagName(), "Match");
    calls.clear();
    Play({K(VK_ESCAPE)});
    EXPECT_TRUE(calls.empty()) << "one Esc only holds the match";
    EXPECT_EQ(FlagName(), "Match");
    Play({K(VK_ESCAPE)});
    // The clock stood at 1000 for both presses, so tick 1500 shows that the flow waits the half
    // second before it aborts the match, not after.
    EXPECT_EQ(calls, std::vector<std::string>{"abort at 1500"});
    EXPECT_TRUE(MatchAborted);
    EXPECT_EQ(FlagName(), "Results");
}

// After a match the same sub-menu comes back.
TEST_F(Flow, ResultsReturnToTheSubMenuOfTheMode) {
    // Opens menu 3 by its real fades instead of setting CurrentMenu. Action 14 there gives mode
    // 13, and leaving the results later shows menu 3 again at once, with no fade.
    Play({K(0), Pick(2), Wait(700), T, Wait(700), T});
    ASSERT_EQ(CurrentMenu, 3);
    Play({Pick(14), K(1), K(VK_RETURN), K(VK_RETURN), T, K(VK_ESCAPE), K(VK_ESCAPE), T, Wait(700), K(VK_ESCAPE)});
    EXPECT_EQ(FlagName(), "MainMenu");
    EXPECT_EQ(CurrentMenu, 3);
    EXPECT_EQ(GameMode, 13);
}

// Players hammer their keys to the end of a match, and some go on pressing
// after it: the results ignore every press for their first 700 ms on screen,
// counted from the first frame, and the players' own keys for good. Then Esc
// goes back to the menu, Enter takes the choice shown (a rematch at first),
// O is the rematch, and the arrows move along the row.
TEST_F(Flow, ResultsHoldForEverybodyUntilTheKeyboardChooses) {
    auto padButton = [](int button) {
        tinput in;
        EXPECT_TRUE(PadButtonInput(PadUse::Players, 1, button, SlotCount, &in));
        return in;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        const char* screen;
        // Tells the two ways from the results to the Match screen apart: false after a rematch,
        // true when the finished match is shown again. Rows that leave it out expect false.
        bool watching = false;  // the match on screen is the one just played, watched again
    } cases[] = {
        {"Enter before the first frame", {K(VK_RETURN)}, "Results"},
        {"Enter with the first frame", {T, K(VK_RETURN)}, "Results"},
        {"Esc at 699 ms", {T, Wait(699), K(VK_ESCAPE)}, "Results"},
        {"O at 699 ms", {T, Wait(699), K('O')}, "Results"},
        {"time before the first frame does not count", {Wait(5000), T, Wait(699), K(VK_ESCAPE)}, "Results"},
        {"Esc at 700 ms", {T, Wait(700), K(VK_ESCAPE)}, "MainMenu"},
        {"Enter at 700 ms: the rematch", {T, Wait(700), K(VK_RETURN)}, "Match"},
        {"O", {T, Wait(3000), K('O')}, "Match"},
        {"the players' keys, long after",
         {T, Wait(30000), K(VK_F1), K('Q'), K(VK_SPACE), K('N'), K(VK_DOWN), M(VK_MOUSE_LEFT), M(VK_MOUSE_RIGHT)},
         "Results"},
        {"a key that is nobody's and no choice", {T, Wait(3000), K('X')}, "Results"},
        {"R watches the match again", {T, Wait(3000), K('R')}, "Match", true},
        {"right to the menu, Enter", {T, Wait(700), K(VK_RIGHT), K(VK_RIGHT), K(VK_RETURN)}, "MainMenu"},
        {"right once: watching again", {T, Wait(700), K(VK_RIGHT), K(VK_RETURN)}, "Match", true},
        {"the row ends at both sides",
         {T, Wait(700), K(VK_RIGHT), K(VK_RIGHT), K(VK_RIGHT), K(VK_LEFT), K(VK_LEFT), K(VK_LEFT), K(VK_RETURN)}, "Match"},
        {"ignored presses leave the clock alone", {T, K(VK_ESCAPE), Wait(350), K(VK_ESCAPE), Wait(350), K(VK_ESCAPE)}, "MainMenu"},
    };
    // From 0xFFFFFE00 the wait before the abort takes 500 ms, so the results open 12 ms before the
    // counter wraps. The 700 ms during which keys are dropped then span the wrap, and must last
    // just as long as from 1000.
    for (uint32_t start : {1000u, 0xFFFFFE00u}) {
        for (const Case& c : cases) {
            Start(start);
            Play({K(0), Pick(16), K(1), K(VK_RETURN), K(VK_RETURN), T, K(VK_ESCAPE), K(VK_ESCAPE)});
            ASSERT_EQ(FlagName(), "Results");
            Play(c.steps);
            EXPECT_EQ(FlagName(), c.screen) << c.what << " from " << start;
            EXPECT_EQ(Watching(), c.watching) << c.what << " from " << start;
        }
    }
    // A pad's fire buttons are its player's key there too; its Start confirms.
    Start(1000);
    Play({K(0), Pick(16), K(1), K(VK_RETURN), K(VK_RETURN), T, K(VK_ESCAPE), K(VK_ESCAPE), T, Wait(3000)});
    // The presses below are built with PadUse::Players, so this use has to be the one in force on
    // the results.
    ASSERT_TRUE(PadsArePlayerKeys());
    FormInput(padButton(SDL_CONTROLLER_BUTTON_A));
    FormInput(padButton(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER));
    EXPECT_EQ(FlagName(), "Results");
    FormInput(padButton(SDL_CONTROLLER_BUTTON_START));
    EXPECT_EQ(FlagName(), "Match");
    // The next results count afresh.
    Start(1000);
    Play({K(0), Pick(10), K(1), K(VK_RETURN), K(VK_RETURN), T, K(VK_ESCAPE), K(VK_ESCAPE), T, Wait(700), K(VK_ESCAPE)});
    ASSERT_EQ(FlagName(), "MainMenu");
    // The first results were left after their 700 ms had passed. If their first frame's tick were
    // kept, this Esc right after the new first frame would be accepted and lead to the menu.
    Play({Pick(10), K(1), K(VK_RETURN), K(VK_RETURN), T, K(VK_ESCAPE), K(VK_ESCAPE), T, K(VK_ESCAPE)});
    EXPECT_EQ(FlagName(), "Results");
}

// A rematch plays the mode and room just played with the same line-up, a
// tour again from its first room; with no match played here (a replay
// watched from the command line) there is none to offer.
TEST_F(Flow, RematchPlaysTheSameModeAndRoomAgain) {
    struct Case {
        const char* what;
        // The room to choose: 3 is the tour, and 0 means that the mode goes from the set-up
        // straight into the match without asking.
        int menu, action, room;
        int mode, roomAfter;
        bool tour;
    } cases[] = {
        {"training in the pub", 2, 11, 2, 2, 2, false},
        {"co-operation on the tour", 3, 12, 3, 11, 1, true},
        {"versus in the gym", 4, 16, 1, 7, 1, false},
        {"the beer tap, always in the pub", 4, 18, 0, 9, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(1000);
        CurrentMenu = c.menu;
        Play({K(0), Pick(c.action), K(kLetterA), K(VK_RETURN)});
        if (c.room != 0) {
            ASSERT_EQ(FlagName(), "RoomChoice");
            RoomNo = c.room;
            Play({K(VK_RETURN)});
        }
        ASSERT_EQ(FlagName(), "Match");
        // Switched on during the match, so that a rematch which built the line-up anew would lose
        // them.
        PlayerDefs[3].active = PlayerDefs[7].active = true;
        // The tour has moved on into the pub by its end.
        RoomNo = 2;
        Play({K(VK_ESCAPE), K(VK_ESCAPE), T, Wait(700)});
        ASSERT_EQ(FlagName(), "Results");
        calls.clear();
        // The rematch has to use the room remembered from the start of the match, not the current
        // RoomNo of 2: the gym match returns to room 1, and the tour to room 1 with its flag set.
        // The log holds a single start, so no screen in between was drawn or asked.
        Play({K('O')});
        EXPECT_EQ(FlagName(), "Match");
        EXPECT_EQ(GameMode, c.mode);
        EXPECT_EQ(RoomNo, c.roomAfter);
        EXPECT_EQ(TourBothRooms, c.tour);
        EXPECT_TRUE(PlayerDefs[3].active && PlayerDefs[7].active);
        EXPECT_EQ(calls, std::vector<std::string>{"StartMatch(false)"});
    }
    // Results with no match played before them.
    Start(1000);
    // The matches of the loop above must be forgotten after Start. O then has nothing to repeat
    // and leaves the results open, and Enter goes to the menu where it would otherwise take the
    // rematch.
    GameMode = 7;
    Screen = ScrResults;
    Play({T, Wait(700), K('O'), K(VK_RETURN)});
    EXPECT_EQ(FlagName(), "MainMenu") << "Enter takes the only choice, the menu";
}

// The results' hint line says that a key goes on once one does, not while
// the keys hammered at the end of the match are still dropped.
TEST_F(Flow, ResultsHintShowsWhenKeysAreTaken) {
    auto hintInk = [] {
        int ink = 0;
        for (int y = 562; y < 587; ++y)
            for (int x = 0; x < 800; ++x) ink += BackPicture->PixelColor(x, y) != clBlack;
        return ink;
    };
    for (int mode : {1, 7}) {
        SCOPED_TRACE(mode);
        Start(1000);
        Play({K(0), Pick(mode == 1 ? 10 : 16), K(1), K(VK_RETURN), K(VK_RETURN), T, K(VK_ESCAPE), K(VK_ESCAPE)});
        ASSERT_EQ(FlagName(), "Results");
        // The first T starts the count of 700 ms and the second redraws at 699, when the strip
        // must still be empty. One millisecond later the next frame shows the hint.
        Play({T, Wait(699), T});
        EXPECT_EQ(hintInk(), 0);
        Play({Wait(1), T});
        EXPECT_GT(hintInk(), 100);
    }
}

// A decision draws its outcome over the frozen last frame and shows it
// before the two-second freeze, not after it.
TEST_F(Flow, DecisionIsAnnouncedBeforeTheFreeze) {
    for (bool victory : {true, false}) {
        Start(1000);
        Screen = ScrMatch;
        GameMode = 1;
        TourBothRooms = false;
        MatchOver = MatchAborted = false;
        // Zero in both rounds, also when the marker is taken. The round with victory therefore
        // shows too that a win is decided ahead of the loss of the figure.
        charCount = 0;  // the single player's figure is gone: lost
        // The last marker of a route of one is taken: won.
        WaypointReached = victory;
        WaypointNo = 1;
        AreaCounts[2] = 1;
        RuleTheMatch();
        CarryOutEvents(GameEventCalls());
        const std::string outcome = victory ? "Victory" : "Loss";
        // Sound, banner and present are logged while the clock still reads 1000. The present has
        // to come before the wait, or the banner would be drawn but stay unseen during the freeze.
        EXPECT_EQ(calls, (std::vector<std::string>{"sound " + outcome, "banner " + outcome + " at 1000", "present"}));
        EXPECT_EQ(TickCount(), 3000u) << "the freeze follows the banner";
        EXPECT_EQ(FlagName(), "Results");
        tinput late;
        EXPECT_FALSE(TakePushedInput(late)) << "a press pushed during the freeze is dropped";
    }
    WaypointReached = false;
}
