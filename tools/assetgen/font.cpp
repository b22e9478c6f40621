// SPDX-License-Identifier: GPL-3.0-or-later
// This file runs at every build, the sanitizer build included; keep it quick there too.
#pragma GCC optimize("O2")

#include "tools/assetgen/font.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace {

// Rows from the top of the capitals; row 6 is the baseline, rows 7 and 8
// hold descenders. Lower case sits in rows 2 to 6.
const std::map<char32_t, const char*> kBase = {
    {U'A', ".###.|#...#|#...#|#####|#...#|#...#|#...#"}, {U'B', "####.|#...#|#...#|####.|#...#|#...#|####."},
    {U'C', ".###.|#...#|#....|#....|#....|#...#|.###."}, {U'D', "####.|#...#|#...#|#...#|#...#|#...#|####."},
    {U'E', "#####|#....|#....|####.|#....|#....|#####"}, {U'F', "#####|#....|#....|####.|#....|#....|#...."},
    {U'G', ".###.|#...#|#....|#.###|#...#|#...#|.####"}, {U'H', "#...#|#...#|#...#|#####|#...#|#...#|#...#"},
    {U'I', "###|.#.|.#.|.#.|.#.|.#.|###"},               {U'J', "..###|...#.|...#.|...#.|...#.|#..#.|.##.."},
    {U'K', "#...#|#..#.|#.#..|##...|#.#..|#..#.|#...#"}, {U'L', "#....|#....|#....|#....|#....|#....|#####"},
    {U'M', "#...#|##.##|#.#.#|#.#.#|#...#|#...#|#...#"}, {U'N', "#...#|##..#|#.#.#|#.#.#|#..##|#...#|#...#"},
    {U'O', ".###.|#...#|#...#|#...#|#...#|#...#|.###."}, {U'P', "####.|#...#|#...#|####.|#....|#....|#...."},
    {U'Q', ".###.|#...#|#...#|#...#|#.#.#|#..#.|.##.#"}, {U'R', "####.|#...#|#...#|####.|#.#..|#..#.|#...#"},
    {U'S', ".####|#....|#....|.###.|....#|....#|####."}, {U'T', "#####|..#..|..#..|..#..|..#..|..#..|..#.."},
    {U'U', "#...#|#...#|#...#|#...#|#...#|#...#|.###."}, {U'V', "#...#|#...#|#...#|#...#|#...#|.#.#.|..#.."},
    {U'W', "#...#|#...#|#...#|#.#.#|#.#.#|##.##|#...#"}, {U'X', "#...#|#...#|.#.#.|..#..|.#.#.|#...#|#...#"},
    {U'Y', "#...#|#...#|.#.#.|..#..|..#..|..#..|..#.."}, {U'Z', "#####|....#|...#.|..#..|.#...|#....|#####"},
    {U'a', "||.###.|....#|.####|#...#|.####"},           {U'b', "#....|#....|####.|#...#|#...#|#...#|####."},
    {U'c', "||.###.|#....|#....|#....|.###."},           {U'd', "....#|....#|.####|#...#|#...#|#...#|.####"},
    {U'e', "||.###.|#...#|#####|#....|.###."},           {U'f', "..##|.#..|####|.#..|.#..|.#..|.#.."},
    {U'g', "||.####|#...#|#...#|#...#|.####|....#|.###."}, {U'h', "#....|#....|####.|#...#|#...#|#...#|#...#"},
    {U'i', ".#.|...|##.|.#.|.#.|.#.|###"},               {U'j', "..#|...|.##|..#|..#|..#|..#|#.#|.#."},
    {U'k', "#...|#...|#..#|#.#.|##..|#.#.|#..#"},         {U'l', "##.|.#.|.#.|.#.|.#.|.#.|###"},
    {U'm', "||##.#.|#.#.#|#.#.#|#.#.#|#.#.#"},           {U'n', "||####.|#...#|#...#|#...#|#...#"},
    {U'o', "||.###.|#...#|#...#|#...#|.###."},           {U'p', "||####.|#...#|#...#|#...#|####.|#....|#...."},
    {U'q', "||.####|#...#|#...#|#...#|.####|....#|....#"}, {U'r', "||#.##|##..|#...|#...|#..."},
    {U's', "||.####|#....|.###.|....#|####."},           {U't', ".#..|.#..|####|.#..|.#..|.#..|..##"},
    {U'u', "||#...#|#...#|#...#|#...#|.####"},           {U'v', "||#...#|#...#|#...#|.#.#.|..#.."},
    {U'w', "||#...#|#...#|#.#.#|#.#.#|.#.#."},           {U'x', "||#...#|.#.#.|..#..|.#.#.|#...#"},
    {U'y', "||#...#|#...#|#...#|#...#|.####|....#|.###."}, {U'z', "||#####|...#.|..#..|.#...|#####"},
    {U'0', ".###.|#...#|#..##|#.#.#|##..#|#...#|.###."}, {U'1', "..#..|.##..|..#..|..#..|..#..|..#..|.###."},
    {U'2', ".###.|#...#|....#|...#.|..#..|.#...|#####"}, {U'3', ".###.|#...#|....#|..##.|....#|#...#|.###."},
    {U'4', "...#.|..##.|.#.#.|#..#.|#####|...#.|...#."}, {U'5', "#####|#....|####.|....#|....#|#...#|.###."},
    {U'6', ".###.|#....|#....|####.|#...#|#...#|.###."}, {U'7', "#####|....#|...#.|..#..|.#...|.#...|.#..."},
    {U'8', ".###.|#...#|#...#|.###.|#...#|#...#|.###."}, {U'9', ".###.|#...#|#...#|.####|....#|....#|.###."},
    {U' ', "..."},
    {U'.', "||||||#"},
    {U',', "||||||.#|#."},
    {U'-', "|||####"},
    {U'!', "#|#|#|#|#||#"},
    {U'?', ".###.|#...#|....#|...#.|..#..||..#.."},
    {U':', "||#||||#"},
    {U'(', ".#|#.|#.|#.|#.|#.|.#"},
    {U')', "#.|.#|.#|.#|.#|.#|#."},
    {U'/', "....#|...#.|...#.|..#..|.#...|.#...|#...."},
    {U'+', "|..#..|..#..|#####|..#..|..#.."},
    {U'<', "|...#|..#.|.#..|#...|.#..|..#.|...#"},
    {U'>', "|#...|.#..|..#.|...#|..#.|.#..|#..."},
    {U'_', "|||||||#####"},
    {U'\'', "#|#"},
    {U'"', "#.#|#.#"},
    {U'*', "|#.#.#|.###.|#####|.###.|#.#.#"},
    {U'&', ".##..|#..#.|.##..|.#...|#.#.#|#..#.|.##.#"},
    {U'#', ".#.#.|#####|.#.#.|.#.#.|#####|.#.#."},
    {U'%', "##..#|##.#.|...#.|..#..|.#...|.#.##|#..##"},
    // Letters of the other languages the menus are drawn in.
    {U'ß', ".##..|#..#.|#..#.|#.#..|#..#.|#...#|#.##."},
    {U'ł', "##.|.#.|.##|##.|.#.|.#.|###"},
    {U'Ł', ".#...|.#...|.#.#.|.##..|##...|.#...|.####"},
    {U'¿', "..#..||..#..|.#...|#....|#...#|.###."},
    {U'¡', "#||#|#|#|#|#"},
    {U'œ', "||.#.#.|#.#.#|#.###|#.#..|.#.##"},
    {U'º', ".#.|#.#|.#.||###"},
    {U'ª', ".##|#.#|.##||###"},
    {U'’', "#|#"},
    {U'–', "|||#####"},
    {U'«', "||..#.#|.#.#.|#.#..|.#.#.|..#.#"},
    {U'»', "||#.#..|.#.#.|..#.#|.#.#.|#.#.."},
};

