// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/assetgen/paint.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "content/lang.h"

// Paints the props, scene and staggering lettering that the menu pictures are built from, straight
// onto an Image the caller owns. Each painter stacks shapes back to front, mostly opaque ones, so
// the order of calls is the picture: outline, then body, then shading and highlights. Random
// detail comes from an ArtRandom made afresh inside the function, so nothing is shared between
// calls and a given seed repeats the same picture. The rounded box serves the ribbon and the pub
// sign, the star points serve the badge, and the character splitter serves the wobbly text.
void FillRoundRect(Image& img, int x1, int y1, int x2, int y2, int r, Rgb c) {
    // A radius over half the box would make the corner arcs overlap, so it is cut down: a 20 x 8
    // box asked for r = 10 gets r = 4.
    r = std::min({r, (x2 - x1) / 2, (y2 - y1) / 2});
    img.FillRect(x1 + r, y1, x2 - r, y2, c);
    img.FillRect(x1, y1 + r, x2, y2 - r, c);
    for (int y = 0; y < r; y++)
        for (int x = 0; x < r; x++) {
            // Distance from the pixel's centre to the centre of the corner's arc. With r = 10 the
            // pixel (0, 0) gives 9.5 and 9.5, 180.5 > 100, and is left alone; (0, 9) gives 9.5 and
            // 0.5, 90.5, and is painted. The other three corners mirror this one, with - 1 because
            // x2 and y2 are excluded.
            double dx = r - x - 0.5, dy = r - y - 0.5;
            if (dx * dx + dy * dy > r * r) continue;
            img.Set(x1 + x, y1 + y, c), img.Set(x2 - 1 - x, y1 + y, c);
            img.Set(x1 + x, y2 - 1 - y, c), img.Set(x2 - 1 - x, y2 - 1 - y, c);
        }
}

// Paints only the four bars; pixels at least width away from every edge keep what was there. The
// seed moves the knots alone, since the grain comes from sines of the position.
void WoodFrame(Image& img, int x1, int y1, int x2, int y2, int width, Rgb wood, uint32_t seed) {
    ArtRandom rnd(seed);
    for (int y = y1; y < y2; y++)
        for (int x = x1; x < x2; x++) {
            int dl = x - x1, dr = x2 - 1 - x, dt = y - y1, db = y2 - 1 - y;
            int d = std::min({dl, dr, dt, db});
            if (d >= width) continue;
            // The nearer pair of edges decides which bar a pixel belongs to, which mitres the
            // corners along the diagonal; a tie goes to the top or bottom bar.
            bool side = std::min(dl, dr) < std::min(dt, db);  // grain runs along each bar
            int along = side ? y : x, across = side ? std::min(dl, dr) : std::min(dt, db);
            double grain = std::sin(along * 0.05 + across * 1.7 + std::sin(along * 0.013) * 3);
            Rgb c = Shade(wood, grain > 0.75 ? 0.78 : grain < -0.85 ? 1.12 : 1.0);
            // Raised bevel: lit from the top left.
            if (d == 0 || d == width - 1) c = Shade(wood, 0.45);
            else if (d == 1) c = (dl == d || dt == d) ? Shade(wood, 1.35) : Shade(wood, 0.7);
            else if (d == width - 2) c = (dl == d || dt == d) ? Shade(wood, 0.72) : Shade(wood, 1.25);
            img.Set(x, y, c);
        }
    // A few knots.
    for (int i = 0; i < 6; i++) {
        // k picks the bar: 0 top, 1 bottom, 2 left, 3 right. The knot sits on the bar's middle
        // line, starting 30 pixels from the corner: on a 400-pixel side, 30 to 369 along it. The
        // ellipses are longer in the direction of the grain.
        int k = rnd.Below(4), t = width / 2;
        int x = k < 2 ? x1 + 30 + rnd.Below(std::max(1, x2 - x1 - 60)) : (k == 2 ? x1 + t : x2 - 1 - t);
        int y = k >= 2 ? y1 + 30 + rnd.Below(std::max(1, y2 - y1 - 60)) : (k == 0 ? y1 + t : y2 - 1 - t);
        img.FillEllipse(x, y, k < 2 ? 4 : 2, k < 2 ? 2 : 4, Shade(wood, 0.62));
        img.FillEllipse(x, y, k < 2 ? 2 : 1, k < 2 ? 1 : 2, Shade(wood, 0.45));
    }
}

