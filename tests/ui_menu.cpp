// SPDX-License-Identifier: GPL-3.0-or-later
// The picture menus: highlight movement over gaps, Enter and Esc per menu,
// the sounds of the arrows, and the selection each menu keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/controls.h"
#include "content/screens.h"
#include "platform/keys.h"
#include "sound/sound.h"
#include "ui/UGrMenu.h"

namespace {

// Menus, CurrentMenu and the sound hook are globals that outlive a test, so SetUp rebuilds the
// menus and goes back to menu 1 for each one.
struct MenuFixture : ::testing::Test {
    std::vector<std::string> sounds;
    void SetUp() override {
        BuildMenus();
        CurrentMenu = 1;
        SetPlaySoundHook([this](const std::string& name, int) { sounds.push_back(name); });
    }
    // The hook holds the fixture's this pointer and must be gone before the fixture is destroyed.
    void TearDown() override { SetPlaySoundHook(nullptr); }
    // Both indices count from 1: selected is a place in the item list, and the value found there
    // is the action.
    int SelectedAction() { return Menus[CurrentMenu].items[Menus[CurrentMenu].selected]; }
};

TEST_F(MenuFixture, EveryMenuStartsOnItsFirstItem) {
    for (int m = 1; m <= 4; ++m) EXPECT_EQ(Menus[m].selected, 1) << "menu " << m;
}

struct ArrowCase {
    int menu;
    int startPos;
    std::vector<uint16_t> keys;
    int endPos;  // position in the item list, gaps counted
    std::vector<std::string> sounds;
};

// Codes 38 and 40 are Up and Down. In the main menu five Downs from place 3 go to 4, 6, 7 and 8
// and then stay at 8, yet five sounds are expected: a press at the end of the list still plays.
TEST_F(MenuFixture, ArrowsSkipGapsAndStopAtTheEnds) {
    const ArrowCase cases[] = {
        // main menu 1,2,3,network,gap,4,settings,5: Down from the network game lands on action 4
        {1, 3, {40}, 4, {"MenuDown"}},
        {1, 4, {40}, 6, {"MenuDown"}},
        {1, 3, {40, 40, 40, 40, 40}, 8, {"MenuDown", "MenuDown", "MenuDown", "MenuDown", "MenuDown"}},
        {1, 6, {38}, 4, {"MenuUp"}},
        {1, 1, {38}, 1, {"MenuUp"}},
        // training: gap before "back"
        {2, 5, {40}, 7, {"MenuDown"}},
        {2, 7, {38, 38}, 4, {"MenuUp", "MenuUp"}},
        {2, 1, {38}, 1, {"MenuUp"}},
        // co-operation and versus
        {3, 3, {40}, 5, {"MenuDown"}},
        {3, 5, {40}, 5, {"MenuDown"}},
        {4, 4, {40}, 6, {"MenuDown"}},
        {4, 6, {38}, 4, {"MenuUp"}},
    };
    for (const auto& c : cases) {
        // Rebuilding undoes the highlight the last case moved, and the sounds would otherwise pile
        // up from case to case.
        BuildMenus();
        sounds.clear();
        CurrentMenu = c.menu;
        Menus[c.menu].selected = c.startPos;
        for (uint16_t k : c.keys) {
            MenuKey(KeyInput(k));
            EXPECT_EQ(MenuResult, 0);
        }
        EXPECT_EQ(Menus[c.menu].selected, c.endPos) << "menu " << c.menu << " from " << c.startPos;
        EXPECT_EQ(sounds, c.sounds) << "menu " << c.menu << " from " << c.startPos;
        EXPECT_GT(SelectedAction(), 0);
    }
}

TEST_F(MenuFixture, EnterChoosesTheHighlightAndEscTheLastItem) {
    // The enter and esc columns hold actions, not places: in menu 1 place 4 gives action 7, and
    // place 6 gives 4 because place 5 is the gap.
    const struct { int menu; int pos; int enter; int esc; } cases[] = {
        {1, 1, 1, 5}, {1, 4, 7, 5}, {1, 6, 4, 5}, {1, 7, 6, 5}, {2, 3, 12, 20}, {2, 7, 20, 20},
        {3, 1, 12, 20}, {3, 3, 14, 20}, {4, 3, 18, 20}, {4, 4, 19, 20},
    };
    for (const auto& c : cases) {
        CurrentMenu = c.menu;
        Menus[c.menu].selected = c.pos;
        MenuKey(KeyInput(VK_RETURN));
        EXPECT_EQ(MenuResult, c.enter) << "menu " << c.menu;
        // Esc follows Enter without a reset, so it has to replace the result Enter left.
        MenuKey(KeyInput(VK_ESCAPE));
        EXPECT_EQ(MenuResult, c.esc) << "menu " << c.menu;
        EXPECT_EQ(Menus[c.menu].selected, c.pos) << "Esc must not move the highlight";
    }
    EXPECT_TRUE(sounds.empty());
}

TEST_F(MenuFixture, OtherKeysAndMouseButtonsDoNothing) {
    CurrentMenu = 2;
    Menus[2].selected = 2;
    for (uint16_t k : {uint16_t(37), uint16_t(39), uint16_t(32), uint16_t(0xFFFE), uint16_t(0xFFFF)}) {
        // A leftover 7 shows that MenuKey itself writes the 0 for a key it does not use.
        MenuResult = 7;
        MenuKey(KeyInput(k));
        EXPECT_EQ(MenuResult, 0);
        EXPECT_EQ(Menus[2].selected, 2);
    }
    EXPECT_TRUE(sounds.empty());
}

// Two Downs in menu 4 reach place 3, action 18; one Down in menu 1 reaches place 2, action 2.
// Neither may disturb the other.
TEST_F(MenuFixture, EachMenuKeepsItsOwnSelection) {
    CurrentMenu = 4;
    MenuKey(KeyInput(VK_DOWN));
    MenuKey(KeyInput(VK_DOWN));
    CurrentMenu = 1;
    MenuKey(KeyInput(VK_DOWN));
    CurrentMenu = 4;
    MenuKey(KeyInput(VK_RETURN));
    EXPECT_EQ(MenuResult, 18);
    CurrentMenu = 1;
    MenuKey(KeyInput(VK_RETURN));
    EXPECT_EQ(MenuResult, 2);
}

TEST_F(MenuFixture, ModeEightIsOfferedNowhere) {
    for (int m = 1; m <= 4; ++m)
        for (int k = 1; k <= Menus[m].count; ++k) EXPECT_NE(Menus[m].items[k], 17);
}

}  // namespace
