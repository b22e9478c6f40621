// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing surface pixel by pixel: where shapes start and stop, what
// transparency leaves out, colours that survive a round trip, and BMP files
// good and bad.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "gfx/surface.h"
#include "platform/cp1250.h"

namespace {
// Draws shapes, sprites and text on small bitmaps and compares the pixels with pictures or numbers
// worked out beforehand. The shape tests share one 12 x 10 picture, which is turned into rows of
// characters, with these two colours marking outline and filling. Ellipses are also checked
// against a plain calculation kept in this code. The BMP tests build files byte by byte in the
// temporary folder, load them, and delete them afterwards. Pixels are mostly 16-bit words with 5,
// 6 and 5 bits for red, green and blue.
const TColor kPen = RGBHex(0xFF0000), kBrush = RGBHex(0x0000FF);

// A small picture shown as text: '.' untouched, '#' pen, 'o' brush, '?' anything else.
class Shapes : public ::testing::Test {
protected:
    TBitmap pic{12, 10, pf16bit};
    // Must stay declared after pic, since members are initialised in order and this one refers to
    // pic's canvas.
    TCanvas& c = pic.Canvas();
    void SetUp() override {
        c.Pen.Color = kPen;
        c.Brush.Color = kBrush;
    }
    // Each row gives 12 characters and a newline, so pixel (x, y) stands at y * 13 + x. The
    // ellipse tests index the text this way: (5, 4) is character 57.
    std::string Rows() const {
        std::string s;
        for (int y = 0; y < pic.Height(); ++y) {
            for (int x = 0; x < pic.Width(); ++x) {
                TColor p = pic.PixelColor(x, y);
                // Exact comparison works because pure red and pure blue come through the 16-bit
                // format unchanged.
                s += p == clBlack ? '.' : p == kPen ? '#' : p == kBrush ? 'o' : '?';
            }
            s += '\n';
        }
        return s;
    }
};

std::string Lines(std::initializer_list<const char*> rows) {
    std::string s;
    for (const char* r : rows) s += std::string(r) + '\n';
    return s;
}
}  // namespace

TEST_F(Shapes, FillRectLeavesOutRightAndBottom) {
    // The numbers are left, top, right and bottom: columns 2 to 4 and rows 3 to 4 are painted, six
    // pixels in all.
    c.FillRect({2, 3, 5, 5});
    EXPECT_EQ(Rows(), Lines({"............", "............", "............", "..ooo.......", "..ooo.......",
                             "............", "............", "............", "............", "............"}));
}

TEST_F(Shapes, FillRectClipsAndIgnoresEmptyOrClearBrush) {
    // Only columns 0 and 1 of row 0 lie inside the picture; the next call keeps the 2 x 2 corner
    // at the lower right.
    c.FillRect({-5, -5, 2, 1});
    c.FillRect({10, 8, 100, 100});
    c.FillRect({6, 6, 4, 8});  // right before left: nothing
    c.Brush.Style = bsClear;
    c.FillRect({0, 4, 12, 6});
    EXPECT_EQ(Rows(), Lines({"oo..........", "............", "............", "............", "............",
                             "............", "............", "............", "..........oo", "..........oo"}));
}

TEST_F(Shapes, RectangleOutlinesWithPenAndFillsWithBrush) {
    // Right and bottom are left out here too: the outline runs over columns 1 to 5 and rows 1 to
    // 4, and the brush fills what lies between.
    c.Rectangle(1, 1, 6, 5);
    c.Brush.Style = bsClear;
    // Put in order this is 7, 2, 11, 9, so the outline covers columns 7 to 10 and rows 2 to 8.
    c.Rectangle(11, 9, 7, 2);  // corners swapped, outline only
    EXPECT_EQ(Rows(), Lines({"............", ".#####......", ".#ooo#.####.", ".#ooo#.#..#.", ".#####.#..#.",
                             ".......#..#.", ".......#..#.", ".......#..#.", ".......####.", "............"}));
}

TEST_F(Shapes, RectangleWithPenWidthTwoStaysInside) {
    c.Pen.Width = 2;
    // The box is 7 x 7 pixels. A wider pen grows inwards, and two pixels off each side leave a 3 x
    // 3 filling.
    c.Rectangle(1, 1, 8, 8);
    EXPECT_EQ(Rows(), Lines({"............", ".#######....", ".#######....", ".##ooo##....", ".##ooo##....",
                             ".##ooo##....", ".#######....", ".#######....", "............", "............"}));
}

