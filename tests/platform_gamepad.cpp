// SPDX-License-Identifier: GPL-3.0-or-later
// Game controllers to the game's input records, and the numbering of pads as
// they come and go; all without a pad.
#include <gtest/gtest.h>

#include <SDL_gamecontroller.h>

#include <string>
#include <vector>

#include "platform/gamepad.h"
#include "platform/keys.h"

namespace {
// Feeds button and axis events to PadButtonInput and PadAxisInput and has Said turn the resulting
// records into short texts, so that expected and actual presses compare as strings. A button is
// judged from one event alone, while an axis needs a tpad that remembers its state from call to
// call. The later tests cover the numbers AddPad and RemovePad deal with, which start at 1 and use
// 0 for no pad, and check that a reused number starts with fresh axis state. PadConnected answers
// from the shared list Pads, so the test for it empties that list before and after.
constexpr int SlotCount = 10;
constexpr auto Players = PadUse::Players, Menus = PadUse::Menus;

// A record in a few words, so a table can say what it expects: "-" for no
// press, "slot n" for a player's key, else the command's name; each with
// the pad it came from when that is not the pad pressed.
std::string Said(bool pressed, const tinput& in, int pad) {
    // The record is not looked at when nothing was pressed, so a table row with "-" says nothing
    // about what the call left in it.
    if (!pressed) return "-";
    // Indexed by the number of the tcommand value, so the order here must follow the enum; a
    // command added in the middle of it would shift the names after it.
    static const char* names[] = {"none", "Up", "Down", "Left", "Right", "Confirm", "Select",
                                  "Back", "Home", "End", "Erase", "Delete", "Rename", "ChangeSide"};
    // A slot other than 0 wins over the command, so a record carrying both needs the next line to
    // show it.
    std::string s = in.slot ? "slot " + std::to_string(in.slot) : names[int(in.command)];
    // A player's key must carry no command; if it did, the text would become "slot 1 + command"
    // and fail against "slot 1".
    if (in.slot && in.command != tcommand::None) s += " + command";
    // Source, device and typed character are checked in every row this way: a wrong one lengthens
    // the text, and no table expects the longer form.
    if (in.source != tsource::Pad || in.device != pad || in.typed) s += " (not from the pad)";
    return s;
}
}  // namespace

TEST(PadButtons, Table) {
    struct tcase {
        const char* name;
        PadUse use;
        // The number a pad has among the connected ones, counted from 1; 0 stands for a controller
        // that got no number.
        int pad;
        int button;
        const char* press;
    } cases[] = {
        {"south is pad 1's key", Players, 1, SDL_CONTROLLER_BUTTON_A, "slot 1"},
        {"east too", Players, 1, SDL_CONTROLLER_BUTTON_B, "slot 1"},
        {"west too", Players, 1, SDL_CONTROLLER_BUTTON_X, "slot 1"},
        {"north too", Players, 1, SDL_CONTROLLER_BUTTON_Y, "slot 1"},
        {"left shoulder too", Players, 1, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, "slot 1"},
        {"right shoulder too", Players, 1, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, "slot 1"},
        {"pad 2 is slot 2", Players, 2, SDL_CONTROLLER_BUTTON_A, "slot 2"},
        {"pad 6 is slot 6, whose key is the down arrow", Players, 6, SDL_CONTROLLER_BUTTON_X, "slot 6"},
        {"pad 9 is slot 9, the left mouse button", Players, 9, SDL_CONTROLLER_BUTTON_A, "slot 9"},
        {"pad 10 is slot 10, the right mouse button", Players, 10, SDL_CONTROLLER_BUTTON_Y, "slot 10"},
        {"an eleventh pad has no slot", Players, 11, SDL_CONTROLLER_BUTTON_A, "-"},
        {"a controller without a number", Players, 0, SDL_CONTROLLER_BUTTON_A, "-"},
        // The d-pad must not press the arrows here: down is slot 6's key.
        {"d-pad down among players", Players, 1, SDL_CONTROLLER_BUTTON_DPAD_DOWN, "-"},
        {"d-pad left among players", Players, 1, SDL_CONTROLLER_BUTTON_DPAD_LEFT, "-"},
        {"Start starts the line-up", Players, 3, SDL_CONTROLLER_BUTTON_START, "Confirm"},
        {"Back goes back", Players, 3, SDL_CONTROLLER_BUTTON_BACK, "Back"},
        {"Guide is nothing", Players, 1, SDL_CONTROLLER_BUTTON_GUIDE, "-"},
        {"stick click is nothing", Players, 1, SDL_CONTROLLER_BUTTON_LEFTSTICK, "-"},
        {"paddle is nothing", Players, 1, SDL_CONTROLLER_BUTTON_PADDLE1, "-"},
        {"menus: south confirms", Menus, 1, SDL_CONTROLLER_BUTTON_A, "Confirm"},
        {"menus: east goes back", Menus, 1, SDL_CONTROLLER_BUTTON_B, "Back"},
        {"menus: Back goes back", Menus, 1, SDL_CONTROLLER_BUTTON_BACK, "Back"},
        {"menus: Start confirms", Menus, 1, SDL_CONTROLLER_BUTTON_START, "Confirm"},
        {"menus: any pad, even the eleventh", Menus, 11, SDL_CONTROLLER_BUTTON_A, "Confirm"},
        {"menus: west is nothing", Menus, 1, SDL_CONTROLLER_BUTTON_X, "-"},
        {"menus: north is nothing", Menus, 1, SDL_CONTROLLER_BUTTON_Y, "-"},
        {"menus: a shoulder is nothing", Menus, 1, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, "-"},
        {"menus: d-pad up", Menus, 1, SDL_CONTROLLER_BUTTON_DPAD_UP, "Up"},
        {"menus: d-pad down", Menus, 1, SDL_CONTROLLER_BUTTON_DPAD_DOWN, "Down"},
        {"menus: d-pad left", Menus, 1, SDL_CONTROLLER_BUTTON_DPAD_LEFT, "Left"},
        {"menus: d-pad right", Menus, 1, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "Right"},
        {"a button number SDL may add later", Menus, 1, 99, "-"},
        {"a controller without a number in menus", Menus, 0, SDL_CONTROLLER_BUTTON_A, "-"},
    };
    for (const auto& c : cases) {
        // A fresh record for each row, so a field set by one button cannot pass for the result of
        // the next.
        tinput in;
        const bool pressed = PadButtonInput(c.use, c.pad, c.button, SlotCount, &in);
        EXPECT_EQ(Said(pressed, in, c.pad), c.press) << c.name;
    }
}

