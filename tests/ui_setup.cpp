// SPDX-License-Identifier: GPL-3.0-or-later
// The player set-up screen and the name box: switching slots, the line-up
// messages, sides, and editing names within their limits.
#include <gtest/gtest.h>

#include <string>

#include "content/controls.h"
#include "content/roster.h"
#include "content/screens.h"
#include "content/settings.h"
#include "platform/cp1250.h"
#include "platform/keys.h"
#include "ui/setup.h"
#include "world/match.h"

namespace {

// Feeds key codes and characters to the handlers of the player set-up and the name box, then reads
// the globals they change: the selected slot, the roster, the current screen and MenuResult.
// MenuResult stays 0 while the set-up goes on, becomes 1 to start and -1 to leave. The name box
// serves both a slot's name and the solo name, told apart by NameSlot, where 0 means solo; that
// also decides which screen follows. The last test covers key mode, where the same keys mean
// something else until Enter or Esc ends it.
constexpr uint16_t kSlotKey[11] = {0, 112, 81, 17, 32, 78, 40, 96, 107, 0xFFFE, 0xFFFF};

// Leaves the name box by changing the screen alone, with no Enter or Esc, so neither key's
// handling runs.
void ClearScreens() { Screen = ScrLoading; }

// The handlers keep their state in globals, so each test starts with a fresh roster, nobody
// selected, and a mode that needs two players but no two sides.
struct SetupFixture : ::testing::Test {
    void SetUp() override {
        InitRoster();
        SoloName = W("Hráč");
        SetupSlot = 0;
        GameMode = 7;
        Screen = ScrPlayerSetup;
        MenuResult = 0;
    }
    // Switches slots on without the key handler, so SetupSlot does not move as it would with a
    // real key press.
    static void Activate(std::initializer_list<int> slots, int side = 1) {
        for (int s : slots) {
            PlayerDefs[s].active = true;
            PlayerDefs[s].side = uint8_t(side);
        }
    }
    // The cast matters for Czech letters: where char is signed they are negative, and would widen
    // to a wrong code without it.
    static void Type(const std::string& cp1250) {
        for (char c : cp1250) NameEntryChar(uint8_t(c));
    }
};

TEST_F(SetupFixture, OwnKeySwitchesTheSlotOnAndOff) {
    PlayerSetupKey(KeyInput(VK_SPACE));  // slot 4
    EXPECT_TRUE(PlayerDefs[4].active);
    EXPECT_EQ(SetupSlot, 4);
    EXPECT_EQ(MenuResult, 0);
    // The same key on the selected slot switches it off and clears the selection, whereas on
    // another slot it selects.
    PlayerSetupKey(KeyInput(VK_SPACE));
    EXPECT_FALSE(PlayerDefs[4].active);
    EXPECT_EQ(SetupSlot, 0);
}

TEST_F(SetupFixture, AnotherSlotsKeySelectsItAndLeavesTheFirstOn) {
    // kSlotKey is indexed by slot number; entry 0 is a filler, as slots start at 1.
    PlayerSetupKey(KeyInput(kSlotKey[2]));
    PlayerSetupKey(KeyInput(kSlotKey[7]));
    EXPECT_EQ(SetupSlot, 7);
    EXPECT_TRUE(PlayerDefs[2].active);
    EXPECT_TRUE(PlayerDefs[7].active);
    // The mouse buttons are the keys of slots 9 and 10, and the down arrow is slot 6's.
    PlayerSetupKey(KeyInput(0xFFFE));
    EXPECT_EQ(SetupSlot, 9);
    PlayerSetupKey(KeyInput(0xFFFF));
    EXPECT_EQ(SetupSlot, 10);
    PlayerSetupKey(KeyInput(VK_DOWN));
    EXPECT_EQ(SetupSlot, 6);
    EXPECT_TRUE(PlayerDefs[6].active);
}

// Codes 37 and 39 are left and right. The walk goes to the nearest active slot in that direction
// and stays put at the ends, without wrapping. It may start from a slot that is off: from 7, left
// gives 5 and right gives 9.
TEST_F(SetupFixture, ArrowsWalkOverActiveSlotsOnly) {
    Activate({2, 5, 9});
    const struct { int from; uint16_t key; int to; } cases[] = {
        {0, 39, 2}, {0, 37, 0}, {2, 39, 5}, {5, 39, 9}, {9, 39, 9},
        {9, 37, 5}, {5, 37, 2}, {2, 37, 2}, {7, 37, 5}, {7, 39, 9},
    };
    for (const auto& c : cases) {
        SetupSlot = c.from;
        PlayerSetupKey(KeyInput(c.key));
        EXPECT_EQ(SetupSlot, c.to) << "from " << c.from << " key " << c.key;
        EXPECT_EQ(MenuResult, 0);
    }
}

TEST_F(SetupFixture, EnterFirstDeselectsThenStarts) {
    Activate({1, 3});
    SetupSlot = 3;
    // While a slot is selected, Enter only drops the selection; the match starts on the next one.
    PlayerSetupKey(KeyInput(VK_RETURN));
    EXPECT_EQ(SetupSlot, 0);
    EXPECT_EQ(MenuResult, 0);
    PlayerSetupKey(KeyInput(VK_RETURN));
    EXPECT_EQ(MenuResult, 1);
    PlayerSetupKey(KeyInput(VK_ESCAPE));
    EXPECT_EQ(MenuResult, -1);
}

TEST_F(SetupFixture, LineUpMessages) {
    const std::string tooFew = std::string("(Abyste mohli začít, musíte aktivovat aspoň dva hráče...)");
    const std::string allCrooks = std::string("(Abyste mohli začít, musíte se rozdělit na dva týmy. Klávesou P hráč změní "
                                    "stranu. Zatím jste všichni zloduši...)");
    const std::string allPolice = std::string("(Abyste mohli začít, musíte se rozdělit na dva týmy. Klávesou P hráč změní "
                                    "stranu. Zatím jste všichni policisti...)");
    // Too few players is reported before one-sided teams: a lone crook in mode 6 gets the first
    // message, three get the second. Mode 7 takes two players of the same side, and mode 11 three.
    const struct {
        int mode;
        int police, crooks;
        std::string message;
    } cases[] = {
        {7, 0, 0, tooFew}, {7, 1, 0, tooFew}, {6, 0, 1, tooFew}, {6, 0, 3, allCrooks},
        {6, 2, 0, allPolice}, {6, 1, 1, ""}, {7, 0, 2, ""}, {11, 3, 0, ""}, {9, 2, 0, ""},
    };
    for (const auto& c : cases) {
        // Clears the players of the previous row, who would otherwise be counted in this one.
        InitRoster();
        GameMode = c.mode;
        for (int i = 1; i <= c.police; ++i) Activate({i}, 1);
        // Crooks fill slots from 9 downwards and police from 1 upwards, so the two groups of a row
        // do not overlap.
        for (int i = 1; i <= c.crooks; ++i) Activate({10 - i}, 2);
        EXPECT_EQ(SetupProblem(), c.message) << "mode " << c.mode << " " << c.police << "/" << c.crooks;
        // With a slot selected, Enter would only deselect and the row would prove nothing.
        SetupSlot = 0;
        PlayerSetupKey(KeyInput(VK_RETURN));
        // MenuResult is not set back between rows. The rows with a message stand first, so a 1
        // left by an earlier start cannot show up in theirs.
        EXPECT_EQ(MenuResult, c.message.empty() ? 1 : 0) << "mode " << c.mode;
    }
}

TEST_F(SetupFixture, SidesChangeOnlyInVersusModes) {
    GameMode = 6;
    // All three are crooks, so Enter is refused until P moves slot 2 to side 1.
    Activate({1, 2, 4}, 2);
    PlayerSetupKey(KeyInput(VK_RETURN));
    EXPECT_EQ(MenuResult, 0);
    SetupSlot = 2;
    PlayerSetupKey(KeyInput('P'));
    EXPECT_EQ(PlayerDefs[2].side, 1);
    EXPECT_TRUE(SetupProblem().empty());
    PlayerSetupKey(KeyInput(VK_RETURN));  // deselects
    PlayerSetupKey(KeyInput(VK_RETURN));
    EXPECT_EQ(MenuResult, 1);

    for (int mode : {1, 5, 11, 12, 13}) {
        GameMode = mode;
        // Slot 4 is still on side 2 from the start of the test; P must leave it there in these
        // modes.
        SetupSlot = 4;
        PlayerSetupKey(KeyInput('P'));
        EXPECT_EQ(PlayerDefs[4].side, 2) << "mode " << mode;
    }
    GameMode = 10;
    SetupSlot = 0;
    PlayerSetupKey(KeyInput('P'));  // nobody selected
    // Slot 1 was put on side 2 above, so a P that fell through to the first slot would show here.
    EXPECT_EQ(PlayerDefs[1].side, 2);
}

TEST_F(SetupFixture, JOpensTheNameBoxAndSkipsItsOwnLetter) {
    PlayerSetupKey(KeyInput(kSlotKey[3]));
    PlayerSetupKey(KeyInput('J'));
    EXPECT_EQ(Screen, ScrNameEntry);
    EXPECT_EQ(NameSlot, 3);
    EXPECT_EQ(NameText, "") << "default names are not offered for editing";
    EXPECT_EQ(NamePrompt, std::string("Zadej jméno:"));
    EXPECT_EQ(NameColour, PlayerColours[3]);
    // The key press that opens the box is followed by its own character. The leading j plays that
    // part and is dropped; the rest is kept.
    Type("jPetr");
    EXPECT_EQ(NameText, "Petr");
    NameEntryKey(KeyInput(VK_RETURN));
    EXPECT_EQ(PlayerDefs[3].name, "Petr");
    EXPECT_EQ(Screen, ScrPlayerSetup);

    // The name is now the player's own, so it is offered for editing with the cursor behind its
    // last letter.
    PlayerSetupKey(KeyInput('J'));
    EXPECT_EQ(NameText, "Petr");
    EXPECT_EQ(NameCursor, 4);
}

TEST_F(SetupFixture, JWithoutASelectedSlotDoesNothing) {
    PlayerSetupKey(KeyInput('J'));
    EXPECT_EQ(Screen, ScrPlayerSetup);
}

TEST_F(SetupFixture, EscClosesTheSlotBoxWithoutStoring) {
    PlayerDefs[5].name = "Jana";
    PlayerSetupKey(KeyInput(kSlotKey[5]));
    PlayerSetupKey(KeyInput('J'));
    // The j is skipped and the X goes into the box text, so there is a change for Esc to throw
    // away.
    Type("jX");
    NameEntryKey(KeyInput(VK_ESCAPE));
    EXPECT_EQ(PlayerDefs[5].name, "Jana");
    EXPECT_EQ(Screen, ScrPlayerSetup);
}

// Opens the box in a chosen state without its usual entry. NameSlot 0 makes it the solo name's
// box, and NameSkipChar is cleared so that the first character typed counts.
struct NameBox : SetupFixture {
    void Open(const std::string& text, int cursor) {
        Screen = ScrNameEntry;
        NameSlot = 0;
        NameSkipChar = false;
        NameText = text;
        NameCursor = cursor;
    }
};

// The cursor is the number of characters before it, from 0 to the length. At 2 in "abcd",
// Backspace (8) takes the b and moves to 1, while Delete (46) takes the c and stays at 2. Keys 36
// and 35 jump to the start and the end. Key 65, a letter, changes nothing, because text comes in
// through NameEntryChar.
TEST_F(NameBox, EditingKeys) {
    const struct {
        std::string text;
        int cursor;
        uint16_t key;
        std::string after;
        int cursorAfter;
    } cases[] = {
        {"abcd", 2, 8, "acd", 1},   {"abcd", 0, 8, "abcd", 0},  {"abcd", 2, 46, "abd", 2},
        {"abcd", 4, 46, "abcd", 4}, {"abcd", 2, 37, "abcd", 1}, {"abcd", 0, 37, "abcd", 0},
        {"abcd", 2, 39, "abcd", 3}, {"abcd", 4, 39, "abcd", 4}, {"abcd", 2, 36, "abcd", 0},
        {"abcd", 1, 35, "abcd", 4}, {"abcd", 2, 65, "abcd", 2},
    };
    for (const auto& c : cases) {
        Open(c.text, c.cursor);
        NameEntryKey(KeyInput(c.key));
        EXPECT_EQ(NameText, c.after) << c.text << " @" << c.cursor << " key " << c.key;
        EXPECT_EQ(NameCursor, c.cursorAfter) << c.text << " @" << c.cursor << " key " << c.key;
        EXPECT_EQ(Screen, ScrNameEntry);
    }
}

TEST_F(NameBox, TypedCharactersGoInAtTheCursorWithinLimits) {
    Open("ad", 1);
    Type("bc");
    EXPECT_EQ(NameText, "abcd");
    EXPECT_EQ(NameCursor, 3);
    Type("+");
    EXPECT_EQ(NameText, "abcd") << "'+' joins team names in the high scores";
    // Tab and Enter may also arrive as characters; neither may end up in the name.
    NameEntryChar(9);
    NameEntryChar(13);
    EXPECT_EQ(NameText, "abcd");
    // Czech letters are single bytes; the fifteenth is accepted, the sixteenth refused.
    Open("", 0);
    const std::string fifteen = W("ŽluťoučkýKůňÚpě");
    // Guards the limit test itself: if the conversion gave more or fewer bytes, the next checks
    // would not be at the edge.
    ASSERT_EQ(fifteen.size(), 15u);
    Type(fifteen);
    EXPECT_EQ(NameText, fifteen);
    Type("x");
    EXPECT_EQ(NameText, fifteen);
    EXPECT_EQ(NameCursor, 15);
}

TEST_F(NameBox, EnterStoresTheTrimmedNameAndBlankKeepsTheBoxOpen) {
    // Spaces alone trim to nothing, so Enter neither stores the name nor closes the box.
    Open("   ", 3);
    NameEntryKey(KeyInput(VK_RETURN));
    EXPECT_EQ(Screen, ScrNameEntry);
    EXPECT_EQ(SoloName, W("Hráč"));
    // Spaces at both ends go, the one inside the name stays.
    Open("  Eva K ", 2);
    NameEntryKey(KeyInput(VK_RETURN));
    EXPECT_EQ(SoloName, "Eva K");
    EXPECT_EQ(Screen, ScrRoomChoice);
}

TEST_F(NameBox, SoloBoxPromptsAndEsc) {
    // This is the default solo name, so the box opens empty with the first prompt. A name of the
    // player's own is offered for editing under the second prompt, as tried below.
    SoloName = W("Hráč");
    BeginSoloNameEntry();
    EXPECT_EQ(Screen, ScrNameEntry);
    EXPECT_EQ(NameText, "");
    EXPECT_EQ(NamePrompt, std::string("Zadej své jméno"));
    EXPECT_EQ(NameSlot, 0);
    // The key that left the mode description is typed into the box.
    Type("k");
    EXPECT_EQ(NameText, "k");

    SoloName = "Karel";
    ClearScreens();
    BeginSoloNameEntry();
    EXPECT_EQ(NameText, "Karel");
    EXPECT_EQ(NameCursor, 5);
    EXPECT_EQ(NamePrompt, std::string("Změň nebo ENTERem potvrď své jméno"));
    Type("X");
    // Esc drops the X but goes on to the room choice, the same screen that Enter leads to.
    NameEntryKey(KeyInput(VK_ESCAPE));
    EXPECT_EQ(SoloName, "Karel");
    EXPECT_EQ(Screen, ScrRoomChoice);
}

}  // namespace