TEST_F(Shapes, LineToLeavesOutTheEndPixelAndMovesThePen) {
    c.MoveTo(2, 1);
    c.LineTo(8, 1);
    EXPECT_EQ(c.PenX(), 8);
    EXPECT_EQ(c.PenY(), 1);
    EXPECT_EQ(pic.PixelColor(8, 1), clBlack);
    // Starts on (8, 1), the pixel the first line left out, so joined lines have no gap and paint
    // no pixel twice.
    c.LineTo(8, 5);   // down, from where the last line ended
    // Paints (8, 5), (7, 6), (6, 7) and (5, 8); the end (4, 9) stays empty.
    c.LineTo(4, 9);   // diagonal
    c.LineTo(4, 9);   // no length: nothing
    EXPECT_EQ(Rows(), Lines({"............", "..#######...", "........#...", "........#...", "........#...",
                             "........#...", ".......#....", "......#.....", ".....#......", "............"}));
}

TEST_F(Shapes, LineWithPenWidthTwoIsTwoPixelsThick) {
    c.Pen.Width = 2;
    c.MoveTo(1, 4);
    // The second row of the thick line lies below the given one, in row 5, and the right end is
    // still left out.
    c.LineTo(6, 4);
    EXPECT_EQ(Rows(), Lines({"............", "............", "............", "............", ".#####......",
                             ".#####......", "............", "............", "............", "............"}));
}

TEST_F(Shapes, EllipseStaysInItsBoxWhateverTheCornerOrder) {
    const int corners[4][4] = {{1, 1, 11, 9}, {11, 9, 1, 1}, {11, 1, 1, 9}, {1, 9, 11, 1}};
    std::string first;
    for (const auto& k : corners) {
        // SetSize blanks the picture even when the size does not change, and pen and brush keep
        // their colours.
        pic.SetSize(12, 10);
        c.Ellipse(k[0], k[1], k[2], k[3]);
        std::string r = Rows();
        if (first.empty()) first = r;
        EXPECT_EQ(r, first);
    }
    // Row 0, row 9, column 0 and column 11 lie outside the box [1, 11) x [1, 9).
    EXPECT_EQ(first.substr(0, 13), "............\n");
    // 13 characters to a row, newline included, so 9 * 13 is the start of the last row.
    EXPECT_EQ(first.substr(9 * 13, 13), "............\n");
    for (int y = 0; y < 10; ++y) {
        EXPECT_EQ(first[size_t(y * 13)], '.');
        EXPECT_EQ(first[size_t(y * 13 + 11)], '.');
    }
    // It touches all four sides of its box, is mirror-symmetric and filled inside.
    EXPECT_NE(first.substr(13, 13), "............\n");
    EXPECT_NE(first.substr(8 * 13, 13), "............\n");
    EXPECT_EQ(first[size_t(4 * 13 + 1)], '#');
    EXPECT_EQ(first[size_t(4 * 13 + 10)], '#');
    EXPECT_EQ(first[size_t(4 * 13 + 5)], 'o');
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
            // The box covers columns 1 to 10 and rows 1 to 8, so mirrored columns add up to 11 and
            // mirrored rows to 9.
            EXPECT_EQ(first[size_t(y * 13 + x)], first[size_t(y * 13 + 11 - x)]) << x << "," << y;
            EXPECT_EQ(first[size_t(y * 13 + x)], first[size_t((9 - y) * 13 + x)]) << x << "," << y;
        }
}

TEST_F(Shapes, EllipseOutlineIsClosedAndClearBrushKeepsTheInside) {
    // Green is neither pen, brush nor black and shows as '?', which tells a kept background from
    // one that was painted over.
    pic.Canvas().Brush.Color = RGBHex(0x00FF00);
    c.FillRect({0, 0, 12, 10});
    c.Brush.Style = bsClear;
    c.Ellipse(0, 0, 12, 10);
    std::string r = Rows();
    // The centre keeps the green fill, and from it no 4-step path reaches the
    // edge of the picture without crossing the pen.
    EXPECT_EQ(r[size_t(5 * 13 + 6)], '?');
    // A flood fill over 12 * 10 cells, numbered y * 12 + x without the newline that the text has;
    // it starts at (6, 5), cell 66.
    std::vector<bool> seen(120);
    std::vector<int> todo{5 * 12 + 6};
    bool escaped = false;
    while (!todo.empty()) {
        int p = todo.back();
        todo.pop_back();
        if (seen[size_t(p)]) continue;
        seen[size_t(p)] = true;
        int x = p % 12, y = p / 12;
        // Pen cells stop the fill before the edge test. The ellipse touches the picture's edge, so
        // a pen cell there must not count as an escape.
        if (r[size_t(y * 13 + x)] == '#') continue;
        if (x == 0 || y == 0 || x == 11 || y == 9) escaped = true;
        // Without these bounds a step left from column 0 would land in the last column of the row
        // above.
        if (x > 0) todo.push_back(p - 1);
        if (x < 11) todo.push_back(p + 1);
        if (y > 0) todo.push_back(p - 12);
        if (y < 9) todo.push_back(p + 12);
    }
    EXPECT_FALSE(escaped) << r;
}