// Each value picks a case in the switch of GlyphOf, so a new mark needs both a value here and its
// pixels there.
enum Mark { kNone, kAcute, kCaron, kRing, kApostrophe, kGrave, kCircumflex, kDiaeresis, kTilde, kDot, kCedilla, kOgonek };
// The base is looked up through GlyphOf again, so it may be any letter that function can draw by
// itself, the dotless ı included.
struct Composed {
    char32_t base;
    Mark mark;
};
// Small i takes its accents on the dotless ı, since the dot of i sits in a row the marks use.
// GlyphOf searches kBase first, so a letter listed in both tables would get its kBase drawing. No
// letter may lead back to itself as a base, or the lookup would never end.
const std::map<char32_t, Composed> kComposed = {
    {U'á', {U'a', kAcute}}, {U'é', {U'e', kAcute}}, {U'í', {U'ı', kAcute}}, {U'ó', {U'o', kAcute}},
    {U'ú', {U'u', kAcute}}, {U'ý', {U'y', kAcute}}, {U'Á', {U'A', kAcute}}, {U'É', {U'E', kAcute}},
    {U'Í', {U'I', kAcute}}, {U'Ó', {U'O', kAcute}}, {U'Ú', {U'U', kAcute}}, {U'Ý', {U'Y', kAcute}},
    {U'č', {U'c', kCaron}}, {U'ě', {U'e', kCaron}}, {U'ň', {U'n', kCaron}}, {U'ř', {U'r', kCaron}},
    {U'š', {U's', kCaron}}, {U'ž', {U'z', kCaron}}, {U'Č', {U'C', kCaron}}, {U'Ě', {U'E', kCaron}},
    {U'Ň', {U'N', kCaron}}, {U'Ř', {U'R', kCaron}}, {U'Š', {U'S', kCaron}}, {U'Ž', {U'Z', kCaron}},
    {U'Ď', {U'D', kCaron}}, {U'Ť', {U'T', kCaron}}, {U'ů', {U'u', kRing}},  {U'Ů', {U'U', kRing}},
    {U'ď', {U'd', kApostrophe}}, {U'ť', {U't', kApostrophe}},
    // Slovak, German, Polish, French and Spanish.
    {U'ĺ', {U'l', kAcute}}, {U'Ĺ', {U'L', kAcute}}, {U'ŕ', {U'r', kAcute}}, {U'Ŕ', {U'R', kAcute}},
    {U'ľ', {U'l', kApostrophe}}, {U'Ľ', {U'L', kApostrophe}}, {U'ô', {U'o', kCircumflex}}, {U'Ô', {U'O', kCircumflex}},
    {U'ä', {U'a', kDiaeresis}}, {U'ö', {U'o', kDiaeresis}}, {U'ü', {U'u', kDiaeresis}}, {U'Ä', {U'A', kDiaeresis}},
    {U'Ö', {U'O', kDiaeresis}}, {U'Ü', {U'U', kDiaeresis}}, {U'ë', {U'e', kDiaeresis}}, {U'ï', {U'ı', kDiaeresis}},
    {U'ÿ', {U'y', kDiaeresis}}, {U'Ë', {U'E', kDiaeresis}}, {U'Ï', {U'I', kDiaeresis}},
    {U'ą', {U'a', kOgonek}}, {U'ę', {U'e', kOgonek}}, {U'Ą', {U'A', kOgonek}}, {U'Ę', {U'E', kOgonek}},
    {U'ć', {U'c', kAcute}}, {U'ń', {U'n', kAcute}}, {U'ś', {U's', kAcute}}, {U'ź', {U'z', kAcute}},
    {U'Ć', {U'C', kAcute}}, {U'Ń', {U'N', kAcute}}, {U'Ś', {U'S', kAcute}}, {U'Ź', {U'Z', kAcute}},
    {U'ż', {U'z', kDot}}, {U'Ż', {U'Z', kDot}},
    {U'à', {U'a', kGrave}}, {U'è', {U'e', kGrave}}, {U'ì', {U'ı', kGrave}}, {U'ò', {U'o', kGrave}}, {U'ù', {U'u', kGrave}},
    {U'À', {U'A', kGrave}}, {U'È', {U'E', kGrave}}, {U'Ù', {U'U', kGrave}},
    {U'â', {U'a', kCircumflex}}, {U'ê', {U'e', kCircumflex}}, {U'î', {U'ı', kCircumflex}}, {U'û', {U'u', kCircumflex}},
    {U'Â', {U'A', kCircumflex}}, {U'Ê', {U'E', kCircumflex}}, {U'Î', {U'I', kCircumflex}}, {U'Û', {U'U', kCircumflex}},
    {U'ç', {U'c', kCedilla}}, {U'Ç', {U'C', kCedilla}},
    {U'ñ', {U'n', kTilde}}, {U'Ñ', {U'N', kTilde}}, {U'ã', {U'a', kTilde}}, {U'õ', {U'o', kTilde}},
};

