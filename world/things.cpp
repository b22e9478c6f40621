// SPDX-License-Identifier: GPL-3.0-or-later
#include "world/things.h"

#include "world/events.h"
#include "world/slots.h"
#include "world/tuning.h"

void AddThing(int32_t x, int32_t y, int32_t kind, int32_t number) {
    if (!TryAddThing(x, y, kind, number)) EmitError("too many things");
}

bool TryAddThing(int32_t x, int32_t y, int32_t kind, int32_t number) {
    const int slot = TakeFreeSlot(things, thingCount);
    if (slot == 0) return false;
    tthing& t = things[slot];
    t = tthing{};
    t.active = true;
    t.kind = kind;
    t.x = x;
    t.y = y;
    t.radius = 200;
    t.hover = 800;
    t.forPlayers = true;
    if (kind == ThingWaypoint) {
        t.number = number;
    } else {
        t.forComputer = true;
    }
    return true;
}

void DropBottle() {
    int32_t x = 0, y = 0;
    FindFreeSpot(x, y);
    // Long crowded matches do fill the list; the player cannot help that, so
    // no box interrupts the play, the bottle simply does not come.
    if (!TryAddThing(x, y, ThingBottle, 0)) NoteLeftOut(LeftOutBottles);
}

void PlaceThing(const tarea& area, int32_t kind, int32_t number) {
    int32_t x = 0, y = 0;
    RandomPointIn(area, x, y);
    AddThing(x, y, kind, number);
}

void PickUp(tchar& ch, tthing& thing) {
    if (thing.kind == ThingWaypoint) {
        // Only the marker that counts now; the others wait their turn.
        if (thing.number == WaypointNo) {
            thing.active = false;
            WaypointReached = true;
        }
    } else if (thing.kind == ThingBottle) {
        thing.active = false;
        ch.life = FullLife;
        EmitSound("ItemHeal", 0);
    }
}

void UpdateThings() {
    int32_t count = thingCount;
    for (int i = 1; i <= count; ++i)
        if (things[i].active) ++things[i].age;
}
