// SPDX-License-Identifier: GPL-3.0-or-later
// Word wrap and centring of the text box, shadows, and the hint line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp1250.h"
#include "ui/text.h"

namespace {
// Every character ten pixels wide: the wrap can be followed by hand.
int TenEach(const std::string& s) { return int(s.size()) * 10; }

// The name is printed when a case fails. Widths are in TenEach's pixels, so a box of 90 holds nine
// characters.
struct twrapcase {
    const char* name;
    std::string text;
    int width;
    std::vector<std::string> lines;
};

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}
}  // namespace

// A break takes the place of one space and any others stay: "aaa  bbb" is 80 wide in a box of 50,
// so it splits into "aaa " with one space left and "bbb". A word wider than the box is never cut
// but gets a line to itself, which is why a box of width 0 still gives one word a line.
TEST(WrapText, Table) {
    const twrapcase cases[] = {
        {"CR at the end adds no line", "A\rB\r", 100, {"A", "B"}},
        {"two CRs give an empty line", "A\r\rB", 100, {"A", "", "B"}},
        {"empty text is one empty line", "", 100, {""}},
        {"exact width is not broken", "aaaa bbbb", 90, {"aaaa bbbb"}},
        {"one pixel less breaks", "aaaa bbbb", 89, {"aaaa", "bbbb"}},
        {"as many leading words as fit", "one two three four", 100, {"one two", "three four"}},
        {"next line starts with a word", "ab cd ef gh", 50, {"ab cd", "ef gh"}},
        {"a line keeps further trailing spaces", "aaa  bbb", 50, {"aaa ", "bbb"}},
        {"leading spaces of a paragraph stay", "   ab\r  cd", 100, {"   ab", "  cd"}},
        {"runs of spaces inside a line stay", "a   b", 100, {"a   b"}},
        {"lone over-wide word alone", "abcdefghijkl", 50, {"abcdefghijkl"}},
        {"over-wide word first", "abcdefghijkl yy", 50, {"abcdefghijkl", "yy"}},
        {"over-wide word in the middle", "xx abcdefghijkl yy", 50, {"xx", "abcdefghijkl", "yy"}},
        {"over-wide indented word keeps its indent", " abcdefghijkl", 50, {" abcdefghijkl"}},
        {"spaces only wider than the box", Repeat(" ", 12), 50, {"     "}},
        {"zero width box", "ab cd", 0, {"ab", "cd"}},
    };
    for (const auto& c : cases) EXPECT_EQ(WrapText(c.text, c.width, TenEach), c.lines) << c.name;
}

// The line count must not run into a fixed limit. The CR after the last "line" adds no line, so
// 150 repeats give exactly 150.
TEST(WrapText, MoreThanAHundredLines) {
    auto lines = WrapText(Repeat("line\r", 150), 100, TenEach);
    ASSERT_EQ(lines.size(), 150u);
    EXPECT_EQ(lines.back(), "line");
    // A long paragraph of words that each need their own line.
    auto words = WrapText(Repeat("word ", 300), 40, TenEach);
    // A word is 40 wide and just fills the box, while two with their space would need 90. The
    // space after the last word starts no further line.
    EXPECT_EQ(words.size(), 300u);
}

// The functions under test draw into pic through the global TextCanvas, and the tests draw the
// expected picture into ref by plain TextOut calls. Both bitmaps need the same size, pixel format
// and bold font, or Same would fail for reasons other than the layout.
class TextDrawing : public ::testing::Test {
protected:
    TBitmap pic{200, 700, pf16bit};
    TBitmap ref{200, 700, pf16bit};
    void SetUp() override {
        pic.Canvas().Font.Bold = true;
        ref.Canvas().Font.Bold = true;
        TextCanvas = &pic.Canvas();
    }
    void TearDown() override { TextCanvas = nullptr; }
    // Compares the whole bitmap, so anything a test draws into pic must be drawn into ref too, and
    // stray ink far from the text also fails.
    bool Same() const {
        for (int y = 0; y < pic.Height(); ++y)
            for (int x = 0; x < pic.Width(); ++x)
                if (pic.PixelColor(x, y) != ref.PixelColor(x, y)) return false;
        return true;
    }
    int CountColour(const TBitmap& b, TColor c) const {
        int n = 0;
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x) n += b.PixelColor(x, y) == c;
        return n;
    }
};