TEST_F(Shapes, EllipsePenWidthTwoIsThicker) {
    c.Ellipse(0, 0, 12, 10);
    std::string thin = Rows();
    pic.SetSize(12, 10);
    c.Pen.Width = 2;
    c.Ellipse(0, 0, 12, 10);
    std::string thick = Rows();
    auto count = [](const std::string& s, char ch) { return std::count(s.begin(), s.end(), ch); };
    EXPECT_GT(count(thick, '#'), count(thin, '#'));
    // Pen and brush together cover the same area at both widths: the thicker outline takes its
    // pixels from the filling and does not grow beyond the box.
    EXPECT_EQ(count(thick, '#') + count(thick, 'o'), count(thin, '#') + count(thin, 'o'));
    EXPECT_EQ(thick[size_t(5 * 13 + 1)], '#');
    EXPECT_EQ(thin[size_t(5 * 13 + 1)], 'o');
}

namespace {
// The ellipse worked out row by row from its box, with nothing kept between
// calls: what the canvas must draw wherever a box of any size lies.
void PlainSpan(int l, int t, int r, int b, int y, int& x0, int& x1) {
    // Equal ends mean an empty span; PlainEllipse relies on this for rows above and below the box.
    x0 = x1 = 0;
    if (y < t || y >= b) return;
    double cx = (l + r) / 2.0, cy = (t + b) / 2.0, a = (r - l) / 2.0, bb = (b - t) / 2.0;
    // Measured at the middle of the pixel row, as a fraction of half the height, so it lies
    // between -1 and 1 inside the box.
    double dy = (y + 0.5 - cy) / bb;
    double k = 1.0 - dy * dy;
    // Guards the square root against a value that rounding has pushed just under zero.
    if (k < 0) k = 0;
    double hw = a * std::sqrt(k);
    // Takes the pixels whose centres lie within the half width, with x1 exclusive. For a box of 12
    // x 10 at the origin, row 0 has dy = -0.9 and hw of about 2.62, which gives x0 = 3 and x1 = 9.
    // Floor and ceil, unlike a plain cast, also round the same way left of column 0.
    x0 = int(std::ceil(cx - hw - 0.5));
    x1 = int(std::floor(cx + hw - 0.5)) + 1;
    // A narrow row may hold no pixel centre. In a box 2 wide and 26 high the top row has hw of
    // about 0.27, so both ends come out as 1; the fallback then takes columns 0 and 1, kept within
    // the box.
    if (x0 >= x1) {
        x0 = std::max(int(std::floor(cx)) - 1, l);
        x1 = std::min(x0 + 2, r);
    }
}

void PlainEllipse(TBitmap& pic, int x1, int y1, int x2, int y2, int w, uint16_t pen, uint16_t brush, bool solid) {
    // Paints from a up to but not including b, cut to the picture, so the boxes may lie partly or
    // wholly outside.
    auto fill = [&](int y, int a, int b, uint16_t v) {
        if (y < 0 || y >= pic.Height()) return;
        auto* row = reinterpret_cast<uint16_t*>(pic.ScanLine(y));
        for (int x = std::max(a, 0); x < std::min(b, pic.Width()); ++x) row[x] = v;
    };
    for (int y = y1; y < y2; ++y) {
        int s0, s1;
        PlainSpan(x1, y1, x2, y2, y, s0, s1);
        if (s0 >= s1) continue;
        // The inside starts w pixels in from both ends of the row and is then narrowed to what the
        // w rows above and below also cover. That keeps the outline w thick at the top and bottom
        // as well.
        int i0 = s0 + w, i1 = s1 - w;
        for (int k = 1; k <= w && i0 < i1; ++k) {
            int a0, a1, b0, b1;
            PlainSpan(x1, y1, x2, y2, y - k, a0, a1);
            PlainSpan(x1, y1, x2, y2, y + k, b0, b1);
            // A neighbouring row outside the box means this row lies within the outline; equal
            // ends send it to the branch that paints the whole span with the pen.
            if (a0 >= a1 || b0 >= b1) {
                i0 = i1;
                break;
            }
            i0 = std::max({i0, a0, b0});
            i1 = std::min({i1, a1, b1});
        }
        if (i0 >= i1) {
            fill(y, s0, s1, pen);
            continue;
        }
        fill(y, s0, i0, pen);
        fill(y, i1, s1, pen);
        // With a clear brush the inside keeps what earlier ellipses left there, which the
        // comparison also checks.
        if (solid) fill(y, i0, i1, brush);
    }
}
}  // namespace

