// SPDX-License-Identifier: GPL-3.0-or-later
#include "gfx/scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>
#include <vector>
#include <numbers>
#include <string>

#include "Draw/UPic.h"
#include "gfx/colours.h"
#include "gfx/figures.h"
#include "gfx/projection.h"
#include "gfx/room.h"
#include "platform/errorbox.h"
#include "platform/paths.h"
#include "world/geom.h"
#include "world/hooks.h"
#include "world/state.h"

// Loads what a match frame needs and paints the frame into BackBitmap through BackCanvas.
// LoadSprites has to run before the first frame. DrawSceneOf takes a view of the figures, things
// and bullets and paints layer 1, the floor shadows, the list merged by BuildSceneOrderOf, then
// bars and bullets on top. DrawScene takes the same path with the world's own lists. The drawing
// functions share one canvas and leave its pen, brush and font changed; DrawBall and
// DrawFloorShadow paint with whatever the caller has set.
void LoadThingPics() {
    for (size_t i = 0; i < ThingPics.size(); i++) {
        const std::string file = DataPath("Graphics/b-" + std::to_string(i) + ".bmp");
        auto pic = std::make_unique<TBitmap>();
        std::string error;
        if (!pic->LoadFromFile(file, &error)) throw DataFileError(file, error.empty() ? file + ": cannot read the picture" : error);
        pic->Transparent = true;
        // The slot is filled only after its file was read, so a throw leaves this slot and the
        // later ones as they were.
        ThingPics[i] = std::move(pic);
    }
}

void InstallGraphicsHooks() {
    TintCharacterPalettesHook = TintCharacterPalettes;
    LoadRoomGraphicsHook = LoadRoomGraphics;
}

void LoadSprites() {
    LoadFigureSets();
    LoadBetweenFigureSets();
    ShadowPal = std::make_unique<tpal16>();
    LoadThingPics();
    ComputeProjection();
    // Both rooms are read now, so a damaged room file stops the start rather than a match.
    LoadRoomGraphics("tel", false);
    LoadRoomGraphics("hos", true);
    // Installed last: when a load above throws, the hooks stay as they were.
    InstallGraphicsHooks();
}

int32_t ThingHeight(const tthing& t) { return ThingHeightAt(t, 0); }

// A full swing takes 36 ticks, as the sine's argument grows by pi / 18 a tick. With hover 400, age
// 9 gives 400 + 100 = 500, age 18 gives 400 and age 27 gives 300.
int32_t ThingHeightAt(const tthing& t, double ageFraction) {
    // age + 0.0 is exactly the age, so a frame at a step is the step's frame.
    return t.hover + Nearest(std::sin((t.age + ageFraction) * std::numbers::pi / 18) * t.hover * 0.25);
}

// The radius is rounded once and used on all four sides, so the ball stays round and centred. When
// it rounds to 0 the box is empty and Ellipse draws nothing.
void DrawBall(int32_t x, int32_t y, int32_t z, int32_t r) {
    const tscreenpos at = WorldToScreen(x, y, z);
    const int32_t radius = Nearest(r * ViewScale);
    BackCanvas->Ellipse(at.x - radius, at.y - radius, at.x + radius, at.y + radius);
}

// Two opposite corners of the square around the point are projected separately, so the shadow
// takes the floor's foreshortening. Ellipse puts the corners in order itself.
void DrawFloorShadow(int32_t x, int32_t y, int32_t z, int32_t r) {
    const tscreenpos a = ShadowToScreen(x - r, y - r, z), b = ShadowToScreen(x + r, y + r, z);
    BackCanvas->Ellipse(a.x, a.y, b.x, b.y);
}