TEST_F(TextDrawing, TwoLinesCentredInTheBox) {
    // Line height 36 in a box of 600 from the top: the lines start at 264 and 300.
    DrawTextBox("A\rBB", 36, 0, 0, 200, 600, 14, 0, 0, clBlack, clWhite);
    // The top comes from (600 - 2 * 36) / 2 = 264. Each line is centred by its own width, so "A"
    // and "BB" start at different columns.
    TCanvas& r = ref.Canvas();
    r.Font.Size = 14;
    r.Font.Color = clWhite;
    r.TextOut((200 - r.TextWidth("A")) / 2, 264, "A");
    r.TextOut((200 - r.TextWidth("BB")) / 2, 300, "BB");
    EXPECT_TRUE(Same());
}

TEST_F(TextDrawing, TextTallerThanTheBoxOverhangsBothWays) {
    // Five lines of 20 in a box of 40 starting at 300: the first starts 30 above it.
    DrawTextBox("a\rb\rc\rd\re", 20, 0, 300, 200, 40, 10, 0, 0, clBlack, clWhite);
    TCanvas& r = ref.Canvas();
    r.Font.Size = 10;
    r.Font.Color = clWhite;
    const char* letters[] = {"a", "b", "c", "d", "e"};
    // The five lines need 100, so the offset is (40 - 100) / 2 = -30 and the first top is 270. The
    // last line ends at 370, 30 below the foot of the box at 340.
    for (int k = 0; k < 5; ++k) r.TextOut((200 - r.TextWidth(letters[k])) / 2, 270 + 20 * k, letters[k]);
    EXPECT_TRUE(Same());
}

TEST_F(TextDrawing, ShadowOnlyWithAnOffset) {
    const TColor red = RGBHex(0xFF0000), white = clWhite;
    DrawShadowText(10, 10, "Hlídka", 12, 0, 0, red, white);
    // Has to be counted before the second call, which does put red into pic.
    EXPECT_EQ(CountColour(pic, red), 0);
    EXPECT_GT(CountColour(pic, white), 0);
    // The font is left with the colour and size of the text, not with those it had before the
    // call.
    EXPECT_EQ(pic.Canvas().Font.Color, white);
    EXPECT_EQ(pic.Canvas().Font.Size, 12);

    DrawShadowText(10, 100, "Hlídka", 12, 2, 2, red, white);
    // The shadow lies two pixels down and right of the text and shows where the text does not cover it.
    TCanvas& r = ref.Canvas();
    r.Font.Size = 12;
    // The shadow goes first, so that the white text covers it where they overlap.
    r.Font.Color = red;
    r.TextOut(12, 102, "Hlídka");
    r.Font.Color = white;
    r.TextOut(10, 100, "Hlídka");
    // Repeats the text of the first call, which is still in pic when the two pictures are
    // compared.
    r.TextOut(10, 10, "Hlídka");
    EXPECT_TRUE(Same());
}

TEST_F(TextDrawing, HintLineIsBoldAndCentredAtTheFoot) {
    TBitmap screen(800, 600, pf16bit);
    // Starts from a plain font, so the check for bold below shows that DrawHintLine sets it
    // itself.
    screen.Canvas().Font.Bold = false;
    DrawHintLine(screen.Canvas(), "Šipky: výběr    Enter: potvrdit");
    // DrawHintLine turns the global to the canvas it is given. Here that is a local bitmap, and
    // TearDown clears the pointer afterwards.
    EXPECT_EQ(TextCanvas, &screen.Canvas());
    EXPECT_TRUE(screen.Canvas().Font.Bold);
    EXPECT_EQ(screen.Canvas().Font.Size, 8);
    // The limits start inside out, so the first pixel that is not black sets all four.
    int inkTop = 600, inkBottom = -1, inkLeft = 800, inkRight = -1;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            if (screen.PixelColor(x, y) != clBlack) {
                inkTop = std::min(inkTop, y), inkBottom = std::max(inkBottom, y);
                inkLeft = std::min(inkLeft, x), inkRight = std::max(inkRight, x);
            }
    // One line of 16 in the box from 550, 50 high: its top is at 567.
    EXPECT_GE(inkTop, 567);
    EXPECT_LT(inkBottom, 567 + 18);
    // The tolerance is there because the ink of the outer letters need not fill the width by which
    // the line was centred.
    EXPECT_NEAR((inkLeft + inkRight) / 2.0, 400, 3);
}