// Bullets and shadows are drawn from rows kept per box size and moved to
// where the box lies; a row that moved wrongly by one pixel anywhere on the
// screen, or a size mixed up with another, shows up against the plain rows.
TEST(SurfaceEllipse, KeptRowsDrawWhatThePlainRowsDrawAtEveryPlace) {
    TBitmap ours(260, 40, pf16bit), plain(260, 40, pf16bit);
    TCanvas& c = ours.Canvas();
    struct tsize {
        int w, h;
    };
    std::vector<tsize> sizes;
    // 26 * 26 = 676 small sizes, each drawn with three pen widths, filled and as an outline.
    for (int w = 1; w <= 26; ++w)
        for (int h = 1; h <= 26; ++h) sizes.push_back({w, h});
    for (int k : {31, 40, 47, 64, 99}) sizes.push_back({k, k * 3 / 4});
    sizes.push_back({9, 700});  // taller than any kept size: drawn row by row
    for (const tsize& z : sizes)
        for (int pen = 1; pen <= 3; ++pen)
            for (bool solid : {true, false}) {
                SCOPED_TRACE("box " + std::to_string(z.w) + " x " + std::to_string(z.h) + ", pen " +
                             std::to_string(pen) + (solid ? ", filled" : ", outline"));
                ours.SetSize(260, 40);
                plain.SetSize(260, 40);
                c.Pen.Width = pen;
                c.Brush.Style = solid ? bsSolid : bsClear;
                uint16_t colour = 1;
                // Left of, across and right of the picture, at every remainder.
                for (int x = -z.w - 3; x < 262; x += 7) {
                    // The remainder takes the sign of x, so boxes left of the picture start
                    // higher: x = -4 gives -2 - 20 = -22, and x = 3 gives 39 - 20 = 19. Boxes are
                    // therefore cut at the top and bottom too.
                    const int y = (x * 13) % 50 - 20;
                    c.Pen.Color = ColorFrom565(colour);
                    // Adding 0x0800 changes the red bits by one step, so pen and brush differ in
                    // each ellipse.
                    c.Brush.Color = ColorFrom565(uint16_t(colour + 0x0800));
                    c.Ellipse(x, y, x + z.w, y + z.h);
                    PlainEllipse(plain, x, y, x + z.w, y + z.h, pen, colour, uint16_t(colour + 0x0800), solid);
                    // The colour moves on as 1, 4, 13, 40 and wraps at 16 bits, so a pixel left
                    // over from a neighbouring ellipse is unlikely to pass for the right one.
                    colour = uint16_t(colour * 3 + 1);
                }
                for (int y = 0; y < 40; ++y)
                    ASSERT_EQ(std::memcmp(ours.ScanLine(y), plain.ScanLine(y), 260 * 2), 0) << "row " << y;
            }
}

TEST(Surface, PixelReadPaintsTheSameValueAsABrush) {
    TBitmap pic(4, 1, pf16bit);
    auto* row = reinterpret_cast<uint16_t*>(pic.ScanLine(0));
    const uint16_t values[] = {0x0000, 0xFFFF, 0xF800, 0x07E0, 0x001F, 0x8410, 0x1234, 0xABCD, 0x0821, 0xF7DE};
    for (uint16_t v : values) {
        row[0] = v;
        // The word becomes a TColor and then a word again when the brush paints. Both conversions
        // must undo each other, or colours picked from a picture would drift.
        pic.Canvas().Brush.Color = pic.Canvas().Pixel(0, 0);
        pic.Canvas().FillRect({1, 0, 2, 1});
        EXPECT_EQ(row[1], v);
    }
    EXPECT_EQ(ColorTo565(clWhite), 0xFFFF);
    EXPECT_EQ(ColorTo565(RGBHex(0xFF0000)), 0xF800);
    EXPECT_EQ(ColorFrom565(0xF800), RGBHex(0xFF0000));
}

TEST(Surface, DrawLeavesOutTheLowerLeftColourByDefault) {
    TBitmap sprite(3, 2, pf16bit);
    auto* top = reinterpret_cast<uint16_t*>(sprite.ScanLine(0));
    auto* bottom = reinterpret_cast<uint16_t*>(sprite.ScanLine(1));
    // The lower left pixel is bottom[0]. Its value 0x1111 also appears at both ends of the top
    // row, so those pixels have to vanish with it.
    top[0] = 0x1111, top[1] = 0x2222, top[2] = 0x1111;
    bottom[0] = 0x1111, bottom[1] = 0x3333, bottom[2] = 0x4444;
    TBitmap target(4, 3, pf16bit);
    auto px = [&](int x, int y) { return reinterpret_cast<uint16_t*>(target.ScanLine(y))[x]; };

    target.Canvas().Draw(1, 1, sprite);  // not transparent: everything copied
    EXPECT_EQ(px(1, 1), 0x1111);
    target.SetSize(4, 3);
    sprite.Transparent = true;
    target.Canvas().Draw(1, 1, sprite);
    EXPECT_EQ(px(1, 1), 0);
    EXPECT_EQ(px(2, 1), 0x2222);
    EXPECT_EQ(px(3, 1), 0);
    EXPECT_EQ(px(1, 2), 0);
    EXPECT_EQ(px(3, 2), 0x4444);

    target.SetSize(4, 3);
    // An explicit colour replaces the lower left one: 0x1111 is now drawn and 0x4444 left out.
    sprite.TransparentColor = ColorFrom565(0x4444);
    // Sprite column 1 lands in target column 0, and column 2 in column 1.
    target.Canvas().Draw(-1, 0, sprite);  // clipped on the left
    EXPECT_EQ(px(0, 0), 0x2222);
    EXPECT_EQ(px(1, 0), 0x1111);
    EXPECT_EQ(px(1, 1), 0);
}

