// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/status.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "content/controls.h"
#include "content/lang.h"
#include "content/modes.h"
#include "content/roster.h"
#include "gfx/surface.h"
#include "platform/cp1250.h"
#include "platform/glyphs.h"
#include "ui/names.h"
#include "ui/nametags.h"
#include "ui/padname.h"
#include "ui/text.h"
#include "world/chars.h"
#include "world/match.h"
#include "world/rules.h"

namespace {
constexpr int32_t PanelLeft = 710, PanelRight = 800, PanelFirstTop = 100, PanelHeight = 50;
constexpr int32_t ColumnGap = 4;  // clear pixels between a shortened text and the next column
// The status lines move left at most this far; beyond, a line is shortened.
constexpr int32_t StatusLeftmost = 400;

std::string Line(const std::string& text, const std::string& value) {
    return Fill(text, {{"time", value}, {"count", value}});
}
}  // namespace

std::string PadNumber(int32_t n, int32_t width) {
    std::string s = std::to_string(n);
    if (int32_t(s.size()) < width) s.insert(0, size_t(width) - s.size(), '0');
    return s;
}

std::string FormatTicks(int32_t ticks, bool hundredths) {
    std::string seconds = PadNumber(ticks / TicksPerSecond % 60, 2);
    if (hundredths) seconds += "." + PadNumber(ticks % TicksPerSecond * 100 / TicksPerSecond, 2);
    const int32_t hours = ticks / TicksPerSecond / 60 / 60;
    const int32_t minutes = ticks / TicksPerSecond / 60 % 60;
    if (hours > 0) return std::to_string(hours) + ":" + PadNumber(minutes, 2) + ":" + seconds;
    return std::to_string(minutes) + ":" + seconds;
}

int32_t StatusLines(std::array<std::string, 3>& lines) {
    const std::string time = Line(Tr("Time: {time}"), FormatTicks(MatchTicks, true));
    const std::string collected =
        Line(Tr("Collected: {count}"), std::to_string(WaypointNo - 1) + "/" + std::to_string(AreaCounts[2] - 1));
    std::string count = std::to_string(DownedCount);
    if (EnemyTotal != 0) count += "/" + std::to_string(EnemyTotal);
    const std::string downed = Line(Tr("Downed: {count}"), count);
    const tmoderule& rule = ModeRule(GameMode);
    switch (rule.status) {
        case StatusBottles: lines = {time, collected, ""}; return 2;
        case StatusBottlesPenalty:
            lines = {time, Line(Tr("Penalty: +{time}"), FormatTicks(PenaltyTicks, true)), collected};
            return 3;
        case StatusDowned: lines = {time, downed, ""}; return 2;
        case StatusDealtWith: lines = {Line(Tr("Dealt with: {count}"), std::to_string(DownedCount)), "", ""}; return 1;
        case StatusCountdown:
            // A few ticks can pass after the limit before the match is
            // decided; the clock stays at 0:00 rather than running negative.
            lines = {Line(Tr("Left: {time}"), FormatTicks(std::max(0, rule.timeLimit - MatchTicks), false)), "", ""};
            return 1;
        case StatusNone: return 0;
    }
    return 0;
}

int32_t PanelSlots(std::array<tpanelslot, SlotCount>& out) {
    int32_t n = 0;
    for (int32_t slot = 1; slot <= SlotCount; slot++) {
        if (!PlayerDefs[slot].active) continue;
        tpanelslot& p = out[size_t(n)];
        p = {slot, PanelFirstTop + PanelHeight * n, 0};
        for (int32_t j = 1; j <= charCount; j++)
            if (chars[j].player == slot) p.character = j;
        n++;
    }
    return n;
}

std::string LivesText(int32_t lives, bool standing) {
    std::string s;
    for (int32_t k = 0; k < lives; k++) s += " *";
    if (!standing && !s.empty()) s.erase(0, 2);
    return s;
}

namespace {
// The lives and scores sit in a narrow column at the screen's right edge;
// our face is wider than the one the layout was drawn for, so a text that
// would run off the screen moves left just enough to show whole.
int32_t RightColumnX(int32_t x, const std::string& text, int size) {
    if (!TextCanvas) return x;
    TextCanvas->Font.Size = size;
    const int32_t room = PanelRight - 1 - x;  // one pixel for the shadow
    const int32_t width = TextCanvas->TextWidth(text);
    return width > room ? PanelRight - 1 - width : x;
}
}  // namespace

void DrawStatusLine(int32_t row, const std::string& label, const std::string& value, int32_t x) {
    DrawShadowText(x, 20 + row, label + value, 18, 2, 2, clBlack, RGBHex(0xC0FFA0));
}

