#include "gfx/scene.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "Draw/UPic.h"
#include "gfx/colours.h"
#include "gfx/figures.h"
#include "gfx/projection.h"
#include "gfx/room.h"
#include "platform/errorbox.h"
#include "platform/paths.h"
#include "world/hooks.h"

namespace {
int32_t Round(double v) { return int32_t(std::lrint(v)); }
}  // namespace

void LoadThingPics() {
    for (size_t i = 0; i < ThingPics.size(); i++) {
        const std::string file = DataPath("Graphics/b-" + std::to_string(i) + ".bmp");
        auto pic = std::make_unique<TBitmap>();
        std::string error;
        if (!pic->LoadFromFile(file, &error)) throw DataFileError(error.empty() ? file + ": cannot read the picture" : error);
        pic->Transparent = true;
        ThingPics[i] = std::move(pic);
    }
}

void InstallGraphicsHooks() {
    TintCharacterPalettesHook = TintCharacterPalettes;
    LoadRoomGraphicsHook = LoadRoomGraphics;
}

void LoadSprites() {
    LoadFigureSets();
    ShadowPal = std::make_unique<tpal16>();
    LoadThingPics();
    ComputeProjection();
    // Both rooms are read now, so a damaged room file stops the start rather than a match.
    LoadRoomGraphics("tel", false);
    LoadRoomGraphics("hos", true);
    InstallGraphicsHooks();
}

int32_t ThingHeight(const tthing& t) {
    return t.hover + Round(std::sin(t.age * std::numbers::pi / 18) * t.hover * 0.25);
}

void DrawBall(int32_t x, int32_t y, int32_t z, int32_t r) {
    const tscreenpos at = WorldToScreen(x, y, z);
    const int32_t radius = Round(r * ViewScale);
    BackCanvas->Ellipse(at.x - radius, at.y - radius, at.x + radius, at.y + radius);
}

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
    c.Rectangle(x - 1, y, x + 17, y + 4);
    const int32_t l = ch.life * 16 / 1000;
    if (l > 0) {
        const bool player = ch.player > 0;
        c.Pen.Color = RGBHex(player ? 0x80FF00 : 0xFFA000);
        c.MoveTo(x, y + 1);
        c.LineTo(x + l, y + 1);
        c.Pen.Color = RGBHex(player ? 0x60C000 : 0xC07800);
        c.MoveTo(x, y + 2);
        c.LineTo(x + l, y + 2);
    }
    if (ch.armed) {
        c.Pen.Color = clBlack;
        c.Brush.Color = RGBHex(0xFFFF00);
        c.Brush.Style = bsSolid;
        for (int32_t k = 1; k <= ch.ammo; k++) c.Rectangle(x + 3 * k - 4, y - 5, x + 3 * k, y - 1);
    }
}

void DrawBullet(const tbullet& b) {
    TCanvas& c = *BackCanvas;
    c.Pen.Color = clBlack;
    c.Brush.Color = clBlack;
    c.Brush.Style = bsSolid;
    DrawFloorShadow(b.x, b.y, b.z, 40);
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

void DrawThingShadow(const tthing& t) {
    if (t.kind != ThingWaypoint && t.kind != ThingBottle) return;
    TCanvas& c = *BackCanvas;
    c.Pen.Color = clBlack;
    c.Pen.Width = 1;
    c.Brush.Color = clBlack;
    c.Brush.Style = bsSolid;
    const int32_t h = ThingHeight(t);
    DrawFloorShadow(t.x, t.y, h, t.radius);
    DrawFloorShadow(t.x, t.y, h + 400, t.radius);
}

void DrawThing(const tthing& t) {
    if (t.kind != ThingWaypoint && t.kind != ThingBottle) return;
    const TBitmap* pic = ThingPics[t.kind == ThingWaypoint ? 0 : 2].get();
    if (!pic) return;
    TCanvas& c = *BackCanvas;
    const tscreenpos at = WorldToScreen(t.x, t.y, ThingHeight(t));
    c.Draw(at.x - pic->Width() / 2, at.y - pic->Height() / 2, *pic);
    if (t.kind == ThingWaypoint) {
        const std::string number = std::to_string(t.number);
        c.Brush.Style = bsClear;
        c.Font.Size = 8;
        c.Font.Bold = true;
        c.Font.Color = clBlack;
        c.TextOut(at.x - 4, at.y - 5, number);
        c.Font.Color = RGBHex(0xFFFFC0);
        c.TextOut(at.x - 5, at.y - 4, number);
    }
}

int32_t BuildSceneOrder(std::array<tsceneitem, MaxSceneItems>& out) {
    struct tsprite {
        tsceneitemkind kind;
        int32_t index;
        int32_t key;
    };
    std::array<tsprite, MaxChars + MaxThings> sprites;
    int32_t count = 0;
    for (int32_t i = 1; i <= charCount && i <= MaxChars; i++)
        if (CharShown(chars[i])) sprites[size_t(count++)] = {tsceneitemkind::character, i, chars[i].pelvis.x};
    for (int32_t i = 1; i <= thingCount && i <= MaxThings; i++)
        if (things[i].active) sprites[size_t(count++)] = {tsceneitemkind::thing, i, things[i].x};
    // Equal keys keep their order (figures before things, lower slots first).
    std::stable_sort(sprites.begin(), sprites.begin() + count,
                     [](const tsprite& a, const tsprite& b) { return a.key < b.key; });
    int32_t n = 0, s = 0, layer = 2;
    while (s < count || layer <= LayerCount) {
        if (s >= count || (layer <= LayerCount && Layers[layer].depth < sprites[size_t(s)].key)) {
            out[size_t(n++)] = {tsceneitemkind::layer, layer++};
        } else {
            out[size_t(n++)] = {sprites[size_t(s)].kind, sprites[size_t(s)].index};
            s++;
        }
    }
    return n;
}

void DrawScene() {
    if (!BackBitmap || !BackCanvas) return;
    if (LayerCount >= 1) DrawLayer(1);
    else {
        // A room without pictures still must not show the last screen beneath it.
        BackCanvas->Brush.Style = bsSolid;
        BackCanvas->Brush.Color = clBlack;
        BackCanvas->FillRect({0, 0, BackBitmap->Width(), BackBitmap->Height()});
    }
    for (int32_t i = 1; i <= charCount; i++)
        if (CharShown(chars[i])) DrawFigureShadow(chars[i]);
    for (int32_t i = 1; i <= thingCount; i++)
        if (things[i].active) DrawThingShadow(things[i]);

    static std::array<tsceneitem, MaxSceneItems> order;
    const int32_t n = BuildSceneOrder(order);
    for (int32_t k = 0; k < n; k++) {
        const tsceneitem& item = order[size_t(k)];
        switch (item.kind) {
            case tsceneitemkind::layer: DrawLayer(item.index); break;
            case tsceneitemkind::character: DrawFigure(chars[item.index]); break;
            case tsceneitemkind::thing: DrawThing(things[item.index]); break;
        }
    }
    for (int32_t i = 1; i <= charCount; i++)
        if (chars[i].active) DrawCharacterBars(chars[i]);
    for (int32_t i = 1; i <= bulletCount; i++)
        if (bullets[i].active) DrawBullet(bullets[i]);
}
