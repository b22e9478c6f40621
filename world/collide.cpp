#include "world/collide.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "world/geom.h"
#include "world/things.h"

namespace {
// The wall's fixed coordinate is `line`, its extent runs from e1 to e2 along
// the other axis; (a1, b1)-(a2, b2) is the segment in the same axes, a along
// the wall, b across it.
bool HitsAxisWall(int32_t line, int32_t e1, int32_t e2, int32_t a1, int32_t b1, int32_t a2, int32_t b2,
                  int32_t& hitA) {
    if (b1 != b2) {
        if (line < std::min(b1, b2) || line > std::max(b1, b2)) return false;
        double t = double(line - b1) / double(b2 - b1);
        int32_t ia = Nearest(a1 + (a2 - a1) * t);
        hitA = ia;
        return ia >= std::min(e1, e2) && ia <= std::max(e1, e2);
    }
    if (line != b1) return false;
    hitA = a1;
    bool allAbove = e1 > a1 && e1 > a2 && e2 > a1 && e2 > a2;
    bool allBelow = e1 < a1 && e1 < a2 && e2 < a1 && e2 < a2;
    return !allAbove && !allBelow;
}

int64_t Sq(int64_t v) { return v * v; }
}  // namespace

bool SegmentHitsWall(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const twall& wall) {
    int32_t a = 0;
    if (wall.horizontal) {
        if (!HitsAxisWall(wall.y1, wall.x1, wall.x2, x1, y1, x2, y2, a)) return false;
        hitX = a;
        hitY = y1 == y2 ? y1 : wall.y1;
    } else {
        if (!HitsAxisWall(wall.x1, wall.y1, wall.y2, y1, x1, y2, x2, a)) return false;
        hitY = a;
        hitX = x1 == x2 ? x1 : wall.x1;
    }
    return true;
}

bool LegsCollide(const tchar& ch, bool& hitHorizontal, bool& hitVertical, int32_t& other) {
    hitHorizontal = false;
    hitVertical = false;
    other = 0;
    for (int i = 1; i <= wallCount; ++i) {
        if (SegmentHitsWall(ch.pivotX, ch.pivotY, ch.swingX, ch.swingY, walls[i])) {
            if (walls[i].horizontal)
                hitHorizontal = true;
            else
                hitVertical = true;
        }
    }
    if (hitHorizontal || hitVertical) return true;
    for (int j = 1; j <= charCount; ++j) {
        const tchar& o = chars[j];
        if (!o.active || o.index == ch.index) continue;
        if (Sq(o.centreX - ch.centreX) + Sq(o.centreY - ch.centreY) < 160000) other = j;
    }
    return other != 0;
}

bool BulletCollides(const tbullet& bullet, bool wallsOnly, int32_t& x, int32_t& y, bool& wallHorizontal,
                    int32_t& victim) {
    victim = 0;
    bool taken = false;
    for (int i = 1; i <= wallCount; ++i) {
        const twall& w = walls[i];
        if (!w.solid) continue;
        if (!SegmentHitsWall(bullet.prevX, bullet.prevY, bullet.x, bullet.y, w)) continue;
        // A bullet just put onto a wall by a bounce must not meet it again.
        if (Sq(hitX - bullet.prevX) + Sq(hitY - bullet.prevY) <= 25) continue;
        if (!taken || std::abs(hitX - bullet.prevX) < std::abs(x - bullet.prevX)) {
            taken = true;
            x = hitX;
            y = hitY;
            wallHorizontal = w.horizontal;
        }
    }
    if (taken) return true;
    if (wallsOnly) return false;
    for (int j = 1; j <= charCount; ++j) {
        const tchar& c = chars[j];
        if (!c.active || j == bullet.owner) continue;
        if (Sq(bullet.x - c.neck.x) + Sq(bullet.y - c.neck.y) < 62500) victim = j;
    }
    if (victim != 0) {
        x = bullet.x;
        y = bullet.y;
    }
    return victim != 0;
}

bool ThingInReach(const tchar& ch, int32_t& thing) {
    for (int i = 1; i <= thingCount; ++i) {
        const tthing& t = things[i];
        if (!t.active) continue;
        if (!(ch.player > 0 ? t.forPlayers : t.forComputer)) continue;
        double dist = std::sqrt(double(Sq(ch.centreX - t.x) + Sq(ch.centreY - t.y)));
        if (dist <= t.radius + 200) {
            thing = i;
            return true;
        }
    }
    thing = 0;
    return false;
}
