// Game controllers to the game's key codes, and the numbering of pads as they
// come and go; all without a pad.
#include <gtest/gtest.h>

#include <SDL_gamecontroller.h>

#include <string>
#include <vector>

#include "platform/gamepad.h"
#include "platform/keys.h"

namespace {
// The game's slot keys: F1, Q, Ctrl, space, N, down arrow, numeric 0,
// numeric +, and the two mouse buttons.
const std::vector<uint16_t> slotKeys{112, 81, 17, 32, 78, 40, 96, 107, 0xFFFE, 0xFFFF};
constexpr auto Players = PadUse::Players, Menus = PadUse::Menus;
}  // namespace

TEST(PadButtons, Table) {
    struct tcase {
        const char* name;
        PadUse use;
        int pad;
        int button;
        uint16_t key;
    } cases[] = {
        {"south is pad 1's key", Players, 1, SDL_CONTROLLER_BUTTON_A, 112},
        {"east too", Players, 1, SDL_CONTROLLER_BUTTON_B, 112},
        {"west too", Players, 1, SDL_CONTROLLER_BUTTON_X, 112},
        {"north too", Players, 1, SDL_CONTROLLER_BUTTON_Y, 112},
        {"left shoulder too", Players, 1, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 112},
        {"right shoulder too", Players, 1, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 112},
        {"pad 2 is Q", Players, 2, SDL_CONTROLLER_BUTTON_A, 81},
        {"pad 6 is the down arrow", Players, 6, SDL_CONTROLLER_BUTTON_X, 40},
        {"pad 9 is the left mouse button", Players, 9, SDL_CONTROLLER_BUTTON_A, 0xFFFE},
        {"pad 10 is the right mouse button", Players, 10, SDL_CONTROLLER_BUTTON_Y, 0xFFFF},
        {"an eleventh pad has no slot", Players, 11, SDL_CONTROLLER_BUTTON_A, 0},
        {"a controller without a number", Players, 0, SDL_CONTROLLER_BUTTON_A, 0},
        // The d-pad must not press the arrows here: down is slot 6's key.
        {"d-pad down among players", Players, 1, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0},
        {"d-pad left among players", Players, 1, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0},
        {"Start starts the line-up", Players, 3, SDL_CONTROLLER_BUTTON_START, VK_RETURN},
        {"Back goes back", Players, 3, SDL_CONTROLLER_BUTTON_BACK, VK_ESCAPE},
        {"Guide is nothing", Players, 1, SDL_CONTROLLER_BUTTON_GUIDE, 0},
        {"stick click is nothing", Players, 1, SDL_CONTROLLER_BUTTON_LEFTSTICK, 0},
        {"paddle is nothing", Players, 1, SDL_CONTROLLER_BUTTON_PADDLE1, 0},
        {"menus: south confirms", Menus, 1, SDL_CONTROLLER_BUTTON_A, VK_RETURN},
        {"menus: east goes back", Menus, 1, SDL_CONTROLLER_BUTTON_B, VK_ESCAPE},
        {"menus: Back goes back", Menus, 1, SDL_CONTROLLER_BUTTON_BACK, VK_ESCAPE},
        {"menus: Start confirms", Menus, 1, SDL_CONTROLLER_BUTTON_START, VK_RETURN},
        {"menus: any pad, even the eleventh", Menus, 11, SDL_CONTROLLER_BUTTON_A, VK_RETURN},
        {"menus: west is nothing", Menus, 1, SDL_CONTROLLER_BUTTON_X, 0},
        {"menus: north is nothing", Menus, 1, SDL_CONTROLLER_BUTTON_Y, 0},
        {"menus: a shoulder is nothing", Menus, 1, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0},
        {"menus: d-pad up", Menus, 1, SDL_CONTROLLER_BUTTON_DPAD_UP, VK_UP},
        {"menus: d-pad down", Menus, 1, SDL_CONTROLLER_BUTTON_DPAD_DOWN, VK_DOWN},
        {"menus: d-pad left", Menus, 1, SDL_CONTROLLER_BUTTON_DPAD_LEFT, VK_LEFT},
        {"menus: d-pad right", Menus, 1, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, VK_RIGHT},
        {"a button number SDL may add later", Menus, 1, 99, 0},
        {"a controller without a number in menus", Menus, 0, SDL_CONTROLLER_BUTTON_A, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(PadButtonKey(c.use, c.pad, c.button, slotKeys), c.key) << c.name;
}

// Sticks and triggers send a stream of positions; a press is the moment a
// direction is taken, so each case is a run of positions and the keys it gave.
TEST(PadAxes, RunsOfPositionsGiveOnePressPerDirectionTaken) {
    struct tmove {
        PadUse use;
        int axis;
        int value;
    };
    constexpr int X = SDL_CONTROLLER_AXIS_LEFTX, Y = SDL_CONTROLLER_AXIS_LEFTY, RX = SDL_CONTROLLER_AXIS_RIGHTX,
                  LT = SDL_CONTROLLER_AXIS_TRIGGERLEFT, RT = SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    struct tcase {
        const char* name;
        int pad;
        std::vector<tmove> moves;
        std::vector<uint16_t> keys;
    } cases[] = {
        {"stick down and held", 1, {{Menus, Y, 9000}, {Menus, Y, 20000}, {Menus, Y, 32767}, {Menus, Y, 25000}}, {VK_DOWN}},
        {"stick up, left, right", 1, {{Menus, Y, -32768}, {Menus, Y, 0}, {Menus, X, -20000}, {Menus, X, 0}, {Menus, X, 20000}},
         {VK_UP, VK_LEFT, VK_RIGHT}},
        {"a shaky thumb near the edge stays one press", 1,
         {{Menus, Y, 17000}, {Menus, Y, 15000}, {Menus, Y, 17000}, {Menus, Y, 9000}, {Menus, Y, 16500}}, {VK_DOWN}},
        {"let go, then pushed again", 1, {{Menus, X, 20000}, {Menus, X, 8000}, {Menus, X, 20000}}, {VK_RIGHT, VK_RIGHT}},
        {"flicked straight across", 1, {{Menus, X, 20000}, {Menus, X, -20000}}, {VK_RIGHT, VK_LEFT}},
        {"the right stick does not choose", 1, {{Menus, RX, 30000}}, {}},
        {"the stick is no player key", 1, {{Players, X, 30000}, {Players, Y, -30000}}, {}},
        // Held over on the match, the stick presses nothing when the menu comes back.
        {"a stick held over across a screen change", 1, {{Players, Y, 30000}, {Menus, Y, 31000}, {Menus, Y, 0}, {Menus, Y, 30000}},
         {VK_DOWN}},
        {"a trigger is pad 2's key", 2, {{Players, LT, 5000}, {Players, LT, 20000}, {Players, LT, 32767}}, {81}},
        {"a trigger half let go and pulled again", 2,
         {{Players, RT, 20000}, {Players, RT, 10000}, {Players, RT, 30000}, {Players, RT, 0}, {Players, RT, 30000}},
         {81, 81}},
        {"both triggers", 4, {{Players, LT, 30000}, {Players, RT, 30000}}, {32, 32}},
        {"triggers do nothing in menus", 1, {{Menus, LT, 30000}, {Menus, LT, 0}}, {}},
        {"a trigger of an eleventh pad", 11, {{Players, RT, 30000}}, {}},
    };
    for (const auto& c : cases) {
        tpad pad;
        pad.id = 5;
        std::vector<uint16_t> keys;
        for (const auto& m : c.moves)
            if (uint16_t k = PadAxisKey(m.use, c.pad, pad, m.axis, m.value, slotKeys)) keys.push_back(k);
        EXPECT_EQ(keys, c.keys) << c.name;
    }
}

TEST(PadNumbers, PadsAreNumberedAsConnectedAndKeepTheirNumbers) {
    tpads pads;
    EXPECT_EQ(AddPad(pads, 7), 1);
    EXPECT_EQ(AddPad(pads, 3), 2);
    EXPECT_EQ(AddPad(pads, 9), 3);
    EXPECT_EQ(AddPad(pads, 7), 1) << "announced twice, still one pad";
    EXPECT_EQ(PadNumberOf(pads, 9), 3);

    // Pad 2 unplugged: pad 3 stays pad 3, so its player keeps his figure.
    EXPECT_EQ(RemovePad(pads, 3), 2);
    EXPECT_EQ(PadNumberOf(pads, 3), 0);
    EXPECT_EQ(PadNumberOf(pads, 9), 3);
    EXPECT_EQ(RemovePad(pads, 3), 0) << "removed twice";
    EXPECT_EQ(RemovePad(pads, 42), 0) << "never connected";
    // The next pad takes the free place.
    EXPECT_EQ(AddPad(pads, 12), 2);
    EXPECT_EQ(AddPad(pads, 13), 4);
    EXPECT_EQ(PadNumberOf(pads, -1), 0) << "the mark of a free place is no controller";
}

TEST(PadNumbers, BeyondTheLastNumberAPadIsLeftOut) {
    tpads pads;
    for (int i = 0; i < MaxPads; ++i) ASSERT_EQ(AddPad(pads, 100 + i), i + 1);
    EXPECT_EQ(AddPad(pads, 999), 0);
    EXPECT_EQ(PadNumberOf(pads, 999), 0);
    EXPECT_EQ(RemovePad(pads, 100 + 4), 5);
    EXPECT_EQ(AddPad(pads, 999), 5);
}

TEST(PadNumbers, ARemovedPadForgetsItsStickAndTriggers) {
    tpads pads;
    const int n = AddPad(pads, 1);
    pads[n].stickY = 1;
    pads[n].rightTrigger = true;
    RemovePad(pads, 1);
    ASSERT_EQ(AddPad(pads, 2), n);
    // The new pad's first push down is a press of its own.
    EXPECT_EQ(PadAxisKey(PadUse::Menus, n, pads[n], SDL_CONTROLLER_AXIS_LEFTY, 30000, slotKeys), VK_DOWN);
    EXPECT_EQ(PadAxisKey(PadUse::Players, n, pads[n], SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000, slotKeys), 112);
}

TEST(PadNumbers, ConnectedAsTheScreensAskIt) {
    Pads = tpads{};
    EXPECT_FALSE(PadConnected(1));
    AddPad(Pads, 4);
    EXPECT_TRUE(PadConnected(1));
    EXPECT_FALSE(PadConnected(2));
    EXPECT_FALSE(PadConnected(0));
    EXPECT_FALSE(PadConnected(MaxPads + 1));
    Pads = tpads{};
}
