// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Things hovering over the floor: healing bottles and the numbered waypoint
// markers of the training routes.
#include <cstdint>

#include "platform/onebased.h"
#include "world/chars.h"

struct tarea;

struct tthing {
    bool active = false;
    int32_t kind = 0;     // 1 waypoint marker, 2 bottle
    int32_t number = 0;   // the marker's waypoint number
    int32_t radius = 0;   // reach is radius + 200 from a figure's centre
    int32_t x = 0, y = 0;
    int32_t hover = 0;    // height it floats at
    int32_t age = 0;      // ticks since placed; drives the bobbing
    bool forComputer = false;
    bool forPlayers = false;
};

constexpr int MaxThings = 100;
inline OneBased<tthing, MaxThings> things;
inline int32_t thingCount = 0;

constexpr int32_t ThingWaypoint = 1, ThingBottle = 2;

void AddThing(int32_t x, int32_t y, int32_t kind, int32_t number);
// As AddThing, but a full list only makes it return false.
bool TryAddThing(int32_t x, int32_t y, int32_t kind, int32_t number);
// A bottle of the mode's rules at a free spot; left out quietly when the list is full.
void DropBottle();
void PlaceThing(const tarea& area, int32_t kind, int32_t number);
void PickUp(tchar& ch, tthing& thing);
void UpdateThings();