// Sticks and triggers send a stream of positions; a press is the moment a
// direction is taken, so each case is a run of positions and the presses it gave.
TEST(PadAxes, RunsOfPositionsGiveOnePressPerDirectionTaken) {
    struct tmove {
        // The use is given per move rather than per case, so that a run can switch from a match to
        // a menu while the stick is held.
        PadUse use;
        int axis;
        int value;
    };
    // SDL reports stick axes from -32768 to 32767 with down and right positive, and triggers from
    // 0 to 32767, so a trigger at rest reads 0.
    constexpr int X = SDL_CONTROLLER_AXIS_LEFTX, Y = SDL_CONTROLLER_AXIS_LEFTY, RX = SDL_CONTROLLER_AXIS_RIGHTX,
                  LT = SDL_CONTROLLER_AXIS_TRIGGERLEFT, RT = SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    struct tcase {
        const char* name;
        int pad;
        std::vector<tmove> moves;
        // The two thresholds show in the runs: falling from 17000 to 9000 does not free the stick
        // for a second press at 16500, but falling from 20000 to 8000 does.
        std::vector<std::string> presses;
    } cases[] = {
        {"stick down and held", 1, {{Menus, Y, 9000}, {Menus, Y, 20000}, {Menus, Y, 32767}, {Menus, Y, 25000}}, {"Down"}},
        {"stick up, left, right", 1, {{Menus, Y, -32768}, {Menus, Y, 0}, {Menus, X, -20000}, {Menus, X, 0}, {Menus, X, 20000}},
         {"Up", "Left", "Right"}},
        {"a shaky thumb near the edge stays one press", 1,
         {{Menus, Y, 17000}, {Menus, Y, 15000}, {Menus, Y, 17000}, {Menus, Y, 9000}, {Menus, Y, 16500}}, {"Down"}},
        {"let go, then pushed again", 1, {{Menus, X, 20000}, {Menus, X, 8000}, {Menus, X, 20000}}, {"Right", "Right"}},
        {"flicked straight across", 1, {{Menus, X, 20000}, {Menus, X, -20000}}, {"Right", "Left"}},
        {"the right stick does not choose", 1, {{Menus, RX, 30000}}, {}},
        {"the stick is no player key", 1, {{Players, X, 30000}, {Players, Y, -30000}}, {}},
        // Held over on the match, the stick presses nothing when the menu comes back.
        {"a stick held over across a screen change", 1, {{Players, Y, 30000}, {Menus, Y, 31000}, {Menus, Y, 0}, {Menus, Y, 30000}},
         {"Down"}},
        {"a trigger is pad 2's key", 2, {{Players, LT, 5000}, {Players, LT, 20000}, {Players, LT, 32767}}, {"slot 2"}},
        {"a trigger half let go and pulled again", 2,
         {{Players, RT, 20000}, {Players, RT, 10000}, {Players, RT, 30000}, {Players, RT, 0}, {Players, RT, 30000}},
         {"slot 2", "slot 2"}},
        {"both triggers", 4, {{Players, LT, 30000}, {Players, RT, 30000}}, {"slot 4", "slot 4"}},
        {"triggers do nothing in menus", 1, {{Menus, LT, 30000}, {Menus, LT, 0}}, {}},
        {"a trigger of an eleventh pad", 11, {{Players, RT, 30000}}, {}},
    };
    for (const auto& c : cases) {
        // One tpad lives through the whole run, since a press is told from a held stick by what
        // the earlier moves left in it; a new one for each case keeps the runs apart.
        tpad pad;
        // Differs from the pad number in each case, so a record that carried the controller's id
        // as its device would be caught by Said.
        pad.id = 5;
        std::vector<std::string> presses;
        for (const auto& m : c.moves) {
            tinput in;
            // Called for moves that give no press too, because they still change the state: 30000
            // among players presses nothing, yet it makes 31000 in the menu count as held.
            if (PadAxisInput(m.use, c.pad, pad, m.axis, m.value, SlotCount, &in))
                presses.push_back(Said(true, in, c.pad));
        }
        // Comparing whole lists catches a missing press, an extra one and a wrong order alike.
        EXPECT_EQ(presses, c.presses) << c.name;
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
    // The number is looked up by the controller's id, and an id that has been removed reads 0 like
    // one never added.
    EXPECT_EQ(PadNumberOf(pads, 3), 0);
    EXPECT_EQ(PadNumberOf(pads, 9), 3);
    EXPECT_EQ(RemovePad(pads, 3), 0) << "removed twice";
    EXPECT_EQ(RemovePad(pads, 42), 0) << "never connected";
    // The next pad takes the free place.
    EXPECT_EQ(AddPad(pads, 12), 2);
    // Id 12 filled the gap at 2, so 1 to 3 are taken again and the next number is 4.
    EXPECT_EQ(AddPad(pads, 13), 4);
    EXPECT_EQ(PadNumberOf(pads, -1), 0) << "the mark of a free place is no controller";
}

TEST(PadNumbers, BeyondTheLastNumberAPadIsLeftOut) {
    tpads pads;
    // Ids start at 100 to keep them apart from the numbers: id 100 gets 1, id 101 gets 2. A
    // failure here ends the test, as the rest needs a full list.
    for (int i = 0; i < MaxPads; ++i) ASSERT_EQ(AddPad(pads, 100 + i), i + 1);
    EXPECT_EQ(AddPad(pads, 999), 0);
    EXPECT_EQ(PadNumberOf(pads, 999), 0);
    // Id 104 was the fifth one added, so it gives back 5, and the pad turned away before gets that
    // number when it is added again.
    EXPECT_EQ(RemovePad(pads, 100 + 4), 5);
    EXPECT_EQ(AddPad(pads, 999), 5);
}

TEST(PadNumbers, ARemovedPadForgetsItsStickAndTriggers) {
    tpads pads;
    // The list is empty, so n is 1; that is why the trigger below is expected to give "slot 1".
    // The number is also the index into the list.
    const int n = AddPad(pads, 1);
    pads[n].stickY = 1;
    pads[n].rightTrigger = true;
    RemovePad(pads, 1);
    // The same number must come back, or the checks below would look at a place that never held
    // the old state.
    ASSERT_EQ(AddPad(pads, 2), n);
    // The new pad's first push down is a press of its own.
    tinput in;
    bool pressed = PadAxisInput(PadUse::Menus, n, pads[n], SDL_CONTROLLER_AXIS_LEFTY, 30000, SlotCount, &in);
    EXPECT_EQ(Said(pressed, in, n), "Down");
    // The record still holds Down from the call before, so this also shows that a trigger press
    // clears the command; otherwise Said would add " + command".
    pressed = PadAxisInput(PadUse::Players, n, pads[n], SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000, SlotCount, &in);
    EXPECT_EQ(Said(pressed, in, n), "slot 1");
}

TEST(PadNumbers, ConnectedAsTheScreensAskIt) {
    // Pads outlives a single test, so pads left in it by other code would make the first check
    // fail.
    Pads = tpads{};
    EXPECT_FALSE(PadConnected(1));
    AddPad(Pads, 4);
    EXPECT_TRUE(PadConnected(1));
    EXPECT_FALSE(PadConnected(2));
    EXPECT_FALSE(PadConnected(0));
    // Numbers just outside 1 to MaxPads must answer false rather than reach past the list.
    EXPECT_FALSE(PadConnected(MaxPads + 1));
    Pads = tpads{};
}
