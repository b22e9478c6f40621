// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Walls and the two rooms. Walls are never drawn: they exist only for the
// collisions; the room's look comes from its pictures.
#include <cstdint>
#include <span>

#include "world/state.h"

// The pub's bar counter runs from x = 7300 to here and from the top wall down
// to TapZoneBottom; whoever stands behind it holds the beer tap.
constexpr int32_t BarCounterLeft = 7300, TapZoneLeft = 8250, TapZoneBottom = 2200;
inline bool AtBeerTap(int32_t x, int32_t y) { return x > TapZoneLeft && y < TapZoneBottom; }

void AddHorizontalWall(int32_t x1, int32_t x2, int32_t y, bool solid);
void AddVerticalWall(int32_t x, int32_t y1, int32_t y2, bool solid);
void BeginOutline(int32_t x, int32_t y, bool horizontalFirst, bool solid);
void OutlineTo(int32_t c);
void AddBox(int32_t x, int32_t y, int32_t w, int32_t h, bool solid);
void AddRectArea(int32_t list, int32_t x, int32_t y, int32_t w, int32_t h);
void AddCircleArea(int32_t list, int32_t x, int32_t y, int32_t r);

// A room's outline (1 gym, 2 pub), which the room pictures are drawn from too:
// starting at (0, 0) along x, the x and then the y each wall runs to in turn,
// the last one back at (0, 0).
std::span<const int32_t> RoomOutline(int32_t room);

// A piece of furniture: a box on the floor that figures walk round and
// nothing is placed on; a solid one stops bullets too.
struct tfurniture {
    int32_t x = 0, y = 0, w = 0, h = 0;
    bool solid = false;
};
// A room's furniture (1 gym, 2 pub), in the order the room is built; the
// room pictures draw it from the same list.
//   gym: the vaulting box, the bench, the mats;
//   pub: the bar counter, two tables, the billiard table, the big table,
//        two pillars and the partition between them.
std::span<const tfurniture> RoomFurniture(int32_t room);
void BuildGym();
void BuildPub();