void DrawCharacterBars(const tchar& ch) {
    TCanvas& c = *BackCanvas;
    const tscreenpos head = WorldToScreen(ch.head.x, ch.head.y, ch.head.z);
    const int32_t x = head.x - 8, y = head.y - 18;
    c.Pen.Width = 1;
    c.Pen.Color = clBlack;
    c.Brush.Color = clBlack;
    c.Brush.Style = bsSolid;
    // The black box is 18 by 4 pixels; its one-pixel border leaves 16 by 2 inside for the life
    // lines.
    c.Rectangle(x - 1, y, x + 17, y + 4);
    // Life 1000 fills all 16 pixels and 500 fills 8; the division rounds down, so 63 still shows
    // one pixel and 62 none.
    const int32_t l = ch.life * 16 / 1000;
    // LineTo also walks leftwards, so a negative length would draw out of the frame.
    if (l > 0) {
        const bool player = ch.player > 0;
        c.Pen.Color = RGBHex(player ? 0x80FF00 : 0xFFA000);
        c.MoveTo(x, y + 1);
        // LineTo leaves out its end point, so exactly l pixels are coloured, from x to x + l - 1.
        c.LineTo(x + l, y + 1);
        c.Pen.Color = RGBHex(player ? 0x60C000 : 0xC07800);
        c.MoveTo(x, y + 2);
        c.LineTo(x + l, y + 2);
    }
    if (ch.armed) {
        c.Pen.Color = clBlack;
        c.Brush.Color = RGBHex(0xFFFF00);
        c.Brush.Style = bsSolid;
        // Boxes are 4 pixels wide but 3 apart, so neighbours share a black edge: the first covers
        // x - 1 to x + 2, the second x + 2 to x + 5.
        for (int32_t k = 1; k <= ch.ammo; k++) c.Rectangle(x + 3 * k - 4, y - 5, x + 3 * k, y - 1);
    }
}

void DrawBullet(const tbullet& b) {
    TCanvas& c = *BackCanvas;
    c.Pen.Color = clBlack;
    c.Brush.Color = clBlack;
    c.Brush.Style = bsSolid;
    DrawFloorShadow(b.x, b.y, b.z, 40);
    // A spent bullet is larger and outlined in its own colour, a flying one has a black outline.
    if (b.spent) {
        c.Pen.Color = b.colour;
        c.Brush.Color = b.colour;
        DrawBall(b.x, b.y, b.z, 60);
    } else {
        c.Pen.Color = clBlack;
        c.Brush.Color = b.colour;
        DrawBall(b.x, b.y, b.z, 40);
    }
}

void DrawThingShadow(const tthing& t, double ageFraction) {
    if (t.kind != ThingWaypoint && t.kind != ThingBottle) return;
    TCanvas& c = *BackCanvas;
    c.Pen.Color = clBlack;
    c.Pen.Width = 1;
    c.Brush.Color = clBlack;
    c.Brush.Style = bsSolid;
    // The same height as DrawThing uses, so the shadows move with the bobbing picture.
    const int32_t h = ThingHeightAt(t, ageFraction);
    DrawFloorShadow(t.x, t.y, h, t.radius);
    DrawFloorShadow(t.x, t.y, h + 400, t.radius);
}

