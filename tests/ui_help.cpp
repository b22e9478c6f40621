// SPDX-License-Identifier: GPL-3.0-or-later
// Paging through the help and leaving it.
#include <gtest/gtest.h>

#include "content/controls.h"
#include "content/screens.h"
#include "platform/keys.h"
#include "ui/help.h"
#include "ui/text.h"
#include "content/modes.h"
#include "gfx/colours.h"
#include "platform/cp1250.h"

namespace {

struct HelpCase {
    int page;
    uint16_t key;
    int nextPage;  // 0: back in the main menu
};

// Each case sets Screen and HelpPage itself before sending one key to HelpKey, so no case depends
// on where the one before it ended.
TEST(HelpKeys, PagesAndLeaving) {
    const HelpCase cases[] = {
        {1, VK_LEFT, 2, },  // no previous page: the left arrow goes on
        {1, VK_RETURN, 2}, {3, 'A', 4}, {4, VK_LEFT, 3}, {6, VK_MOUSE_LEFT, 7}, {6, VK_MOUSE_RIGHT, 7},
        {7, VK_RETURN, 8}, {8, VK_LEFT, 7}, {8, VK_RETURN, 0}, {8, VK_MOUSE_LEFT, 0},
        {1, VK_ESCAPE, 0}, {3, VK_ESCAPE, 0}, {4, VK_ESCAPE, 0}, {8, VK_ESCAPE, 0},
    };
    for (const auto& c : cases) {
        Screen = ScrHelp;
        HelpPage = c.page;
        HelpKey(KeyInput(c.key));
        // On leaving, only Screen is compared; the value HelpPage keeps in the menu is left open.
        if (c.nextPage == 0) {
            EXPECT_EQ(Screen, ScrMainMenu) << "page " << c.page << " key " << c.key;
        } else {
            EXPECT_EQ(Screen, ScrHelp) << "page " << c.page << " key " << c.key;
            EXPECT_EQ(HelpPage, c.nextPage) << "page " << c.page << " key " << c.key;
        }
    }
}

}  // namespace

namespace {

TEST(HelpColours, ShadeFromGreenToOrange) {
    // Row 0 is filler, so the page number indexes the table directly. Each row holds text, then
    // shadow, as 0xRRGGBB. Every shadow channel is a quarter of the text's, rounded down: 0x83
    // (131) gives 0x20 (32).
    const uint32_t table[8][2] = {{0, 0},
                                  {0x83F128, 0x203C0A}, {0x98E328, 0x26380A}, {0xACD528, 0x2B350A},
                                  {0xC1C828, 0x30320A}, {0xD5BA28, 0x352E0A}, {0xEAAC28, 0x3A2B0A},
                                  {0xFF9F28, 0x3F270A}};
    for (int p = 1; p <= 7; ++p) {
        TColor text, shadow;
        HelpColours(p, text, shadow);
        EXPECT_EQ(text, RGBHex(table[p][0])) << "page " << p;
        EXPECT_EQ(shadow, RGBHex(table[p][1])) << "page " << p;
    }
}

}  // namespace

namespace {

// The controls stand on page 3, after the page about the one key; the text
// pages follow in their own colours, and nothing runs into the hint line.
TEST(HelpPages, TheControlsFollowTheOneKeyPage) {
    TBitmap screen(800, 600, pf16bit);
    // Counts the rows from y0 up to but not including y1 that hold any non-black pixel; the break
    // makes a row count once.
    auto inkRows = [&](int y0, int y1) {
        int rows = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < 800; ++x)
                if (screen.PixelColor(x, y) != clBlack) {
                    ++rows;
                    break;
                }
        return rows;
    };
    // Both sides are reduced to 565 because the 16-bit bitmap drops the low bits of each channel,
    // so a colour such as 0x83F128 would not read back exactly.
    auto has = [&](TColor colour) {
        for (int y = 0; y < 540; ++y)
            for (int x = 0; x < 800; ++x)
                if (ColorTo565(screen.PixelColor(x, y)) == ColorTo565(colour)) return true;
        return false;
    };
    // Page 3 shares colour 2 with page 2, so from page 4 on the colour is the page number less
    // one: eight pages, seven colours.
    struct Case {
        int page, colourOf;
    } cases[] = {{1, 1}, {2, 2}, {3, 2}, {4, 3}, {5, 4}, {8, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        HelpPage = c.page;
        DrawHelp(screen.Canvas());
        TColor text, shadow;
        HelpColours(c.colourOf, text, shadow);
        EXPECT_TRUE(has(text));
        EXPECT_GT(inkRows(60, 540), 40);
        EXPECT_EQ(inkRows(541, 553), 0) << "the page runs into the hint line";
    }
    // HelpPage is global and outlives the test, so it goes back to the first page.
    HelpPage = 1;
}

}  // namespace
