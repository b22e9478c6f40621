// SPDX-License-Identifier: GPL-3.0-or-later
// The message box the game draws itself when the system's box fails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/msgbox.h"

namespace {
// Ten pixels a character keeps the cases readable.
int Tens(const std::string& s) { return int(s.size()) * 10; }

TEST(DrawnBox, MessagesBreakAtSpacesAndLongPathsAfterTheirSlashes) {
    struct {
        const char* text;
        int width;
        std::vector<std::string> lines;
    } cases[] = {
        {"short", 100, {"short"}},
        {"one two three", 70, {"one two", "three"}},
        {"Heading\n\nbody", 100, {"Heading", "", "body"}},
        // A path wider than the line: cut after a slash, the rest goes on.
        {"/tmp/game/Menu/m10.bmp: missing", 130, {"/tmp/game/", "Menu/m10.bmp:", "missing"}},
        // No slash to cut at: cut where the line is full.
        {"abcdefghijkl", 50, {"abcde", "fghij", "kl"}},
        {"", 50, {""}},
    };
    for (const auto& c : cases) EXPECT_EQ(BreakMessage(c.text, c.width, Tens), c.lines) << c.text;
}

TEST(DrawnBox, IsCentredOverTheDimmedPicture) {
    TBitmap under(800, 600, pf16bit);
    under.Canvas().Brush.Color = RGBHex(0xFFFFFF);
    under.Canvas().FillRect({0, 0, 800, 600});
    const std::string text =
        "Hru nelze spustit.\n\n/a/rather/long/folder/name/of/the/game/Menu/m10.bmp: the picture is missing";
    std::vector<uint16_t> frame = MessageBoxFrame(&under, "Title", text);
    ASSERT_EQ(frame.size(), 800u * 600u);
    TRect box = MessageBoxRect(text);
    EXPECT_EQ(box.left + box.right, 800);
    EXPECT_NEAR(box.top + box.bottom, 600, 1);
    EXPECT_GT(box.bottom - box.top, 150) << "title, three lines of text and the key";
    // Outside the box the picture shows at half brightness.
    EXPECT_EQ(frame[10 * 800 + 10], uint16_t((0xFFFF >> 1) & 0x7BEF));
    // Inside, the box's fill, and some text on it.
    auto at = [&](int x, int y) { return frame[size_t(y) * 800 + x]; };
    const uint16_t fill = at(box.left + 10, box.top + 10);
    EXPECT_NE(fill, at(10, 10));
    int lit = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left + 8; x < box.right - 8; ++x) lit += at(x, y) != fill;
    EXPECT_GT(lit, 2000) << "the title, the message and the key are drawn";
    // No picture under it (before the game's window had one): black around the box.
    EXPECT_EQ(MessageBoxFrame(nullptr, "Title", text)[10 * 800 + 10], 0);
}

TEST(DrawnBox, AVeryLongMessageStillFitsOnTheScreen) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "line\n";
    TRect box = MessageBoxRect(text);
    EXPECT_GE(box.top, 0);
    EXPECT_LE(box.bottom, 600);
}
}  // namespace