TEST(Surface, EightBitPicturesDrawThroughTheirColourTable) {
    TBitmap sprite(2, 2, pf8bit);
    sprite.Palette[0] = RGBHex(0xFF00FF);
    sprite.Palette[7] = RGBHex(0x00FF00);
    // Transparency is decided by colour and not by index: index 9 is skipped although the lower
    // left pixel has index 0.
    sprite.Palette[9] = RGBHex(0xFF00FF);  // same colour as entry 0: left out too
    sprite.ScanLine(0)[0] = 7, sprite.ScanLine(0)[1] = 9;
    sprite.ScanLine(1)[0] = 0, sprite.ScanLine(1)[1] = 7;
    sprite.Transparent = true;
    TBitmap target(2, 2, pf16bit);
    target.Canvas().Draw(0, 0, sprite);
    auto px = [&](int x, int y) { return reinterpret_cast<uint16_t*>(target.ScanLine(y))[x]; };
    EXPECT_EQ(px(0, 0), 0x07E0);
    EXPECT_EQ(px(1, 0), 0);
    EXPECT_EQ(px(0, 1), 0);
    EXPECT_EQ(px(1, 1), 0x07E0);
    EXPECT_EQ(sprite.PixelColor(0, 0), RGBHex(0x00FF00));
}

TEST(Surface, StretchDrawScalesEachPixel) {
    TBitmap small(2, 2, pf16bit);
    auto* r0 = reinterpret_cast<uint16_t*>(small.ScanLine(0));
    auto* r1 = reinterpret_cast<uint16_t*>(small.ScanLine(1));
    r0[0] = 1, r0[1] = 2, r1[0] = 3, r1[1] = 4;
    TBitmap big(6, 6, pf16bit);
    // Two source pixels spread over four target pixels each way, so each becomes a 2 x 2 block and
    // the border stays untouched.
    big.Canvas().StretchDraw({1, 1, 5, 5}, small);
    const uint16_t want[6][6] = {{0, 0, 0, 0, 0, 0}, {0, 1, 1, 2, 2, 0}, {0, 1, 1, 2, 2, 0},
                                 {0, 3, 3, 4, 4, 0}, {0, 3, 3, 4, 4, 0}, {0, 0, 0, 0, 0, 0}};
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(reinterpret_cast<uint16_t*>(big.ScanLine(y))[x], want[y][x]);
}

TEST(Surface, ScanLineStepAndSize) {
    TBitmap pic(800, 600, pf16bit);
    // ScanLine returns byte pointers, so their difference is in bytes: 800 pixels of two bytes
    // make 1600, and 800 after the change to 8 bits.
    EXPECT_EQ(pic.ScanLine(1) - pic.ScanLine(0), pic.RowStep());
    EXPECT_EQ(pic.RowStep(), 1600);
    pic.SetPixelFormat(pf8bit);
    EXPECT_EQ(pic.ScanLine(1) - pic.ScanLine(0), 800);
    // Valid rows run from 0 to 599; one beyond gives null and not a pointer past the picture.
    EXPECT_EQ(pic.ScanLine(600), nullptr);
}

// ---------------------------------------------------------------- text

