// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Drawing one frame of a running match into BackBitmap: the room's layers
// interleaved by depth with the figures, markers and bottles, their shadows,
// the life and ammunition bars and the bullets.
#include <array>
#include <cstdint>
#include <memory>

#include "gfx/surface.h"
#include "world/bullets.h"
#include "world/chars.h"
#include "world/things.h"

// 0 waypoint marker, 1 empty bottle, 2 beer bottle; transparent in their
// lower-left pixel's colour.
inline std::array<std::unique_ptr<TBitmap>, 3> ThingPics;
// Reads "Graphics/b-0.bmp" to "b-2.bmp"; throws DataFileError naming the file.
void LoadThingPics();

// Sets the world's hooks, so building a room loads its pictures and every new
// character gets palettes in his owner's colour.
void InstallGraphicsHooks();

// The whole start-up loading: the figure files (Draw/UPic.h), the shadow
// palette, the thing pictures, the rooms and the projection, and the world's
// graphics hooks. Throws DataFileError naming the file that is missing or damaged.
void LoadSprites();

// The floating height of a thing: it bobs by a quarter of its hover height,
// once every 36 ticks.
int32_t ThingHeight(const tthing& t);
// The same a fraction of a step later (ageFraction 0 to 1).
int32_t ThingHeightAt(const tthing& t, double ageFraction);

void DrawBall(int32_t x, int32_t y, int32_t z, int32_t r);
void DrawFloorShadow(int32_t x, int32_t y, int32_t z, int32_t r);
void DrawCharacterBars(const tchar& ch);
void DrawBullet(const tbullet& b);
void DrawThingShadow(const tthing& t, double ageFraction = 0);
void DrawThing(const tthing& t, double ageFraction = 0);

// A character is on the floor while standing or for as long as he lies down.
constexpr bool CharShown(const tchar& ch) { return ch.active || ch.downTimer > 0; }

// One entry of the depth-ordered middle of a frame.
enum class tsceneitemkind : uint8_t { layer, character, thing };
struct tsceneitem {
    tsceneitemkind kind = tsceneitemkind::layer;
    int32_t index = 0;
    bool operator==(const tsceneitem&) const = default;
};
inline constexpr int MaxSceneItems = MaxChars + MaxThings + 50;
// Layers 2 onwards merged with the shown characters and active things by
// depth; on equal keys the figure or thing goes before the layer, and
// figures and things of equal key keep index order, characters first.
int32_t BuildSceneOrder(std::array<tsceneitem, MaxSceneItems>& out);

// What a frame shows: the world's own lists, or copies of them with the
// moving things placed where they are between two steps (gfx/between.h).
struct tsceneview {
    const OneBased<tchar, MaxChars>* chars = nullptr;
    int32_t charCount = 0;
    const OneBased<tbullet, MaxBullets>* bullets = nullptr;
    int32_t bulletCount = 0;
    const OneBased<tthing, MaxThings>* things = nullptr;
    int32_t thingCount = 0;
    double thingAgeFraction = 0;  // added to every thing's age
    // Each figure's standing pose to one degree (DrawFigure); none: the step's.
    const OneBased<int32_t, MaxChars>* shownAngles = nullptr;
};
tsceneview WorldSceneView();
int32_t BuildSceneOrderOf(const tsceneview& view, std::array<tsceneitem, MaxSceneItems>& out);

void DrawScene();
void DrawSceneOf(const tsceneview& view);
// The figures as the last scene drawn shows them: the world's own after a
// step's picture, the copies on their way after one between steps (the name
// tags go over those heads). The world's own before any picture.
const OneBased<tchar, MaxChars>* FiguresLastDrawn();
