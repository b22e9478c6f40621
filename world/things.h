// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Things hovering over the floor: healing bottles and the numbered waypoint
// markers of the training routes.
#include <cstdint>

#include "world/state.h"

constexpr int32_t ThingWaypoint = 1, ThingBottle = 2;

void AddThing(int32_t x, int32_t y, int32_t kind, int32_t number);
// As AddThing, but a full list only makes it return false.
bool TryAddThing(int32_t x, int32_t y, int32_t kind, int32_t number);
// A bottle of the mode's rules at a free spot; left out quietly when the list is full.
void DropBottle();
void PlaceThing(const tarea& area, int32_t kind, int32_t number);
void PickUp(tchar& ch, tthing& thing);
void UpdateThings();