namespace {
std::string KeyLine(int32_t slot) {
    std::string line = PanelKeyLine ? PanelKeyLine(slot) : std::string();
    return line.empty() ? KeyLines(SlotKey(slot))[1] : line;
}
}  // namespace

void DrawPlayerPanel() {
    if (!BackCanvas) return;
    TCanvas& c = *BackCanvas;
    std::array<tpanelslot, SlotCount> panels;
    const int32_t n = PanelSlots(panels);
    std::vector<std::string> names;
    for (int32_t k = 0; k < n; k++) names.push_back(ToUtf8(PlayerDefs[panels[size_t(k)].slot].name));
    const std::vector<std::string> shown = DistinctShortNames(names, 10, PanelRight - 1 - PanelLeft);
    for (int32_t k = 0; k < n; k++) {
        const tpanelslot& p = panels[size_t(k)];
        const tmatchslot& def = MatchSlots[p.slot];
        // A player down for good reads in grey, as a slot nobody plays does
        // on the set-up screen.
        const TColor colour = PlayerOut(p.slot) ? RGBHex(0x808080) : PlayerColours[p.slot];
        const int32_t a = p.top;
        c.Brush.Color = c.Pixel(0, 0);
        c.Brush.Style = bsSolid;
        c.FillRect({PanelLeft, a, PanelRight, a + PanelHeight});
        DrawShadowText(PanelLeft, a, shown[size_t(k)], 10, 1, 1, clBlack, colour);
        DrawShadowText(PanelLeft, a + 33, FitText(PadKeyName(p.slot), 8, PanelRight - 1 - PanelLeft), 8, 1, 1, clBlack,
                       colour);
        const tchar* ch = p.character ? &chars[p.character] : nullptr;
        // The lives or the score share the key's line; the key name ends
        // short of them, or of the screen edge when there are none.
        int32_t keyEnd = PanelRight;
        const tpanel shown = ModeRule(GameMode).panel;
        if (shown == PanelLives) {
            const TColor side = !ch || ch->kind == 1 ? RGBHex(0xC0C0FF) : RGBHex(0xFFC080);
            const std::string stars = LivesText(def.lives, ch && ch->active);
            const int32_t x = RightColumnX(770, stars, 10);
            DrawShadowText(x, a + 20, stars, 10, 1, 1, clBlack, side);
            // The stars start with a space, which keeps them apart already.
            if (!stars.empty()) keyEnd = x;
        } else if (shown == PanelScore) {
            const std::string score = std::to_string(def.score);
            const int32_t x = RightColumnX(780, score, 10);
            DrawShadowText(x, a + 20, score, 10, 1, 1, clBlack, clWhite);
            keyEnd = x - ColumnGap;
        }
        DrawShadowText(PanelLeft, a + 20, FitText(KeyLine(p.slot), 8, keyEnd - 1 - PanelLeft), 8, 1, 1, clBlack, colour);
    }
}