// A glyph on the 13-row grid: rows 0..3 above the capitals hold accents.
struct Glyph {
    // Width in font pixels. Each row holds exactly this many characters; code that widens a glyph
    // must change both together.
    int w = 0;
    std::vector<std::string> rows;  // 13 rows of '#' and '.'
};
// Four rows for accents, seven for the capitals and two for descenders make 13. Pattern row i
// lands in grid row 4 + i, which puts the baseline in grid row 10.
constexpr int kAbove = 4, kRows = 13;

// Splits the pattern at each '|' and copies it into a blank grid. Empty pieces count as blank
// rows: the full stop "||||||#" has six of them, so its one pixel lands in grid row 4 + 6 = 10, on
// the baseline.
Glyph Parse(const char* pattern) {
    Glyph g;
    std::vector<std::string> rows;
    std::string cur;
    // The end of the string has to close the last row just as '|' does, so the loop leaves only
    // after pushing it.
    for (const char* p = pattern;; p++) {
        if (*p == '|' || *p == 0) {
            rows.push_back(cur);
            cur.clear();
            if (*p == 0) break;
        } else {
            cur += *p;
        }
    }
    // The widest row sets the width; shorter rows stay '.' on their right, so patterns may leave
    // out trailing blanks.
    for (auto& r : rows) g.w = std::max(g.w, int(r.size()));
    g.rows.assign(kRows, std::string(size_t(g.w), '.'));
    // A pattern may have at most 9 rows, since 4 + 9 fills the grid and nothing here checks for
    // more.
    for (size_t i = 0; i < rows.size(); i++)
        for (size_t j = 0; j < rows[i].size(); j++) g.rows[kAbove + i][j] = rows[i][j];
    return g;
}