namespace {

// Returns the flat x, y list FillPolygon takes, with tips at radius r (even i) alternating with
// notches at r * inner. Angles run clockwise from straight up, so six points make 12 corners 30
// degrees apart.
std::vector<double> StarPoints(double cx, double cy, double r, double inner, int points, double turn) {
    std::vector<double> xy;
    for (int i = 0; i < points * 2; i++) {
        double a = turn + i * std::numbers::pi / points, rr = (i % 2) ? r * inner : r;
        xy.push_back(cx + std::sin(a) * rr);
        xy.push_back(cy - std::cos(a) * rr);
    }
    return xy;
}

}  // namespace

// The rims and offsets are fixed in pixels and the lettering stays at scale 1, so another r
// changes the proportions as well as the size.
void PoliceStar(Image& img, int cx, int cy, int r, Rgb gold) {
    img.FillPolygon(StarPoints(cx + 3, cy + 4, r + 3, 0.55, 6, 0.1), 0x180808);  // shadow
    img.FillPolygon(StarPoints(cx, cy, r + 3, 0.55, 6, 0.1), 0x3A2204);
    img.FillPolygon(StarPoints(cx, cy, r, 0.55, 6, 0.1), Shade(gold, 0.8));
    img.FillPolygon(StarPoints(cx - 2, cy - 2, r - 5, 0.55, 6, 0.1), gold);
    img.FillPolygon(StarPoints(cx - 4, cy - 5, r * 0.45, 0.5, 6, 0.1), Shade(gold, 1.18));
    // Balls on the tips, as on a real badge.
    for (int i = 0; i < 6; i++) {
        // Must use the same turn (0.1) and point count (6) as the stars above, or the balls come
        // off the tips.
        double a = 0.1 + i * std::numbers::pi / 3;
        double x = cx + std::sin(a) * (r + 1), y = cy - std::cos(a) * (r + 1);
        img.FillCircle(x, y, 5, 0x3A2204);
        img.FillCircle(x, y, 3.6, gold);
        img.FillCircle(x - 1, y - 1, 1.5, Shade(gold, 1.3));
    }
    double rc = r * 0.48;
    img.FillCircle(cx, cy, rc + 3, 0x3A2204);
    img.FillCircle(cx, cy, rc + 1, Shade(gold, 1.15));
    img.FillCircle(cx, cy, rc - 2, 0x1E3A86);
    img.FillCircle(cx - 3, cy - 3, rc - 8, 0x2A4CA8);
    TextStyle st;
    st.scale = 1, st.bold = 1, st.top = 0xFFF0A0, st.bottom = 0xF0C040, st.shadowX = 1, st.shadowY = 1, st.shadowColour = 0x0A1030;
    // Not passed through TrC: the board carrying this badge is painted once for all languages.
    DrawTextCentred(img, cx, cy - 4, "HLÍDKA", st);
}