TEST(SurfaceText, WidthMatchesTheInkAndTheBackgroundStays) {
    const std::string texts[] = {"Vrávoravá hlídka", "Žluťoučký kůň", "W", "iiii", "Skore: 1234"};
    for (int size : {8, 10, 14, 24}) {
        for (const std::string& t : texts) {
            TBitmap pic(600, 80, pf16bit);
            TCanvas& c = pic.Canvas();
            // This colour may be rounded by the 16-bit format, so the scan below looks for it
            // after the same round trip; otherwise the whole background could count as ink.
            c.Brush.Color = RGBHex(0x203040);
            c.FillRect({0, 0, 600, 80});
            c.Font.Size = size;
            c.Font.Bold = true;
            c.Font.Color = clWhite;
            c.TextOut(50, 10, t);
            int w = c.TextWidth(t), h = c.TextHeight(t);
            // The bounds start inside out, so the first ink pixel sets all four, and right stays
            // -1 if nothing was drawn.
            int left = 600, right = -1, top = 80, bottom = -1;
            for (int y = 0; y < 80; ++y)
                for (int x = 0; x < 600; ++x)
                    if (pic.PixelColor(x, y) != ColorFrom565(ColorTo565(RGBHex(0x203040)))) {
                        left = std::min(left, x), right = std::max(right, x);
                        top = std::min(top, y), bottom = std::max(bottom, y);
                    }
            ASSERT_GE(right, 0) << t << " at " << size;
            // Side bearings are a pixel or two; the width is where the next text would start.
            EXPECT_GE(left, 50 - 1) << t << " at " << size;
            EXPECT_LE(left, 50 + 3) << t << " at " << size;
            EXPECT_LE(right, 50 + w) << t << " at " << size;
            // The last glyph may end short of the width by one pixel plus a third of the font
            // size, which is 9 pixels at size 24.
            EXPECT_GE(right, 50 + w - 1 - size / 3) << t << " at " << size;
            EXPECT_GE(top, 10) << t << " at " << size;
            EXPECT_LT(bottom, 10 + h) << t << " at " << size;
            EXPECT_EQ(c.PenX(), 50 + w);
        }
    }
}

TEST(SurfaceText, BoldIsWiderAndSizesGrow) {
    TBitmap pic(10, 10, pf16bit);
    TCanvas& c = pic.Canvas();
    std::string t = "Hráč 1";
    c.Font.Size = 10;
    int regular = c.TextWidth(t);
    c.Font.Bold = true;
    int bold = c.TextWidth(t);
    EXPECT_GT(bold, regular);
    // Each size must be strictly wider than the one before, even from 14 to 15, so neighbouring
    // sizes may not share one font.
    int last = 0;
    for (int size : {8, 10, 12, 14, 15, 18, 24}) {
        c.Font.Size = size;
        EXPECT_GT(c.TextWidth(t), last);
        last = c.TextWidth(t);
    }
    EXPECT_EQ(c.TextWidth(""), 0);
    // Accented letters are real glyphs, not boxes or gaps.
    c.Font.Size = 12;
    // Equal widths show that the accent is part of the glyph and takes no room of its own.
    EXPECT_EQ(c.TextWidth("Ž"), c.TextWidth("Z"));
}

// ---------------------------------------------------------------- BMP files