// Tries the dotless ı, then the drawn letters, then the composed ones, and falls back to a box.
// The glyph is returned by value, so adding a mark changes only this copy and never the tables.
Glyph GlyphOf(char32_t c) {
    // Has no entry in kBase, so it must be caught here for the accented forms of i to find their
    // base.
    if (c == U'ı') return Parse("||##.|.#.|.#.|.#.|###");
    auto b = kBase.find(c);
    if (b != kBase.end()) return Parse(b->second);
    auto k = kComposed.find(c);
    // The box is an ordinary glyph five pixels wide, so unknown letters take up room in the width
    // and the mask like any other.
    if (k == kComposed.end()) return Parse("#####|#...#|#...#|#...#|#...#|#...#|#####");  // shows a missing letter plainly
    // Goes one level deep, as the bases in kComposed are all drawn letters or the dotless ı.
    Glyph g = GlyphOf(k->second.base);
    // Marks over capitals and over the tall small l sit higher.
    bool capital = (k->second.base >= U'A' && k->second.base <= U'Z') || k->second.base == U'l';
    // Capitals start in grid row 4, so their marks end in row 2 with row 3 left blank. Small
    // letters start in row 6 and their marks end in row 5, directly above. Marks grow upwards from
    // here.
    int bottom = capital ? kAbove - 2 : kAbove + 1;  // lowest row of the mark
    // Columns outside the glyph are dropped, but a row past the bottom is not checked: marks must
    // stay within row 12, which the cedilla and ogonek reach.
    auto put = [&](int row, int col) {
        if (row >= 0 && col >= 0 && col < g.w) g.rows[size_t(row)][size_t(col)] = '#';
    };
    // The true middle for odd widths (5 gives 2); for even ones the column right of it (4 gives
    // 2).
    int mid = g.w / 2;
    switch (k->second.mark) {
        case kAcute:
            put(bottom, mid), put(bottom - 1, mid + 1);
            break;
        case kCaron:
            put(bottom, mid), put(bottom - 1, mid - 1), put(bottom - 1, mid + 1);
            break;
        case kRing:
            if (capital) {
                put(bottom, mid - 1), put(bottom, mid + 1), put(bottom - 1, mid), put(bottom, mid), put(bottom - 1, mid - 1), put(bottom - 1, mid + 1);
                // Leaves "###" over "#.#", an arch open towards the letter, where small letters
                // get a closed ring three rows high.
                g.rows[size_t(bottom)][size_t(mid)] = '.';
            } else {
                put(bottom, mid), put(bottom - 1, mid - 1), put(bottom - 1, mid + 1), put(bottom - 2, mid);
            }
            break;
        case kApostrophe:
            // The mark stands beside the letter, so all rows grow first, then the width, because
            // put tests columns against g.w. A ď goes from 5 to 7 columns: column 5 stays blank
            // and the mark fills column 6.
            for (auto& r : g.rows) r += "..";
            g.w += 2;
            put(kAbove, g.w - 1), put(kAbove + 1, g.w - 1);
            break;
        case kGrave:
            put(bottom, mid), put(bottom - 1, mid - 1);
            break;
        case kCircumflex:
            put(bottom, mid - 1), put(bottom - 1, mid), put(bottom, mid + 1);
            break;
        case kDiaeresis:
            put(bottom, mid - 1), put(bottom, mid + 1);
            break;
        case kTilde:
            put(bottom, mid - 2), put(bottom - 1, mid - 1), put(bottom, mid), put(bottom - 1, mid + 1);
            break;
        case kDot:
            put(bottom, mid);
            break;
        case kCedilla:
            // Grid rows 11 and 12 lie just below the baseline, in the descender rows.
            put(kAbove + 7, mid), put(kAbove + 8, mid - 1);
            break;
        case kOgonek:
            put(kAbove + 7, g.w - 2), put(kAbove + 8, g.w - 1);
            break;
        case kNone:
            break;
    }
    return g;
}