void Bottle(Image& img, int cx, int bottom, double s, Rgb glass, bool label) {
    // Bottle units to pixels: x from the middle line, y upwards from the base. With s = 1.4 the
    // 16-unit body is 22.4 pixels wide.
    auto P = [&](double x, double y) { return std::vector<double>{cx + x * s, bottom - y * s}; };
    std::vector<double> shape;
    for (auto [x, y] : std::vector<std::pair<double, double>>{{-8, 0}, {-8, 30}, {-6, 36}, {-3, 40}, {-3, 52},
                                                              {3, 52}, {3, 40}, {6, 36}, {8, 30}, {8, 0}}) {
        auto p = P(x, y);
        shape.insert(shape.end(), p.begin(), p.end());
    }
    std::vector<double> outline;
    for (auto [x, y] : std::vector<std::pair<double, double>>{{-9.5, -1}, {-9.5, 30}, {-7, 37}, {-4.5, 41}, {-4.5, 54},
                                                              {4.5, 54}, {4.5, 41}, {7, 37}, {9.5, 30}, {9.5, -1}}) {
        auto p = P(x, y);
        outline.insert(outline.end(), p.begin(), p.end());
    }
    img.FillPolygon(outline, 0x140A06);
    img.FillPolygon(shape, glass);
    // Darker right side, a bright stripe on the left: round glass.
    img.FillRect(int(cx + 3 * s), int(bottom - 30 * s), int(cx + 8 * s), bottom, Shade(glass, 0.72));
    img.FillRect(int(cx - 6 * s), int(bottom - 28 * s), int(cx - 4 * s), int(bottom - 3 * s), Mix(glass, 0xFFFFFF, 0.45));
    // The + 1 keeps this thin stripe at least one pixel wide after truncation, even at a small s.
    img.FillRect(int(cx - 2 * s), int(bottom - 49 * s), int(cx - 1 * s + 1), int(bottom - 41 * s), Mix(glass, 0xFFFFFF, 0.4));
    // Cap.
    img.FillRect(int(cx - 3.5 * s), int(bottom - 55 * s), int(cx + 3.5 * s + 1), int(bottom - 51 * s), 0xD8B030);
    img.FillRect(int(cx - 3.5 * s), int(bottom - 52 * s), int(cx + 3.5 * s + 1), int(bottom - 51 * s), 0x8A6A18);
    if (label) {
        // Laid over the glass shading, so the label needs its own darker strip, over the same 3 to
        // 8 units, to look wrapped round the bottle.
        img.FillRect(int(cx - 8 * s), int(bottom - 24 * s), int(cx + 8 * s), int(bottom - 10 * s), 0xF2E2B0);
        img.FillRect(int(cx - 8 * s), int(bottom - 24 * s), int(cx + 8 * s), int(bottom - 23 * s), 0xC84030);
        img.FillRect(int(cx - 8 * s), int(bottom - 11 * s), int(cx + 8 * s), int(bottom - 10 * s), 0xC84030);
        img.FillRect(int(cx + 3 * s), int(bottom - 23 * s), int(cx + 8 * s), int(bottom - 11 * s), 0xC8B488);
        img.FillCircle(cx - 0.5 * s, bottom - 17 * s, 3 * s, 0xC84030);
    }
}

void Ribbon(Image& img, int x1, int y1, int x2, int y2, Rgb top, Rgb bottom, Rgb outline) {
    FillRoundRect(img, x1 - 2, y1 - 2, x2 + 2, y2 + 2, 10, outline);
    // A scratch mask: 0x000001 marks the rounded shape and the red is only background, never
    // copied. This lets the bands below follow the round corners.
    Image fill(x2 - x1, y2 - y1, 0xFF0000);
    FillRoundRect(fill, 0, 0, fill.w, fill.h, 8, 0x000001);
    int bands = 6;
    for (int y = 0; y < fill.h; y++) {
        // Steps the gradient into six flat bands, t = 0, 0.2 ... 1. For a 38-pixel ribbon the last
        // row gives floor(5.84) / 5 = 1, exactly the bottom colour.
        double t = std::floor(double(y) / fill.h * bands) / (bands - 1);
        Rgb c = y < 3 ? Mix(top, 0xFFFFFF, 0.45) : Mix(top, bottom, t);
        for (int x = 0; x < fill.w; x++)
            if (fill.Get(x, y) == 0x000001) img.Set(x1 + x, y1 + y, c);
    }
}

void BeerMug(Image& img, int x, int y, double s) {
    auto R = [&](double a, double b, double c, double d, Rgb col) {
        img.FillRect(int(x + a * s), int(y + b * s), int(x + c * s), int(y + d * s), col);
    };
    // Handle on the left, the glass points to the right at the text.
    img.FillEllipse(x + 7 * s, y + 24 * s, 7 * s, 9 * s, 0x2A1004);
    // The hole in the handle is painted in the red the menu leaves out of highlighted items, so it
    // shows through only on a picture keyed that way.
    img.FillEllipse(x + 7 * s, y + 24 * s, 4 * s, 6 * s, 0xFF0000);
    R(8, 10, 34, 44, 0x2A1004);
    R(10, 14, 32, 42, 0xE8A020);
    R(12, 16, 15, 40, 0xFFD870);
    R(27, 14, 32, 42, 0xB87010);
    for (int i = 0; i < 4; i++) img.FillCircle(x + (17 + i * 3) * s, y + (34 - i * 5) * s, 1.1 * s, 0xFFE8A0);
    // Foam spilling over the rim.
    img.FillCircle(x + 13 * s, y + 11 * s, 6 * s, 0x2A1004);
    img.FillCircle(x + 22 * s, y + 9 * s, 7 * s, 0x2A1004);
    img.FillCircle(x + 30 * s, y + 11 * s, 6 * s, 0x2A1004);
    img.FillCircle(x + 13 * s, y + 11 * s, 4.6 * s, 0xFFF8E8);
    img.FillCircle(x + 22 * s, y + 9 * s, 5.6 * s, 0xFFFFFF);
    img.FillCircle(x + 30 * s, y + 11 * s, 4.6 * s, 0xF4ECD8);
    R(9, 12, 34, 16, 0xFFF8E8);
    img.FillCircle(x + 33 * s, y + 18 * s, 2.2 * s, 0xF4ECD8);
}

