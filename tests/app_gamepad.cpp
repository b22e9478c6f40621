// SPDX-License-Identifier: GPL-3.0-or-later
// Pads plugged in while the game runs: the real window and event loop (on
// SDL's dummy video driver), the real screen flow and match, and SDL's
// virtual controllers standing in for pads. Everything a player does here
// is a button on a pad.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Draw/UPic.h"
#include "app/UZobr.h"
#include "app/pause.h"
#include "content/controls.h"
#include "content/roster.h"
#include "content/screens.h"
#include "gfx/scene.h"
#include "platform/errorbox.h"
#include "platform/gamepad.h"
#include "platform/keys.h"
#include "platform/paths.h"
#include "platform/window.h"
#include "sound/sound.h"
#include "ui/UGrMenu.h"
#include "ui/padname.h"
#include "world/chars.h"
#include "world/match.h"

namespace {
std::string ScreenName() {
    switch (Screen) {
    case ScrPlayerSetup: return "setup";
    case ScrRoomChoice: return "rooms";
    case ScrMatch: return "match";
    case ScrResults: return "results";
    case ScrMainMenu: return "menu";
    default: return "other";
    }
}

// A press in a few words: whose key it is, else its command.
std::string Said(const tinput& in) {
    if (in.slot) return "slot " + std::to_string(in.slot);
    switch (in.command) {
    case tcommand::Confirm: return "Confirm";
    case tcommand::Back: return "Back";
    case tcommand::Left: return "Left";
    case tcommand::Right: return "Right";
    default: return "other";
    }
}

// The slot's figure's shots left, -1 without a figure.
int Ammo(int slot) {
    for (int i = 1; i <= charCount; ++i)
        if (chars[i].player == slot) return chars[i].ammo;
    return -1;
}

// One press as the game got it: what it said, the screen it went to, and the
// slots whose figure fired on it.
struct tpress {
    std::string said;
    std::string screen;
    std::vector<int> fired;
};

struct VirtualPad {
    int32_t id = -1;
    SDL_Joystick* joy = nullptr;  // the test's own handle for pressing its buttons
    void Attach() {
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                    SDL_CONTROLLER_BUTTON_MAX, 0);
        ASSERT_GE(index, 0) << SDL_GetError();
        // A virtual controller of this kind comes with SDL's own mapping.
        ASSERT_TRUE(SDL_IsGameController(index));
        joy = SDL_JoystickOpen(index);
        ASSERT_NE(joy, nullptr) << SDL_GetError();
        id = SDL_JoystickInstanceID(joy);
    }
    void Detach() {
        SDL_JoystickClose(joy);
        joy = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
    void Set(int button, bool down) { SDL_JoystickSetVirtualButton(joy, button, down ? 1 : 0); }
    void Axis(int axis, int16_t value) { SDL_JoystickSetVirtualAxis(joy, axis, value); }
};

class HotPlug : public ::testing::Test {
protected:
    void SetUp() override {
        // Nothing of the machine's own: no display, no sound, no pads made up by the game.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        // SDL drops pad presses while no window of the game has the keyboard
        // focus, and nothing gives the dummy driver's window focus.
        setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
        // A pad plugged into the machine would take the first number; SDL's
        // device filter keeps every real controller out (it never filters
        // virtual ones), here with a vendor and product no pad has.
        setenv("SDL_GAMECONTROLLER_IGNORE_DEVICES_EXCEPT", "0x0000/0x0000", 1);
        unsetenv("HLIDKA_VIRTUAL_PADS");
        SetDataDir(GAME_DIR);
        SetErrorHandler([this](const std::string& t) { errors.push_back(t); });
        SetPlaySoundHook([](const std::string&, int) {});
        LoadSprites();
        InitRoster();
        PadSlots = {};
        std::string error;
        ASSERT_TRUE(OpenGameWindow(&error)) << error;
        InstallFlow();
        FormCreate(false);
    }
    void TearDown() override {
        CloseGameWindow();
        SetErrorHandler(nullptr);
        SetPlaySoundHook(nullptr);
    }