// Expects valid UTF-8. The lead byte gives the length and the top bits, and each following byte
// adds six more: "č" is C4 8D, so 4 shifted by six is 256, plus 0x0D gives 269, which is U+010D.
std::u32string Decode(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        // Unsigned, because where char is signed a byte from 0x80 up would be negative and pass
        // for ASCII.
        unsigned char c = s[i];
        int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t cp = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
        // The length test keeps a sequence cut off by the end of the string from reading past it.
        for (int k = 1; k < n && i + k < s.size(); k++) cp = (cp << 6) | (s[i + k] & 0x3F);
        out += cp;
        i += n;
    }
    return out;
}

}  // namespace

// Must add up the same advances as RenderTextMask, which sizes its mask with this. With the
// default style "AI" gives 5 * 2 + 2 + 3 * 2 + 1 = 19.
int TextWidthPx(const std::string& utf8, const TextStyle& st) {
    int w = 0;
    std::u32string t = Decode(utf8);
    for (size_t i = 0; i < t.size(); i++) {
        w += GlyphOf(t[i]).w * st.scale;
        if (i + 1 < t.size()) w += st.spacing * st.scale;
    }
    // Counted once: between letters the extra bold pixels run into the following gap, and only the
    // last letter needs room for them. Empty text therefore measures st.bold.
    return w + st.bold;
}

