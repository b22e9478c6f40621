// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <SDL_gamecontroller.h>

#include <string>
#include <vector>

#include "content/controls.h"
#include "content/roster.h"
#include "content/settings.h"
#include "platform/cp1250.h"
#include "platform/gamepad.h"
#include "platform/keys.h"

namespace {
// Checks which keys a slot may take, where a press then goes, and how keys are named. The choices
// live in the global Settings, so the fixture puts in fresh ones before and after each test.
// BindSlotKey and ResetSlotKey change a choice or refuse it; KeyInput and BoundInput then answer
// by the current choices.
class Binding : public ::testing::Test {
protected:
    void SetUp() override { Settings = tsettings{}; }
    void TearDown() override { Settings = tsettings{}; }
};

// One binding after another, each with what it must give and the keys all
// ten slots hold afterwards where it matters.
TEST_F(Binding, RulesTable) {
    // A pad number and a button make one code, so pad buttons go through the same binding calls as
    // keys.
    const uint32_t padTwoX = PadKeyCode(2, SDL_CONTROLLER_BUTTON_X);
    // The steps share one state and their order matters. Slot 7 takes M, so slot 8 is refused it.
    // Later slot 9 moves to B, slot 3 takes the left button that this frees, and slot 9 cannot
    // have its own key back until slot 3 returns to Ctrl.
    struct Step {
        const char* what;
        int slot;
        uint32_t key;  // 0: back to the slot's own key
        tbinding outcome;
        // The slot that already has the key when the outcome is taken, otherwise 0.
        int holder;
    } steps[] = {
        {"a free letter", 7, 'M', tbinding::bound, 0},
        {"a letter another slot took", 8, 'M', tbinding::taken, 7},
        {"another slot's default key", 8, 'Q', tbinding::taken, 2},
        {"Esc", 1, VK_ESCAPE, tbinding::reserved, 0},
        {"F11", 1, VK_F11, tbinding::reserved, 0},
        {"Enter starts the line-up", 1, VK_RETURN, tbinding::reserved, 0},
        {"the arrows that choose the slot", 1, VK_LEFT, tbinding::reserved, 0},
        {"the set-up's letters", 1, 'K', tbinding::reserved, 0},
        {"the pause key", 1, VK_PAUSE, tbinding::reserved, 0},
        {"P holds a match", 1, 'P', tbinding::reserved, 0},
        {"a pad's fire button", 8, padTwoX, tbinding::bound, 0},
        {"the same button for another slot", 3, padTwoX, tbinding::taken, 8},
        {"a pad's Start", 3, PadKeyCode(1, SDL_CONTROLLER_BUTTON_START), tbinding::reserved, 0},
        {"a mouse button while slot 9 holds it", 3, VK_MOUSE_LEFT, tbinding::taken, 9},
        {"slot 9 takes a letter", 9, 'B', tbinding::bound, 0},
        {"now the left button is free", 3, VK_MOUSE_LEFT, tbinding::bound, 0},
        {"slot 9's own key back while slot 3 holds it", 9, 0, tbinding::taken, 3},
        {"slot 3 back to Ctrl", 3, 0, tbinding::bound, 0},
        {"then slot 9 back to its button", 9, 0, tbinding::bound, 0},
        {"a slot keeps its own key again", 7, VK_NUMPAD0, tbinding::bound, 0},
    };
    for (const Step& s : steps) {
        const tbindresult r = s.key == 0 ? ResetSlotKey(s.slot) : BindSlotKey(s.slot, s.key);
        EXPECT_EQ(r.outcome, s.outcome) << s.what;
        EXPECT_EQ(r.holder, s.holder) << s.what;
        // Whatever the outcome, the keys of all slots must still differ, so each step is followed
        // by a full comparison.
        std::vector<uint32_t> keys;
        for (int i = 1; i <= SlotCount; ++i) {
            for (uint32_t k : keys) EXPECT_NE(k, SlotKey(i)) << s.what << ": two slots share a key";
            keys.push_back(SlotKey(i));
        }
    }
    // What the whole run leaves behind: slot 8 still has its pad button although slot 3 asked for
    // it, and slots 3 and 9 are back on their own keys.
    EXPECT_EQ(SlotKey(8), padTwoX);
    EXPECT_EQ(SlotKey(9), VK_MOUSE_LEFT);
    EXPECT_EQ(SlotKey(3), VK_CONTROL);
    // Slot 7 chose its own default in the last step, and that is stored as 0, the same as never
    // having chosen.
    EXPECT_EQ(Settings.keys[7], 0u) << "a slot's own default is kept as no choice at all";
}

TEST_F(Binding, PressesReachTheSlotThatTookTheKey) {
    ASSERT_EQ(BindSlotKey(7, 'M').outcome, tbinding::bound);
    ASSERT_EQ(BindSlotKey(1, PadKeyCode(3, SDL_CONTROLLER_BUTTON_A)).outcome, tbinding::bound);
    // Q is still slot 2's default, so this is refused; a default counts as held even though nobody
    // chose it.
    ASSERT_EQ(BindSlotKey(9, 'Q').outcome, tbinding::taken);
    EXPECT_EQ(KeyInput('M').slot, 7);
    EXPECT_EQ(KeyInput('M').key, uint32_t('M'));
    // Slot 7 moved to M, and its former key does not fall to another slot: slot 0 means no slot.
    EXPECT_EQ(KeyInput(VK_NUMPAD0).slot, 0) << "slot 7's old key is nobody's now";
    EXPECT_EQ(KeyInput(VK_DOWN).slot, 6);
    // One key can carry both a slot and a command: Down plays for slot 6 and still moves in the
    // menus.
    EXPECT_EQ(KeyInput(VK_DOWN).command, tcommand::Down) << "the commands stay";

    tinput in;
    const bool pressed =
        PadButtonInput(PadUse::Players, 3, SDL_CONTROLLER_BUTTON_A, SlotCount, &in);
    ASSERT_TRUE(pressed);
    EXPECT_EQ(BoundInput(in).slot, 1) << "pad 3's A was taken by slot 1";
    ASSERT_TRUE(PadButtonInput(PadUse::Players, 3, SDL_CONTROLLER_BUTTON_B, SlotCount, &in));
    // Taking A takes that one button and not the whole pad, so B still plays for slot 3.
    EXPECT_EQ(BoundInput(in).slot, 3) << "pad 3's other buttons stay slot 3's";
    ASSERT_TRUE(PadButtonInput(PadUse::Players, 3, SDL_CONTROLLER_BUTTON_START, SlotCount, &in));
    EXPECT_EQ(BoundInput(in).command, tcommand::Confirm);
    // Start is a command and belongs to no slot, which is why it is reserved in the table above.
    EXPECT_EQ(BoundInput(in).slot, 0);
}

TEST_F(Binding, KeysNameThemselvesAndReadBackFromTheirTokens) {
    struct Case {
        uint32_t key;
        const char* token;
        const char* first;
        const char* second;
    } cases[] = {
        {VK_F1, "F1", "Klávesa", "F1"},
        {'Q', "Q", "Klávesa", "Q"},
        {VK_CONTROL, "Ctrl", "Klávesa", "Ctrl"},
        {VK_SPACE, "Space", "Klávesa", "Mezerník"},
        {VK_DOWN, "Down", "Šipka", "Dolů"},
        {VK_NUMPAD0, "Num0", "Numerický", "Insert"},
        {VK_ADD, "NumPlus", "Numerické", "Plus"},
        {VK_MOUSE_LEFT, "MouseLeft", "Čudlík myši", "Levý"},
        {VK_MOUSE_RIGHT, "MouseRight", "Čudlík myši", "Pravý"},
        {VK_F1 + 11, "F12", "Klávesa", "F12"},
        {VK_NUMPAD0 + 5, "Num5", "Numerická", "5"},
        {VK_UP, "Up", "Šipka", "Nahoru"},
        {188, "Comma", "Klávesa", ","},
        {PadKeyCode(2, SDL_CONTROLLER_BUTTON_A), "Pad2.A", "Ovladač 2", "Tlačítko A"},
        {PadKeyCode(4, PadTriggerRight), "Pad4.RT", "Ovladač 4", "Tlačítko RT"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyToken(c.key), c.token);
        // The token must lead back to the same code, so a key written down as text can be read
        // again.
        EXPECT_EQ(KeyOfToken(c.token), c.key) << c.token;
        EXPECT_EQ(KeyLines(c.key)[0], c.first) << c.token;
        EXPECT_EQ(KeyLines(c.key)[1], c.second) << c.token;
    }
    // For a slot's default key the general wording and the fixed KeyNames must agree, or the same
    // key would be called two things.
    for (int slot = 1; slot <= SlotCount; ++slot)
        EXPECT_EQ(KeyLines(PlayerKeys[slot]), KeyNames[slot]) << "slot " << slot << "'s own key keeps its words";
    // Numbers out of range, missing parts and unknown names give 0, which is no key. Case counts:
    // Q is a key above, q is not.
    for (const char* nonsense : {"", "F0", "F25", "Num10", "Pad0.A", "Pad17.A", "Pad2", "Pad2.Nose", "Key0", "q", "AB"})
        EXPECT_EQ(KeyOfToken(nonsense), 0u) << nonsense;
}
}  // namespace
