#include "world/collide.h"

#include <algorithm>
#include <climits>
#include <array>
#include <cmath>
#include <cstdlib>

#include "world/geom.h"
#include "world/things.h"

namespace {
// The wall's fixed coordinate is `line`, its extent runs from e1 to e2 along
// the other axis; (a1, b1)-(a2, b2) is the segment in the same axes, a along
// the wall, b across it.
inline bool HitsAxisWall(int32_t line, int32_t e1, int32_t e2, int32_t a1, int32_t b1, int32_t a2, int32_t b2,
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

tworldscan scan;
int scanDepth = 0;
constexpr int32_t NoLine = INT32_MIN;

// Marks the walls whose line the segment reaches, all of them in one pass
// without a branch per wall; the full test then runs on the marked ones only.
void MarkStraddled(const std::array<int32_t, MaxWalls>& line, const std::array<int32_t, MaxWalls>& horizontal,
                   int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t* marked) {
    const int32_t xlo = std::min(x1, x2), xhi = std::max(x1, x2);
    const int32_t ylo = std::min(y1, y2), yhi = std::max(y1, y2);
    for (int i = 0; i < MaxWalls; ++i) {
        int32_t h = horizontal[size_t(i)];
        int32_t lo = h ? ylo : xlo, hi = h ? yhi : xhi, l = line[size_t(i)];
        marked[i] = uint8_t((l >= lo) & (l <= hi));
    }
}

// The necks sorted into strips along x, so a bullet looks only at the
// figures of the strips its reach touches. Built when the bullets first
// need it; any figure that moves makes it stale.
constexpr int StripShift = 9, StripOffset = 4096, StripCount = 40;
struct {
    bool built = false;
    std::array<int, StripCount> count;
    std::array<std::array<uint8_t, MaxChars>, StripCount> index;
} strips;

int StripOf(int32_t x) {
    int s = (x + StripOffset) >> StripShift;
    return s < 0 ? 0 : (s >= StripCount ? StripCount - 1 : s);
}

void BuildStrips() {
    strips.count.fill(0);
    for (int j = 1; j <= scan.charCount; ++j) {
        int s = StripOf(scan.neckX[size_t(j - 1)]);
        strips.index[size_t(s)][size_t(strips.count[size_t(s)]++)] = uint8_t(j);
    }
    strips.built = true;
}
}  // namespace

void BeginWorldScan() {
    if (scanDepth++ > 0) return;
    scan.solidCount = 0;
    scan.allLine.fill(NoLine);
    scan.solidLine.fill(NoLine);
    scan.allHorizontal.fill(0);
    scan.solidHorizontal.fill(0);
    for (int i = 1; i <= wallCount; ++i) {
        const twall& w = walls[i];
        int32_t line = w.horizontal ? w.y1 : w.x1;
        scan.allLine[size_t(i - 1)] = line;
        scan.allHorizontal[size_t(i - 1)] = w.horizontal;
        if (!w.solid) continue;
        scan.solidLine[size_t(scan.solidCount)] = line;
        scan.solidHorizontal[size_t(scan.solidCount)] = w.horizontal;
        scan.solid[size_t(scan.solidCount++)] = w;
    }
    scan.charCount = charCount;
    for (int j = 1; j <= charCount; ++j) RefreshWorldScan(j);
    strips.built = false;
}

void RefreshWorldScan(int j) {
    if (scanDepth == 0 || j < 1 || j > scan.charCount) return;
    const tchar& c = chars[j];
    scan.centreX[size_t(j - 1)] = c.centreX;
    scan.centreY[size_t(j - 1)] = c.centreY;
    scan.neckX[size_t(j - 1)] = c.neck.x;
    scan.centreXf[size_t(j - 1)] = float(c.centreX);
    scan.centreYf[size_t(j - 1)] = float(c.centreY);
    strips.built = false;
}

void EndWorldScan() { --scanDepth; }

const tworldscan* CurrentWorldScan() { return scanDepth > 0 && scan.charCount == charCount ? &scan : nullptr; }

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
    const tworldscan* cached = CurrentWorldScan();
    uint8_t marked[MaxWalls];
    if (cached) MarkStraddled(cached->allLine, cached->allHorizontal, ch.pivotX, ch.pivotY, ch.swingX, ch.swingY, marked);
    for (int i = 1; i <= wallCount; ++i) {
        if (cached && !marked[i - 1]) continue;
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
        int32_t dx = o.centreX - ch.centreX;
        if (dx >= 400 || dx <= -400) continue;
        if (Sq(o.centreX - ch.centreX) + Sq(o.centreY - ch.centreY) < 160000) other = j;
    }
    return other != 0;
}

bool BulletCollides(const tbullet& bullet, bool wallsOnly, int32_t& x, int32_t& y, bool& wallHorizontal,
                    int32_t& victim) {
    victim = 0;
    bool taken = false;
    auto consider = [&](const twall& w) {
        // Most walls are not even straddled by the move; say so before the full test.
        if (w.horizontal) {
            if (bullet.prevY == bullet.y ? w.y1 != bullet.y
                                         : (w.y1 < std::min(bullet.prevY, bullet.y) || w.y1 > std::max(bullet.prevY, bullet.y)))
                return;
        } else if (bullet.prevX == bullet.x ? w.x1 != bullet.x
                                            : (w.x1 < std::min(bullet.prevX, bullet.x) || w.x1 > std::max(bullet.prevX, bullet.x))) {
            return;
        }
        if (!SegmentHitsWall(bullet.prevX, bullet.prevY, bullet.x, bullet.y, w)) return;
        // A bullet just put onto a wall by a bounce must not meet it again.
        if (Sq(hitX - bullet.prevX) + Sq(hitY - bullet.prevY) <= 25) return;
        if (!taken || std::abs(hitX - bullet.prevX) < std::abs(x - bullet.prevX)) {
            taken = true;
            x = hitX;
            y = hitY;
            wallHorizontal = w.horizontal;
        }
    };
    const tworldscan* cached = CurrentWorldScan();
    if (cached) {
        uint8_t marked[MaxWalls];
        MarkStraddled(cached->solidLine, cached->solidHorizontal, bullet.prevX, bullet.prevY, bullet.x, bullet.y,
                      marked);
        for (int i = 0; i < cached->solidCount; ++i)
            if (marked[i]) consider(cached->solid[size_t(i)]);
    } else {
        for (int i = 1; i <= wallCount; ++i)
            if (walls[i].solid) consider(walls[i]);
    }
    if (taken) return true;
    if (wallsOnly) return false;
    auto test = [&](int j) {
        const tchar& c = chars[j];
        if (!c.active || j == bullet.owner) return false;
        return Sq(bullet.x - c.neck.x) + Sq(bullet.y - c.neck.y) < 62500;
    };
    if (cached) {
        // The highest slot in reach wins, as in the full scan below.
        if (!strips.built) BuildStrips();
        for (int s = StripOf(bullet.x - 249), last = StripOf(bullet.x + 249); s <= last; ++s) {
            const auto& list = strips.index[size_t(s)];
            for (int k = 0; k < strips.count[size_t(s)]; ++k) {
                int j = list[size_t(k)];
                if (j > victim && test(j)) victim = j;
            }
        }
    } else {
        for (int j = 1; j <= charCount; ++j)
            if (test(j)) victim = j;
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