TextMask RenderTextMask(const std::string& utf8, const TextStyle& st) {
    TextMask m;
    m.w = TextWidthPx(utf8, st);
    m.h = kRows * st.scale;
    m.top = kAbove * st.scale;
    // Stored row by row, so pixel (x, y) is at y * w + x.
    m.on.assign(size_t(m.w) * m.h, 0);
    int x = 0;
    for (char32_t c : Decode(utf8)) {
        Glyph g = GlyphOf(c);
        for (int r = 0; r < kRows; r++)
            for (int col = 0; col < g.w; col++) {
                if (g.rows[size_t(r)][size_t(col)] != '#') continue;
                // Each font pixel becomes a block scale high and scale + bold wide. Neighbouring
                // blocks overlap, which only sets the same 1 again.
                for (int dy = 0; dy < st.scale; dy++)
                    for (int dx = 0; dx < st.scale + st.bold; dx++) {
                        int px = x + col * st.scale + dx;
                        // A column past the right edge would otherwise land at the start of the
                        // next row.
                        if (px < m.w) m.on[size_t(r * st.scale + dy) * m.w + px] = 1;
                    }
            }
        // The gap is added after the last letter too, which does no harm as nothing is drawn
        // there.
        x += (g.w + st.spacing) * st.scale;
    }
    return m;
}

// Paints shadow, outline and fill in that order from one mask, each covering the one before.
void DrawText(Image& img, int x, int y, const std::string& utf8, const TextStyle& st, int layers) {
    TextMask m = RenderTextMask(utf8, st);
    // The mask begins above the capitals, so it is moved up by that much: at scale 2 it starts 8
    // pixels above y.
    int ox = x, oy = y - m.top;
    // Points outside the mask count as unlit, which lets the passes below ask about the margin
    // around it.
    auto lit = [&](int i, int j) { return i >= 0 && j >= 0 && i < m.w && j < m.h && m.on[size_t(j) * m.w + i]; };
    // True if a stroke lies within r of the point. With r = 1 that is the full 3 x 3 square; with
    // r = 2 the limit is 6, so (2, 1) counts with 5 and the corner (2, 2) with 8 does not.
    auto grown = [&](int i, int j, int r) {
        for (int dj = -r; dj <= r; dj++)
            for (int di = -r; di <= r; di++)
                if ((r < 2 || di * di + dj * dj <= r * r + r) && lit(i + di, j + dj)) return true;
        return false;
    };
    // Wide enough for the outline and the shifted shadow on any side: outline 2 with a shadow of
    // (3, 1) gives 5.
    int pad = st.outline + std::max(std::abs(st.shadowX), std::abs(st.shadowY));
    // Looks back by the offset from each target pixel. The shadow is grown by the outline too, so
    // it matches the outlined letter and not just its strokes.
    if ((layers & kShadowLayer) && (st.shadowX || st.shadowY))
        for (int j = -pad; j < m.h + pad; j++)
            for (int i = -pad; i < m.w + pad; i++)
                if (grown(i - st.shadowX, j - st.shadowY, st.outline)) img.Set(ox + i, oy + j, st.shadowColour);
    // Also covers the strokes themselves, so the fill has to come afterwards.
    if ((layers & kOutlineLayer) && st.outline > 0)
        for (int j = -pad; j < m.h + pad; j++)
            for (int i = -pad; i < m.w + pad; i++)
                if (grown(i, j, st.outline)) img.Set(ox + i, oy + j, st.outlineColour);
    if (!(layers & kFillLayer)) return;
    // The fill changes colour once per font row: crisp bands, few colours.
    for (int j = 0; j < m.h; j++) {
        // The whole-number division gives the font row. At scale 3, rows 21 to 23 are font row 7,
        // and (7 - 4) / 6 is 0.5. Accents clamp to the top colour and descenders to the bottom
        // one.
        double t = std::clamp((j / st.scale - kAbove) / 6.0, 0.0, 1.0);
        Rgb c = Mix(st.top, st.bottom, t);
        for (int i = 0; i < m.w; i++)
            if (lit(i, j)) img.Set(ox + i, oy + j, c);
    }
}

void DrawTextCentred(Image& img, int cx, int y, const std::string& utf8, const TextStyle& st) {
    // The width leaves out outline and shadow, so a shadow to one side does not shift the letters.
    // A width of 19 around 100 starts at 91.
    DrawText(img, cx - TextWidthPx(utf8, st) / 2, y, utf8, st);
}