// Positions are fixed for an 800 x 600 picture. One generator runs through stars, houses and
// cobbles, so an added or removed draw changes everything random painted after it.
void NightStreet(Image& img) {
    ArtRandom rnd(2024);
    // Sky in crisp bands, deep blue above, warm violet over the roofs.
    const int bands = 14;
    for (int i = 0; i < bands; i++) {
        int y1 = i * 420 / bands, y2 = (i + 1) * 420 / bands;
        img.FillRect(0, y1, 800, y2, Mix(0x120A26, 0x5A2448, double(i) / (bands - 1)));
    }
    for (int i = 0; i < 90; i++) {
        int x = rnd.Below(800), y = rnd.Below(300);
        Rgb c = rnd.Below(3) ? 0xB8B0D0 : 0xFFF4C8;
        img.Set(x, y, c);
        if (rnd.Below(6) == 0) img.Set(x + 1, y, c), img.Set(x, y + 1, c), img.Set(x + 1, y + 1, c);
    }
    // Moon.
    img.FillCircle(690, 92, 52, Mix(0x1A0E2C, 0xF4E8B0, 0.12));
    img.FillCircle(690, 92, 44, Mix(0x1A0E2C, 0xF4E8B0, 0.22));
    img.FillCircle(690, 92, 36, 0xF4E8B0);
    img.FillCircle(678, 84, 7, 0xE2D498);
    img.FillCircle(702, 104, 5, 0xE2D498);
    img.FillCircle(700, 80, 3, 0xE2D498);
    // Roofs of the town.
    int x = -20;
    int k = 0;
    while (x < 820) {
        // Tops fall between 300 and 389, above the sky's end at 420, so the walls leave no
        // unpainted gap behind them.
        int w = 50 + rnd.Below(80), top = 300 + rnd.Below(90);
        Rgb wall = (k++ % 2) ? 0x22163A : 0x2A1C44;
        img.FillRect(x, top, x + w, 460, wall);
        if (rnd.Below(2)) img.FillPolygon({double(x - 4), double(top), double(x + w / 2), double(top - 26), double(x + w + 4), double(top)}, 0x1A1030);
        else img.FillRect(x + w / 4, top - 18, x + w / 4 + 10, top, 0x1A1030);  // chimney
        for (int wy = top + 12; wy < 440; wy += 22)
            for (int wx = x + 8; wx + 8 < x + w - 4; wx += 16)
                img.FillRect(wx, wy, wx + 8, wy + 11, rnd.Below(3) == 0 ? 0xF8C860 : 0x1A1230);
        x += w;
    }
    // The pub on the left, where the patrol's night began.
    img.FillRect(0, 250, 250, 470, 0x6E2E22);
    for (int by = 254; by < 470; by += 8)
        for (int bx = ((by / 8) % 2) * 12 - 12; bx < 250; bx += 24) {
            img.FillRect(bx, by, bx + 24, by + 1, 0x4A1C16);
            img.FillRect(bx, by, bx + 1, by + 8, 0x4A1C16);
        }
    img.FillRect(0, 240, 262, 252, 0x3A1410);
    img.FillRect(30, 330, 150, 430, 0x2A0E0A);
    img.FillRect(34, 334, 146, 426, 0xF8B048);
    img.FillRect(34, 334, 146, 350, 0xFFD890);
    img.FillRect(88, 334, 92, 426, 0x2A0E0A);
    img.FillRect(34, 378, 146, 382, 0x2A0E0A);
    img.FillRect(175, 350, 235, 470, 0x2A0E0A);
    img.FillRect(179, 354, 231, 470, 0x5A3418);
    img.FillCircle(222, 412, 3, 0xE8C050);
    // Hanging sign.
    img.FillRect(60, 270, 62, 286, 0x1A0A06);
    img.FillRect(140, 270, 142, 286, 0x1A0A06);
    FillRoundRect(img, 40, 284, 164, 318, 5, 0x2A1206);
    FillRoundRect(img, 43, 287, 161, 315, 4, 0xE0A040);
    TextStyle st;
    st.scale = 2, st.bold = 1, st.top = 0x4A1A06, st.bottom = 0x2A0E02;
    // Translated, so the scene depends on the language set before the call; the word has to fit
    // the 118 pixels inside the sign's rim.
    DrawTextCentred(img, 102, 294, TrC("title", "PUB"), st);
    // Light falls out of the window onto the street.
    img.FillPolygon({34, 470, 146, 470, 200, 560, -20, 560}, 0xF8B048, 0.18);
    // Street lamp with its cone of light.
    img.FillPolygon({600, 262, 630, 262, 690, 470, 540, 470}, 0xFFE8A0, 0.1);
    img.FillRect(612, 262, 618, 470, 0x140C18);
    img.FillRect(606, 462, 624, 470, 0x140C18);
    img.FillPolygon({598, 262, 632, 262, 626, 236, 604, 236}, 0x140C18);
    img.FillRect(604, 244, 626, 260, 0xFFE8A0);
    img.FillRect(604, 240, 626, 244, 0x140C18);
    // Cobbles.
    img.FillRect(0, 460, 800, 600, 0x2A2434);
    img.FillRect(0, 460, 800, 466, 0x4A4254);
    for (int row = 0; row < 12; row++) {
        // Rows spread out and stones grow taller towards the viewer: the first two centres are 11
        // pixels apart, the last two 18.
        int y = 472 + row * 11 + row * row / 3;
        for (int cx = (row % 2) * 14; cx < 820; cx += 28) {
            Rgb c = Mix(0x3A3446, 0x544C60, rnd.Unit());
            img.FillEllipse(cx, y, 12, 4 + row / 3, c);
        }
    }
    // Light on the street is blended after the cobbles, because they are opaque and would hide it.
    img.FillPolygon({34, 466, 146, 466, 220, 600, -60, 600}, 0xF8B048, 0.14);
    img.FillPolygon({560, 466, 670, 466, 720, 600, 510, 600}, 0xFFE8A0, 0.08);
}

