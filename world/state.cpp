// SPDX-License-Identifier: GPL-3.0-or-later
#include "world/state.h"

#include <cmath>

#include "world/geom.h"

// Empties the floor's area lists and picks random places on the floor. Clearing resets only the
// counts; old entries stay but no longer belong to the match. Both pickers draw from the match's
// generator, so changing the number or order of their draws changes every later draw and breaks
// replays.
void ClearAreas() {
    for (int i = 1; i <= AreaListCount; ++i) AreaCounts[i] = 0;
}

void ForgetLeftOut() { Match.leftOutSaid[LeftOutBottles] = Match.leftOutSaid[LeftOutReinforcements] = false; }

void FindFreeSpot(int32_t& x, int32_t& y) {
    const tarea& f = AreaLists[1][1];
    // The distance kept from figures and things shrinks with every try, so
    // even a crowded floor gives a spot: after 100 tries only furniture counts.
    double d = 1000;
    for (;;) {
        x = f.x + 600 + MatchRandom(f.w - 1200);
        y = f.y + 600 + MatchRandom(f.h - 1200);
        bool rejected = false;
        // Entry 1 is the floor itself, so furniture starts at 2. This margin of 600 never shrinks:
        // furniture at x 2000, 500 wide, always bars x from 1400 to 3099 across its depth.
        for (int e = 2; e <= AreaCounts[1] && !rejected; ++e) {
            const tarea& a = AreaLists[1][e];
            rejected = a.x - 600 <= x && x < a.x + a.w + 600 && a.y - 600 <= y && y < a.y + a.h + 600;
        }
        for (int i = 1; i <= charCount && !rejected; ++i) {
            const tchar& c = chars[i];
            if (!c.active) continue;
            double dx = double(x) - c.centreX, dy = double(y) - c.centreY;
            rejected = std::sqrt(dx * dx + dy * dy) < d;
        }
        for (int i = 1; i <= thingCount && !rejected; ++i) {
            const tthing& t = things[i];
            if (!t.active) continue;
            double dx = double(x) - t.x, dy = double(y) - t.y;
            rejected = std::sqrt(dx * dx + dy * dy) < d;
        }
        d -= 10;
        if (!rejected) return;
    }
}

void RandomPointIn(const tarea& Area, int32_t& x, int32_t& y) {
    switch (Area.kind) {
        case AreaPoint:
            x = Area.x;
            y = Area.y;
            break;
        case AreaRect:
            x = Area.x + MatchRandom(Area.w);
            y = Area.y + MatchRandom(Area.h);
            break;
        case AreaCircle: {
            tsincos a = SinCos(MatchRandom(3600));
            // A zero radius skips this draw and gives the centre.
            int32_t dist = Area.r != 0 ? MatchRandom(Area.r) : 0;
            x = Area.x + Nearest(a.s * dist);
            y = Area.y - Nearest(a.c * dist);
            break;
        }
        // An unknown kind leaves x and y as the caller set them.
        default:
            break;
    }
}