namespace {

// The blink repeats every 1000 ticks: off from 0 to 250, on from 251 to 999, so 1300 counts as 300
// and is on. Inside the name the underscore replaces the next character, "Pe_r" at cursor 2. At
// the end it is added, and two spaces stand there while it is off.
TEST(NameBoxCursor, BlinksAtTheEndOrOverTheNextCharacter) {
    const struct {
        std::string text;
        int cursor;
        uint32_t ticks;
        std::string shown;
    } cases[] = {
        {"Petr", 4, 0, "Petr  "},   {"Petr", 4, 250, "Petr  "}, {"Petr", 4, 251, "Petr_"},
        {"Petr", 4, 999, "Petr_"},  {"Petr", 2, 100, "Petr"},   {"Petr", 2, 300, "Pe_r"},
        {"Petr", 0, 1300, "_etr"},  {"", 0, 400, "_"},          {"", 0, 1000, "  "},
    };
    for (const auto& c : cases) {
        NameText = c.text;
        NameCursor = c.cursor;
        EXPECT_EQ(NameShown(c.ticks), c.shown) << c.text << " @" << c.cursor << " t " << c.ticks;
    }
}

}  // namespace

namespace {
// At namespace scope because the hook below is a lambda without captures and could not reach a
// local counter.
int saves = 0;

// K, then the key: the chosen player plays with it from now on, and the
// settings are saved at once; refusals say why on the screen.
TEST_F(SetupFixture, KeyModeGivesTheChosenSlotTheNextKey) {
    // Default settings, put back at the end as well, so that the key given to slot 7 does not
    // carry over into other tests.
    Settings = tsettings{};
    saves = 0;
    SettingsChangedHook = [] { ++saves; };
    ChoosingKey = false;
    PlayerSetupKey(KeyInput('K'));
    ASSERT_TRUE(ChoosingKey);
    EXPECT_EQ(KeySlot, 1) << "with nobody chosen, key mode starts at the first slot";
    // The arrows reach a slot whose key this keyboard lacks, active or not.
    for (int i = 0; i < 6; ++i) PlayerSetupKey(KeyInput(VK_RIGHT));
    // Six steps from slot 1, one slot at a time. In key mode the arrows do not skip slots that are
    // off.
    EXPECT_EQ(KeySlot, 7);
    EXPECT_FALSE(PlayerDefs[7].active) << "choosing a key switches nobody on";

    // Q already belongs to slot 2, and J opens the name box on this screen. Each refusal must give
    // its own reason in KeyNote.
    const struct {
        uint16_t key;
        bool refused;
        const char* note;  // a word the refusal holds
    } refusals[] = {
        {'Q', true, "hráč 2"},
        {VK_PAUSE, true, "Pause"},
        {'J', true, "nechává"},
    };
    for (const auto& r : refusals) {
        PlayerSetupKey(KeyInput(r.key));
        EXPECT_TRUE(ChoosingKey) << "a refused key leaves key mode open";
        EXPECT_NE(KeyNote.find(r.note), std::string::npos) << KeyNote;
    }
    EXPECT_EQ(saves, 0);
    // A key is on offer until Enter gives it: a group may hold several.
    PlayerSetupKey(KeyInput('W'));
    // M replaces W as the key on offer. Slot 7 keeps its old key, and nothing is saved, until
    // Enter.
    PlayerSetupKey(KeyInput('M'));
    EXPECT_TRUE(ChoosingKey);
    EXPECT_EQ(KeyChosen, uint32_t('M'));
    EXPECT_EQ(SlotKey(7), uint32_t(VK_NUMPAD0));
    PlayerSetupKey(KeyInput(VK_RETURN));
    EXPECT_FALSE(ChoosingKey);
    EXPECT_TRUE(KeyNote.empty());
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(SlotKey(7), uint32_t('M'));

    // Now M is slot 7's key on the set-up as everywhere.
    PlayerSetupKey(KeyInput('M'));
    EXPECT_TRUE(PlayerDefs[7].active);
    EXPECT_EQ(SetupSlot, 7);
    // Backspace on the chosen slot: his own key back, in one press.
    PlayerSetupKey(KeyInput(VK_BACK));
    EXPECT_EQ(SlotKey(7), uint32_t(VK_NUMPAD0));
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(SetupSlot, 7);

    // Esc leaves key mode, not the set-up.
    PlayerSetupKey(KeyInput('K'));
    // With a slot selected, key mode starts there instead of at slot 1.
    EXPECT_EQ(KeySlot, 7);
    PlayerSetupKey(KeyInput(VK_ESCAPE));
    EXPECT_FALSE(ChoosingKey);
    // Outside key mode the same key sets -1 and leaves the set-up.
    EXPECT_EQ(MenuResult, 0);
    EXPECT_EQ(Screen, ScrPlayerSetup);
    // The hook is global too; left in place, it would go on counting saves made by later tests.
    SettingsChangedHook = nullptr;
    Settings = tsettings{};
}
}  // namespace