namespace {
std::string TempPath(const std::string& name) { return ::testing::TempDir() + "hlidka_" + name; }

void WriteBytes(const std::string& path, const std::string& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before a test loads it.
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

void Put32(std::string& d, uint32_t v) {
    // Low byte first, as BMP files store numbers: 1000 becomes E8 03 00 00.
    for (int i = 0; i < 4; ++i) d += char((v >> (8 * i)) & 0xFF);
}
void Put16(std::string& d, uint16_t v) {
    d += char(v & 0xFF);
    d += char(v >> 8);
}

// A BMP file made by hand, as another program would write it.
std::string MakeBmp(int w, int h, int bpp, int colours, const std::string& pixelRows) {
    std::string d = "BM";
    // File header, info header and four bytes per colour: with 8 colours the pixels start at 54 +
    // 32 = 86.
    uint32_t offset = 14 + 40 + uint32_t(colours) * 4;
    Put32(d, offset + uint32_t(pixelRows.size()));
    Put32(d, 0);
    Put32(d, offset);
    Put32(d, 40);
    Put32(d, uint32_t(w));
    // A positive height means the rows are stored from the bottom up.
    Put32(d, uint32_t(h));
    Put16(d, 1);
    Put16(d, uint16_t(bpp));
    Put32(d, 0);
    Put32(d, uint32_t(pixelRows.size()));
    Put32(d, 0);
    Put32(d, 0);
    Put32(d, uint32_t(colours));
    Put32(d, 0);
    for (int i = 0; i < colours; ++i) {  // blue, green, red, 0: entry i is (i, 2i, 3i) red first
        d += char(3 * i);
        d += char(2 * i);
        d += char(i);
        d += char(0);
    }
    return d + pixelRows;
}

// 3 x 2, bottom-up: the file's first row is the picture's lower row.
std::string EightBitFixture() {
    std::string rows;
    // The length is given because the padding byte is zero and the string would otherwise end
    // before it.
    rows += std::string("\x04\x05\x06\x00", 4);  // lower row, padded to 4 bytes
    rows += std::string("\x01\x02\x03\x00", 4);  // upper row
    return MakeBmp(3, 2, 8, 8, rows);
}
}  // namespace

TEST(SurfaceBmp, EightBitKeepsIndicesAndColourTable) {
    std::string path = TempPath("eight.bmp");
    WriteBytes(path, EightBitFixture());
    TBitmap pic;
    std::string error;
    ASSERT_TRUE(pic.LoadFromFile(path, &error)) << error;
    EXPECT_EQ(pic.PixelFormat(), pf8bit);
    EXPECT_EQ(pic.Width(), 3);
    EXPECT_EQ(pic.Height(), 2);
    // Listed from the top, the reverse of the order in the file, so the loader must turn the rows
    // over.
    const uint8_t want[2][3] = {{1, 2, 3}, {4, 5, 6}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(pic.ScanLine(y)[x], want[y][x]);
    // Entry 5 was written as red 5, green 10 and blue 15.
    EXPECT_EQ(pic.Palette[5], RGBHex(0x050A0F));
    EXPECT_EQ(pic.Palette[200], 0u);  // beyond the file's colours
    std::remove(path.c_str());
}

TEST(SurfaceBmp, TwentyFourBitBecomesSixteenBit) {
    std::string rows;
    // 2 x 2, each row 6 bytes + 2 padding; blue, green, red per pixel.
    rows += std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00", 8);  // lower: blue, green
    rows += std::string("\x00\x00\xFF\xFF\xFF\xFF\x00\x00", 8);  // upper: red, white
    std::string path = TempPath("rgb.bmp");
    WriteBytes(path, MakeBmp(2, 2, 24, 0, rows));
    // Starts with another size and format, so the load has to replace both.
    TBitmap pic(1, 1, pf8bit);
    ASSERT_TRUE(pic.LoadFromFile(path));
    EXPECT_EQ(pic.PixelFormat(), pf16bit);
    auto px = [&](int x, int y) { return reinterpret_cast<const uint16_t*>(pic.ScanLine(y))[x]; };
    EXPECT_EQ(px(0, 0), 0xF800);
    EXPECT_EQ(px(1, 0), 0xFFFF);
    EXPECT_EQ(px(0, 1), 0x001F);
    EXPECT_EQ(px(1, 1), 0x07E0);
    std::remove(path.c_str());
}

TEST(SurfaceBmp, SaveAndLoadGiveTheSamePicture) {
    // 37 pixels take 74 bytes, padded to 76 in the file; the indexed picture's rows of 5 are
    // padded to 8.
    TBitmap colour(37, 5, pf16bit);  // an odd width exercises the row padding
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 37; ++x) reinterpret_cast<uint16_t*>(colour.ScanLine(y))[x] = uint16_t(x * 1777 + y * 31);
    TBitmap indexed(5, 3, pf8bit);
    // The product is cut to 24 bits: entry 255 gives 0x010100FD, of which 0x0100FD is kept.
    for (int i = 0; i < 256; ++i) indexed.Palette[size_t(i)] = TColor(i * 0x010203 & 0xFFFFFF);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) indexed.ScanLine(y)[x] = uint8_t(x * 50 + y);

    for (TBitmap* original : {&colour, &indexed}) {
        std::string path = TempPath("roundtrip.bmp");
        std::string error;
        ASSERT_TRUE(original->SaveToFile(path, &error)) << error;
        TBitmap back;
        ASSERT_TRUE(back.LoadFromFile(path, &error)) << error;
        EXPECT_EQ(back.PixelFormat(), original->PixelFormat());
        ASSERT_EQ(back.Width(), original->Width());
        ASSERT_EQ(back.Height(), original->Height());
        for (int y = 0; y < back.Height(); ++y)
            EXPECT_EQ(0, std::memcmp(back.ScanLine(y), original->ScanLine(y), size_t(back.RowStep()))) << y;
        if (original->PixelFormat() == pf8bit) {
            EXPECT_EQ(back.Palette, original->Palette);
        }
        std::remove(path.c_str());
    }
}