// Fitting measures with the game's real face, so the cases are built from
// measured widths: a text that just fits, one pixel less, and so on.
TEST_F(TextDrawing, FitTextShortensLongCzechNamesWithAnEllipsis) {
    TCanvas& c = pic.Canvas();
    // Measures on the canvas TextCanvas points to, with the same bold font, and leaves its size
    // changed.
    auto w = [&](const char* utf8, int size) {
        c.Font.Size = size;
        return c.TextWidth(utf8);
    };
    // A space or sign left before the ellipsis goes too: one pixel short of "Žofie Ř…" gives
    // "Žofie…", and "Čeněk Žďárský, Ř…" loses both its space and its comma. When not even the
    // ellipsis fits, the result is empty.
    const struct {
        const char* text;
        int size;
        int width;
        const char* expected;
    } cases[] = {
        {"Žofie Řeháková", 10, w("Žofie Řeháková", 10), "Žofie Řeháková"},
        {"Žofie Řeháková", 10, w("Žofie Řeháková", 10) + 40, "Žofie Řeháková"},
        {"Žofie Řeháková", 10, w("Žofie Řeháková", 10) - 1, "Žofie Řeháko…"},
        {"Žofie Řeháková", 10, w("Žofie Řehák…", 10), "Žofie Řehák…"},
        {"Žofie Řeháková", 10, w("Žofie Řehák…", 10) - 1, "Žofie Řehá…"},
        {"Žofie Řeháková", 10, w("Žofie Ř…", 10) - 1, "Žofie…"},
        {"Žofie Řeháková", 10, w("…", 10), "…"},
        {"Žofie Řeháková", 10, w("…", 10) - 1, ""},
        {"Přemysl Šťastný+Ďorďe Ňuňák", 14, w("Přemysl Šťastný+Ď…", 14) - 1, "Přemysl Šťastný…"},
        {"Čeněk Žďárský, Řehoř Ťukal", 18, w("Čeněk Žďárský, Ř…", 18) - 1, "Čeněk Žďárský…"},
        {"Čudlík myši", 8, w("Čudlík myši", 8), "Čudlík myši"},
        {"", 10, 0, ""},
    };
    for (const auto& k : cases) {
        const std::string fitted = FitText(k.text, k.size, k.width);
        EXPECT_EQ(fitted, k.expected) << k.text << " in " << k.width;
        EXPECT_EQ(c.Font.Size, k.size);
    }
    // Whatever the width, what comes out fits and begins like the name.
    const std::string name = "Ludmila Žďárská";
    // Starts at 0, where nothing fits, and ends two pixels past the full width, where the name is
    // whole.
    for (int width = 0; width <= w("Ludmila Žďárská", 10) + 2; ++width) {
        const std::string fitted = FitText(name, 10, width);
        c.Font.Size = 10;
        EXPECT_LE(c.TextWidth(fitted), width);
        const std::string ellipsis = "\u2026";
        // The ellipsis takes three bytes in UTF-8. The size is tested first because size() - 3
        // would wrap round on a shorter result.
        const bool cut = fitted.size() >= ellipsis.size() && fitted.compare(fitted.size() - 3, 3, ellipsis) == 0;
        const std::string head = cut ? fitted.substr(0, fitted.size() - 3) : fitted;
        // An empty result passes, as an empty head begins every name.
        EXPECT_EQ(name.compare(0, head.size(), head), 0) << width;
    }
}