namespace {
// A thing's picture as runs of the pixels that are not its transparent
// colour, made once per picture: a busy room holds a hundred bottles. Thing
// pictures are only ever read from their files, never drawn into.
struct tpicspans {
    const TBitmap* pic = nullptr;
    const uint8_t* pixels = nullptr;  // the picture's pixel store when made
    uint16_t key = 0;
    int width = 0, height = 0;
    struct tspan {
        int row, col, len;
        uint32_t first;  // into colours
    };
    std::vector<tspan> spans;
    // The pixels of all spans back to back, in the order of the spans.
    std::vector<uint16_t> colours;
};
std::array<tpicspans, std::tuple_size_v<decltype(ThingPics)>> thingSpans;

// Draws as TCanvas::Draw does; false when the picture or the target is not
// one this handles (then the canvas draws it).
bool DrawThingPicture(TBitmap& target, int x, int y, size_t which) {
    const TBitmap& pic = *ThingPics[which];
    if (pic.PixelFormat() != pf16bit || target.PixelFormat() != pf16bit || !pic.Transparent || !pic.ScanLine(0))
        return false;
    const uint16_t key = ColorTo565(pic.EffectiveTransparentColor() & 0xFFFFFF);
    tpicspans& s = thingSpans[which];
    // The runs are made again when the picture object, its pixel store, key colour or size
    // differs. Pixels changed in place would go unnoticed.
    if (s.pic != &pic || s.pixels != pic.ScanLine(0) || s.key != key || s.width != pic.Width() ||
        s.height != pic.Height()) {
        s = tpicspans{&pic, pic.ScanLine(0), key, pic.Width(), pic.Height(), {}, {}};
        for (int r = 0; r < s.height; ++r) {
            const auto* src = reinterpret_cast<const uint16_t*>(pic.ScanLine(r));
            for (int col = 0; col < s.width;) {
                if (src[col] == key) {
                    ++col;
                    continue;
                }
                const int start = col;
                const auto first = uint32_t(s.colours.size());
                // With K as the key, a row K K A B K C gives the spans (col 2, len 2) and (col 5,
                // len 1), and adds A B C to the colours.
                for (; col < s.width && src[col] != key; ++col) s.colours.push_back(src[col]);
                s.spans.push_back({r, start, col - start, first});
            }
        }
    }
    const int width = target.Width(), height = target.Height();
    for (const tpicspans::tspan& sp : s.spans) {
        const int ty = y + sp.row;
        if (ty < 0) continue;
        // Spans are stored from the top row down, so the rest lie below the target too.
        if (ty >= height) break;
        int x0 = x + sp.col;
        const int x1 = std::min(x0 + sp.len, width);
        const uint16_t* src = s.colours.data() + sp.first;
        if (x0 < 0) {
            // Skips the pixels left of the target, before x0 is reset. A span of 4 starting at -3
            // moves src on by 3 and copies one pixel to column 0.
            src -= x0;
            x0 = 0;
        }
        // Also catches spans wholly off either side, whose negative length would become a huge
        // size_t.
        if (x0 >= x1) continue;
        std::memcpy(reinterpret_cast<uint16_t*>(target.ScanLine(ty)) + x0, src, size_t(x1 - x0) * sizeof(uint16_t));
    }
    return true;
}
}  // namespace

void DrawThing(const tthing& t, double ageFraction) {
    if (t.kind != ThingWaypoint && t.kind != ThingBottle) return;
    const size_t which = t.kind == ThingWaypoint ? 0 : 2;
    const TBitmap* pic = ThingPics[which].get();
    if (!pic) return;
    TCanvas& c = *BackCanvas;
    const tscreenpos at = WorldToScreen(t.x, t.y, ThingHeightAt(t, ageFraction));
    const int x = at.x - pic->Width() / 2, y = at.y - pic->Height() / 2;
    // Both ways give the same pixels; the canvas takes over for formats the spans do not handle.
    if (!BackBitmap || !DrawThingPicture(*BackBitmap, x, y, which)) c.Draw(x, y, *pic);
    if (t.kind == ThingWaypoint) {
        const std::string number = std::to_string(t.number);
        c.Brush.Style = bsClear;
        c.Font.Size = 8;
        c.Font.Bold = true;
        c.Font.Color = clBlack;
        c.TextOut(at.x - 4, at.y - 5, number);
        c.Font.Color = RGBHex(0xFFFFC0);
        // Drawn second, one pixel left and down, so the black number shows as an edge above and to
        // the right.
        c.TextOut(at.x - 5, at.y - 4, number);
    }
}

// Points at the world's lists without copying, so the view follows their later changes, but its
// counts are those of now.
tsceneview WorldSceneView() { return {&chars, charCount, &bullets, bulletCount, &things, thingCount, 0, nullptr}; }

int32_t BuildSceneOrder(std::array<tsceneitem, MaxSceneItems>& out) { return BuildSceneOrderOf(WorldSceneView(), out); }