namespace {

// Cuts UTF-8 into characters by the lead byte, so "á" stays one two-byte piece. Expects valid
// text; a cut-off last character is returned short, and empty text gives an empty list.
std::vector<std::string> SplitChars(const std::string& s) {
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

}  // namespace

void DrawWobbly(Image& img, int x, int y, const std::string& utf8, const TextStyle& st, double amp, double phase) {
    auto chars = SplitChars(utf8);
    // Each layer is drawn for the whole text before the next, so a letter's shadow or outline
    // never covers its neighbour's fill.
    for (int layer : {kShadowLayer, kOutlineLayer, kFillLayer}) {
        int cx = x;
        for (size_t i = 0; i < chars.size(); i++) {
            // Depends only on the letter's place, not the layer, so the three layers line up. The
            // second factor stays within 0.2 to 1, which keeps the shift within amp: with amp 9
            // and phase 0.9 the first letter drops 9 * 0.783 * 0.6, rounded to 4 pixels.
            int dy = int(std::lround(amp * std::sin(phase + i * 1.3) * (0.6 + 0.4 * std::sin(i * 2.7))));
            DrawText(img, cx, y + dy, chars[i], st, layer);
            cx += TextWidthPx(chars[i], st) - st.bold + st.spacing * st.scale;
        }
    }
}

void DrawWobblyCentred(Image& img, int cx, int y, const std::string& utf8, const TextStyle& st, double amp,
                       double phase) {
    // Letters shift only up and down, so the plain text's width serves for centring.
    DrawWobbly(img, cx - TextWidthPx(utf8, st) / 2, y, utf8, st, amp, phase);
}