namespace {
// A part of the status display as it was last drawn. The same texts over
// the same picture beneath come out as the same pixels, so at most
// refreshes of a match the part is put back as it was instead of being
// laid out and drawn again, glyph by glyph.
struct tdrawnpart {
    std::string key;    // everything the part's drawing reads but the picture
    TRect area{};       // every pixel the part can touch
    TRect solid{};      // what the part paints over whole: what lies there beforehand does not matter
    std::vector<uint16_t> under, drawn;
    TFont font;         // the drawing leaves these set, and so does putting it back
    TBrush brush;
    int penX = 0, penY = 0;
};
tdrawnpart panelPart, linesPart;

// The pixels of `area`, those in `solid` as 0.
void Grab(const TBitmap& bmp, const TRect& area, const TRect& solid, std::vector<uint16_t>& out) {
    const int w = area.right - area.left;
    out.resize(size_t(std::max(0, w)) * size_t(std::max(0, area.bottom - area.top)));
    uint16_t* o = out.data();
    for (int y = area.top; y < area.bottom; ++y, o += w) {
        std::memcpy(o, reinterpret_cast<const uint16_t*>(bmp.ScanLine(y)) + area.left, size_t(w) * 2);
        if (y < solid.top || y >= solid.bottom) continue;
        for (int x = std::max(area.left, solid.left); x < std::min(area.right, solid.right); ++x) o[x - area.left] = 0;
    }
}

// A glyph reaches no further from its line than a line's height, its
// shadow one more pixel or two.
int Reach(int size) { return FontMetrics(size, true).height + 4; }

void DrawPart(tdrawnpart& part, std::string key, TRect area, const TRect& solid, const std::function<void()>& draw) {
    TBitmap* bmp = BackBitmap;
    if (!bmp || !BackCanvas || !TextCanvas || TextCanvas != BackCanvas || bmp->PixelFormat() != pf16bit) {
        draw();
        return;
    }
    area.left = std::max(0, area.left), area.top = std::max(0, area.top);
    area.right = std::min(bmp->Width(), area.right), area.bottom = std::min(bmp->Height(), area.bottom);
    if (area.right <= area.left || area.bottom <= area.top) {
        draw();
        return;
    }
    static std::vector<uint16_t> under;
    Grab(*bmp, area, solid, under);
    const int w = area.right - area.left;
    const bool same = key == part.key && std::memcmp(&area, &part.area, sizeof area) == 0 &&
                      std::memcmp(&solid, &part.solid, sizeof solid) == 0 && under == part.under;
    if (same) {
        for (int y = area.top; y < area.bottom; ++y)
            std::memcpy(reinterpret_cast<uint16_t*>(bmp->ScanLine(y)) + area.left,
                        part.drawn.data() + size_t(y - area.top) * size_t(w), size_t(w) * 2);
        TextCanvas->Font = part.font;
        BackCanvas->Brush = part.brush;
        BackCanvas->MoveTo(part.penX, part.penY);
        return;
    }
    draw();
    part.key = std::move(key);
    part.area = area;
    part.solid = solid;
    part.under.swap(under);
    Grab(*bmp, area, TRect{}, part.drawn);
    part.font = TextCanvas->Font;
    part.brush = BackCanvas->Brush;
    part.penX = BackCanvas->PenX(), part.penY = BackCanvas->PenY();
}

void Put(std::string& key, int32_t v) { key.append(reinterpret_cast<const char*>(&v), sizeof v); }
void Put(std::string& key, const std::string& text) {
    Put(key, int32_t(text.size()));
    key += text;
}

// What the panels show, apart from the picture beneath them.
std::string PanelKey(int32_t& count) {
    std::string key;
    Put(key, GameMode);
    Put(key, int32_t(BackCanvas ? BackCanvas->Pixel(0, 0) : 0));
    std::array<tpanelslot, SlotCount> panels;
    count = PanelSlots(panels);
    for (int32_t k = 0; k < count; k++) {
        const tpanelslot& p = panels[size_t(k)];
        const tmatchslot& def = MatchSlots[p.slot];
        const tchar* ch = p.character ? &chars[p.character] : nullptr;
        Put(key, p.slot);
        Put(key, PlayerDefs[p.slot].name);
        Put(key, def.lives);
        Put(key, def.score);
        Put(key, int32_t(PlayerOut(p.slot)));
        Put(key, ch ? int32_t(ch->active) * 4 + int32_t(ch->kind) : -1);
        Put(key, PadKeyName(p.slot));
        Put(key, KeyLine(p.slot));
    }
    return key;
}
}  // namespace

namespace {
void DrawStatusLines(const std::array<std::string, 3>& lines, int32_t n) {
    // The lines start at x = 600; when the longest would run off the screen in
    // our wider face, the whole block moves left together so it stays aligned
    // and no figure is cut. Only past the middle of the screen is a line cut.
    int32_t x = 600;
    if (TextCanvas && n > 0) {
        TextCanvas->Font.Size = 18;
        int32_t widest = 0;
        for (int32_t k = 0; k < n; k++) widest = std::max(widest, TextCanvas->TextWidth(lines[size_t(k)]));
        x = std::max(StatusLeftmost, std::min(x, 800 - 2 - widest));
    }
    for (int32_t k = 0; k < n; k++) DrawStatusLine(30 * k, FitText(lines[size_t(k)], 18, 800 - 2 - x), "", x);
}
}  // namespace

void DrawStatus() {
    // Every text of the game is bold; the menus set it long before a match,
    // but the runner and tests come here first.
    if (TextCanvas) TextCanvas->Font.Bold = true;
    DrawNameTags();
    if (ModeRule(GameMode).panel != PanelNone) {
        int32_t count = 0;
        std::string key = PanelKey(count);
        const TRect solid{PanelLeft, PanelFirstTop, PanelRight, PanelFirstTop + PanelHeight * count};
        const int reach = Reach(10);
        if (count > 0)
            DrawPart(panelPart, std::move(key),
                     {solid.left - reach, solid.top - reach, solid.right, solid.bottom + reach}, solid,
                     DrawPlayerPanel);
    }
    std::array<std::string, 3> lines;
    const int32_t n = StatusLines(lines);
    if (n == 0) return;
    std::string key;
    for (int32_t k = 0; k < n; k++) Put(key, lines[size_t(k)]);
    const int reach = Reach(18);
    DrawPart(linesPart, std::move(key), {StatusLeftmost - reach, 20 - reach, 800, 20 + 30 * (n - 1) + 2 * reach},
             TRect{}, [&lines, n] { DrawStatusLines(lines, n); });
}

void ForgetDrawnStatus() { panelPart = linesPart = tdrawnpart{}; }