TEST(SurfaceBmp, BrokenFilesAreRefusedWithTheirNameAndLeaveThePictureAlone) {
    std::string good = EightBitFixture();
    // Overwrites bytes in place and keeps the length, so each case breaks one header field only.
    // The offsets used are 10 for the start of the pixels, 14 for the header size, 18 for the
    // width, 28 for the bits per pixel, 30 for the compression and 46 for the colour count.
    auto patched = [&](size_t at, std::string bytes) { return good.substr(0, at) + bytes + good.substr(at + bytes.size()); };
    std::string huge;
    Put32(huge, 100000);
    std::string zero;
    Put32(zero, 0);
    std::string many;
    Put32(many, 1000);
    std::string far;
    // Only 16 below 2^31, so adding a larger size to it in signed 32-bit arithmetic would
    // overflow.
    Put32(far, 0x7FFFFFF0);
    struct tcase {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"wrong magic", patched(0, "PK")},
        {"huge width", patched(18, huge)},
        {"zero width", patched(18, zero)},
        {"four bits per pixel", patched(28, std::string("\x04\x00", 2))},
        {"compressed", patched(30, std::string("\x01\x00\x00\x00", 4))},
        {"colour table larger than 256", patched(46, many)},
        {"pixel data beyond the end", patched(10, far)},
        {"unknown header size", patched(14, std::string("\x07\x00\x00\x00", 4))},
        {"empty file", ""},
    };
    std::string path = TempPath("broken.bmp");
    for (const auto& k : cases) {
        WriteBytes(path, k.bytes);
        // A picture with known size and format shows whether a failed load has changed anything.
        TBitmap pic(2, 2, pf16bit);
        std::string error;
        EXPECT_FALSE(pic.LoadFromFile(path, &error)) << k.name;
        EXPECT_NE(error.find(path), std::string::npos) << k.name << ": " << error;
        EXPECT_EQ(pic.Width(), 2) << k.name;
        EXPECT_EQ(pic.PixelFormat(), pf16bit) << k.name;
    }
    // Every truncation of a good file is refused, none read past the end;
    // only the padding after the last row may be missing.
    for (size_t n = 0; n + 1 < good.size(); ++n) {
        // The good file has 94 bytes and n ends at 92, which cuts off the padding byte and the
        // last pixel with it. The length 93, where only padding is missing, is left out.
        WriteBytes(path, good.substr(0, n));
        TBitmap pic;
        EXPECT_FALSE(pic.LoadFromFile(path)) << n << " bytes";
    }
    std::remove(path.c_str());
    std::string error;
    TBitmap pic;
    EXPECT_FALSE(pic.LoadFromFile(TempPath("no-such-picture.bmp"), &error));
    EXPECT_NE(error.find("no-such-picture.bmp"), std::string::npos);
    // A link to a device is refused before anything is read from it.
    const std::string zeroLink = TempPath("zero.bmp");
    // symlink fails if the name exists, so a link left by an earlier run goes first; remove
    // deletes the link and not the device.
    std::remove(zeroLink.c_str());
    ASSERT_EQ(::symlink("/dev/zero", zeroLink.c_str()), 0);
    EXPECT_FALSE(pic.LoadFromFile(zeroLink, &error));
    EXPECT_NE(error.find(zeroLink + ": damaged file (not a regular file)"), std::string::npos) << error;
    std::remove(zeroLink.c_str());
}

TEST(SurfaceBmp, SixteenAndThirtyTwoBitFilesWithTheirMasks) {
    // One pure red pixel in each layout a paint program may write.
    struct tcase {
        const char* name;
        int bpp;
        bool bitfields;
        uint32_t masks[3];
        uint32_t redPixel;
    } cases[] = {
        {"16-bit 5-5-5", 16, false, {0, 0, 0}, 0x7C00},
        {"16-bit 5-6-5 masks", 16, true, {0xF800, 0x07E0, 0x001F}, 0xF800},
        {"32-bit", 32, false, {0, 0, 0}, 0x00FF0000},
        {"32-bit masks in the top byte", 32, true, {0xFF000000, 0x00FF0000, 0x0000FF00}, 0xFF000000},
    };
    std::string path = TempPath("masks.bmp");
    for (const auto& k : cases) {
        std::string d = "BM";
        // With masks, three words of 4 bytes follow the header and push the pixels from 54 to 66.
        uint32_t offset = 14 + 40 + (k.bitfields ? 12 : 0);
        Put32(d, offset + 4);
        Put32(d, 0);
        Put32(d, offset);
        Put32(d, 40);
        Put32(d, 1);
        Put32(d, 1);
        Put16(d, 1);
        Put16(d, uint16_t(k.bpp));
        // Compression 3 says that colour masks follow; 0 means plain pixels in the standard
        // layout.
        Put32(d, k.bitfields ? 3 : 0);
        Put32(d, 4);
        for (int i = 0; i < 4; ++i) Put32(d, 0);
        if (k.bitfields)
            for (uint32_t m : k.masks) Put32(d, m);
        // Written low byte first, so a 16-bit pixel comes before its two padding bytes.
        Put32(d, k.redPixel);  // 16-bit files: the pixel and its row padding
        WriteBytes(path, d);
        TBitmap pic;
        std::string error;
        ASSERT_TRUE(pic.LoadFromFile(path, &error)) << k.name << ": " << error;
        EXPECT_EQ(pic.PixelFormat(), pf16bit) << k.name;
        // Full red must come out the same from each layout: 0x7C00 has its five red bits one place
        // lower than 0xF800.
        EXPECT_EQ(reinterpret_cast<const uint16_t*>(pic.ScanLine(0))[0], 0xF800) << k.name;
    }
    std::remove(path.c_str());
}