int32_t BuildSceneOrderOf(const tsceneview& view, std::array<tsceneitem, MaxSceneItems>& out) {
    struct tsprite {
        tsceneitemkind kind;
        int32_t index;
        int32_t key;
    };
    // Both lists are dereferenced even when their counts are 0, so neither may be null.
    const auto& chs = *view.chars;
    const auto& ths = *view.things;
    std::array<tsprite, MaxChars + MaxThings> sprites;
    int32_t count = 0;
    for (int32_t i = 1; i <= view.charCount && i <= MaxChars; i++)
        if (CharShown(chs[i])) sprites[size_t(count++)] = {tsceneitemkind::character, i, chs[i].pelvis.x};
    for (int32_t i = 1; i <= view.thingCount && i <= MaxThings; i++)
        if (ths[i].active) sprites[size_t(count++)] = {tsceneitemkind::thing, i, ths[i].x};
    // Equal keys keep their order (figures before things, lower slots first).
    std::stable_sort(sprites.begin(), sprites.begin() + count,
                     [](const tsprite& a, const tsprite& b) { return a.key < b.key; });
    // Layer 1 is the background, which DrawSceneOf has painted already.
    int32_t n = 0, s = 0, layer = 2;
    while (s < count || layer <= LayerCount) {
        // Relies on Layers being sorted by ascending depth. Sprites at 100 and 200 with layers at
        // 100 and 150 come out as sprite 100, layer 100, layer 150, sprite 200. Testing s first
        // keeps the read inside the filled part of sprites.
        if (s >= count || (layer <= LayerCount && Layers[layer].depth < sprites[size_t(s)].key)) {
            out[size_t(n++)] = {tsceneitemkind::layer, layer++};
        } else {
            out[size_t(n++)] = {sprites[size_t(s)].kind, sprites[size_t(s)].index};
            s++;
        }
    }
    return n;
}

namespace {
// Not owned: a list given to DrawSceneOf must outlive its use through FiguresLastDrawn.
const OneBased<tchar, MaxChars>* figuresLastDrawn = &chars;
int32_t figuresDrawnAt = -1;  // MatchTicks then: copies of an older step are stale
int32_t figuresDrawnCount = 0;
}  // namespace

const OneBased<tchar, MaxChars>* FiguresLastDrawn() {
    // A new step or a changed number of characters makes the remembered list stale, so the world's
    // own is returned.
    if (figuresDrawnAt != MatchTicks || figuresDrawnCount != charCount) return &chars;
    return figuresLastDrawn;
}

void DrawScene() { DrawSceneOf(WorldSceneView()); }

void DrawSceneOf(const tsceneview& view) {
    figuresLastDrawn = view.chars ? view.chars : &chars;
    figuresDrawnAt = MatchTicks;
    figuresDrawnCount = view.charCount;
    if (!BackBitmap || !BackCanvas) return;
    if (LayerCount >= 1) DrawLayer(1);
    else {
        // A room without pictures still must not show the last screen beneath it.
        BackCanvas->Brush.Style = bsSolid;
        BackCanvas->Brush.Color = clBlack;
        BackCanvas->FillRect({0, 0, BackBitmap->Width(), BackBitmap->Height()});
    }
    const auto& chs = *view.chars;
    const auto& ths = *view.things;
    const auto& bus = *view.bullets;
    const double age = view.thingAgeFraction;
    const auto shown = [&view](int32_t i) { return view.shownAngles ? (*view.shownAngles)[i] : -1; };
    // Shadows go down before the ordered items, so they lie on the background and never over a
    // figure or a nearer layer.
    for (int32_t i = 1; i <= view.charCount; i++)
        if (CharShown(chs[i])) DrawFigureShadow(chs[i], shown(i));
    for (int32_t i = 1; i <= view.thingCount; i++)
        if (ths[i].active) DrawThingShadow(ths[i], age);

    // Kept between frames and overwritten each time; only the first n entries belong to this
    // frame.
    static std::array<tsceneitem, MaxSceneItems> order;
    const int32_t n = BuildSceneOrderOf(view, order);
    for (int32_t k = 0; k < n; k++) {
        const tsceneitem& item = order[size_t(k)];
        switch (item.kind) {
            case tsceneitemkind::layer: DrawLayer(item.index); break;
            case tsceneitemkind::character: DrawFigure(chs[item.index], shown(item.index)); break;
            case tsceneitemkind::thing: DrawThing(ths[item.index], age); break;
        }
    }
    // Bars come after the depth-ordered items, so no layer hides them. A figure shown only by its
    // downTimer gets none.
    for (int32_t i = 1; i <= view.charCount; i++)
        if (chs[i].active) DrawCharacterBars(chs[i]);
    for (int32_t i = 1; i <= view.bulletCount; i++)
        if (bus[i].active) DrawBullet(bus[i]);
}