    // Runs the real loop with the game's own handlers; `script` is called
    // after every timer event with the number of events so far, and says
    // false when it is done. Key-downs are logged as they reach the game.
    void Run(const std::function<bool(int)>& script) {
        EventHandlers h;
        int beats = 0;
        h.onTimer = [&] {
            GameTimerTimer();
            ++beats;
            // A generous bound for a loaded machine: two minutes of beats.
            if (!script(beats) || beats > 2400) RequestQuit();
        };
        h.onInput = [&](const tinput& in) {
            if (!IsPress(in)) {
                FormInput(in);
                return;
            }
            std::vector<int> before;
            for (int s = 1; s <= SlotCount; ++s) before.push_back(Ammo(s));
            const std::string screen = ScreenName();
            FormInput(in);
            std::vector<int> fired;
            for (int s = 1; s <= SlotCount; ++s)
                if (screen == "match" && Ammo(s) == before[size_t(s - 1)] - 1) fired.push_back(s);
            EXPECT_EQ(in.source, tsource::Pad);
            presses.push_back({Said(in), screen, fired});
        };
        h.onCloseRequest = FormCloseRequest;
        // The same wiring as the game's start-up.
        h.keyInput = KeyInput;
        h.padSlots = MaxPads;
        h.padsArePlayerKeys = PadsArePlayerKeys;
        RunEventLoop(h);
    }

    std::vector<std::string> errors;
    std::vector<tpress> presses;
};

std::string Describe(const std::vector<tpress>& presses) {
    std::string s;
    for (const auto& p : presses) {
        s += p.said + "@" + p.screen;
        for (int f : p.fired) s += " fired " + std::to_string(f);
        s += "\n";
    }
    return s;
}
}  // namespace

TEST_F(HotPlug, PadsPluggedInDuringPlayAreTheirSlotsKeys) {
    GameMode = 7;
    Screen = ScrPlayerSetup;

    VirtualPad a, b, c;
    // Each step waits a few beats, so the loop has pumped the pad's events.
    struct tstep {
        std::function<void()> act;
        std::function<bool()> ready;  // wait for this before the next step
    };
    auto press = [](VirtualPad& p, int button) {
        return tstep{[&p, button] { p.Set(button, true); }, [] { return true; }};
    };
    auto release = [](VirtualPad& p, int button) {
        return tstep{[&p, button] { p.Set(button, false); }, [] { return true; }};
    };
    auto tap = [&](std::vector<tstep>& steps, VirtualPad& p, int button) {
        steps.push_back(press(p, button));
        steps.push_back(release(p, button));
    };
    std::vector<tstep> steps;
    // Two pads connect on the set-up screen; they become pads 1 and 2.
    steps.push_back({[&] { a.Attach(); }, [&] { return PadNumberOf(Pads, a.id) == 1; }});
    steps.push_back({[&] { b.Attach(); }, [&] { return PadNumberOf(Pads, b.id) == 2; }});
    // Each switches a slot on with a face button, the lowest free one: pad 2,
    // the first to press, slot 1, then pad 1 slot 2. Start twice: the first
    // only lets go of the selected slot, the second starts.
    tap(steps, b, SDL_CONTROLLER_BUTTON_A);
    tap(steps, a, SDL_CONTROLLER_BUTTON_B);
    tap(steps, a, SDL_CONTROLLER_BUTTON_START);
    tap(steps, a, SDL_CONTROLLER_BUTTON_START);
    // The room choice is a menu: the stick turns the carousel, south confirms.
    steps.push_back({[&] { a.Axis(SDL_CONTROLLER_AXIS_LEFTX, 30000); }, [] { return true; }});
    steps.push_back({[&] { a.Axis(SDL_CONTROLLER_AXIS_LEFTX, 0); }, [] { return true; }});
    steps.push_back({[&] { a.Axis(SDL_CONTROLLER_AXIS_LEFTX, -30000); }, [] { return true; }});
    steps.push_back({[&] { a.Axis(SDL_CONTROLLER_AXIS_LEFTX, 0); }, [] { return true; }});
    tap(steps, a, SDL_CONTROLLER_BUTTON_A);
    // In the match: pad 2 fires slot 1 with the west button.
    tap(steps, b, SDL_CONTROLLER_BUTTON_X);
    // Pad 1 is unplugged mid-match; pad 2 keeps its number and its figure.
    steps.push_back({[&] { a.Detach(); }, [&] { return PadNumberOf(Pads, a.id) == 0; }});
    tap(steps, b, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    // A new pad plugged in during the match takes the free number 1, and
    // with it the slot of the pad that had the number.
    steps.push_back({[&] { c.Attach(); }, [&] { return PadNumberOf(Pads, c.id) == 1; }});
    tap(steps, c, SDL_CONTROLLER_BUTTON_Y);
    // Start holds the match and lets it go on; Back holds it, and Back on
    // the held match ends it, as Esc does.
    tap(steps, c, SDL_CONTROLLER_BUTTON_START);
    steps.push_back({[] {}, [] { return MatchPaused(); }});
    tap(steps, c, SDL_CONTROLLER_BUTTON_START);
    steps.push_back({[] {}, [] { return !MatchPaused(); }});
    tap(steps, c, SDL_CONTROLLER_BUTTON_BACK);
    steps.push_back({[] {}, [] { return MatchPaused(); }});
    tap(steps, c, SDL_CONTROLLER_BUTTON_BACK);
    steps.push_back({[] {}, [] { return Screen == ScrResults; }});

    size_t next = 0;
    int waitUntil = 0;
    bool waiting = false;
    Run([&](int beat) {
        if (beat < waitUntil) return true;
        if (waiting && !steps[next - 1].ready()) return true;
        waiting = false;
        if (next == steps.size()) return false;
        steps[next++].act();
        if (::testing::Test::HasFatalFailure()) return false;
        waiting = true;
        // Four beats let the loop take the pad's events and the figure's
        // pistol come ready again (it needs three world steps between shots).
        waitUntil = beat + 4;
        return true;
    });
    ASSERT_EQ(next, steps.size()) << "the script stopped early; got:\n" << Describe(presses);
    ASSERT_TRUE(steps.back().ready()) << Describe(presses);

    // A fire button's press carries its pad's number; the flow makes it the
    // key of the pad's slot.
    const char *Pad2 = "slot 2", *Pad1 = "slot 1", *Enter = "Confirm", *Esc = "Back", *Left = "Left", *Right = "Right";
    struct twant {
        std::string said;
        const char* screen;
        std::vector<int> fired;
    } want[] = {
        {Pad2, "setup", {}},    {Pad1, "setup", {}},    {Enter, "setup", {}},  {Enter, "setup", {}},
        {Right, "rooms", {}},   {Left, "rooms", {}},    {Enter, "rooms", {}},  {Pad2, "match", {1}},
        {Pad2, "match", {1}},   {Pad1, "match", {2}},   {Enter, "match", {}},
        {Enter, "match", {}},   {Esc, "match", {}},     {Esc, "match", {}},
    };
    ASSERT_EQ(presses.size(), std::size(want)) << Describe(presses);
    for (size_t i = 0; i < presses.size(); ++i) {
        EXPECT_EQ(presses[i].said, want[i].said) << i << "\n" << Describe(presses);
        EXPECT_EQ(presses[i].screen, want[i].screen) << i;
        EXPECT_EQ(presses[i].fired, want[i].fired) << i;
    }
    EXPECT_TRUE(PlayerDefs[1].active);
    EXPECT_TRUE(PlayerDefs[2].active);
    EXPECT_TRUE(MatchAborted);
    EXPECT_TRUE(errors.empty()) << errors.front();
    c.Detach();
    b.Detach();
}
