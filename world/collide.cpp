// SPDX-License-Identifier: GPL-3.0-or-later
#include "world/collide.h"

#include <algorithm>
#include <array>
#include <bit>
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

// The walls sorted into a coarse grid of the floor, as a bit per wall in
// every cell the wall's box touches. A segment can only meet a wall whose
// box overlaps its own, so the cells under the segment's box name every wall
// it may meet; they are then visited in list order, as the plain scan does.
// Places outside the grid count to its edge cells, walls and segments alike.
constexpr int CellShift = 9, GridLeft = -4096, GridTop = -4096, GridColumns = 40, GridRows = 52;
using tmask = std::array<uint64_t, 2>;  // a bit per wall or figure
static_assert(MaxWalls <= 128, "a wall mask holds 128 walls");
struct {
    std::array<tmask, GridColumns * GridRows> solid, all;  // bits: scan.solid, walls (from 0)
} wallGrid;

int CellColumn(int32_t x) { return int(std::clamp<int64_t>((int64_t(x) - GridLeft) >> CellShift, 0, GridColumns - 1)); }
int CellRow(int32_t y) { return int(std::clamp<int64_t>((int64_t(y) - GridTop) >> CellShift, 0, GridRows - 1)); }

void AddToGrid(std::array<tmask, GridColumns * GridRows>& grid, const twall& w, int bit) {
    const int c0 = CellColumn(std::min(w.x1, w.x2)), c1 = CellColumn(std::max(w.x1, w.x2));
    const int r0 = CellRow(std::min(w.y1, w.y2)), r1 = CellRow(std::max(w.y1, w.y2));
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) grid[size_t(r * GridColumns + c)][size_t(bit >> 6)] |= uint64_t(1) << (bit & 63);
}

tmask WallsNear(const std::array<tmask, GridColumns * GridRows>& grid, int32_t x1, int32_t y1, int32_t x2,
                    int32_t y2) {
    const int c0 = CellColumn(std::min(x1, x2)), c1 = CellColumn(std::max(x1, x2));
    const int r0 = CellRow(std::min(y1, y2)), r1 = CellRow(std::max(y1, y2));
    tmask m{0, 0};
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            const tmask& cell = grid[size_t(r * GridColumns + c)];
            m[0] |= cell[0];
            m[1] |= cell[1];
        }
    return m;
}

// Calls f with every set bit's number, lowest first.
template <class F>
void ForEachBit(const tmask& m, F f) {
    for (int word = 0; word < 2; ++word)
        for (uint64_t bits = m[size_t(word)]; bits; bits &= bits - 1) f(word * 64 + std::countr_zero(bits));
}

// The necks sorted into a grid of their own, a bit per figure. A bullet
// reaches less than 250 units, so the cells under the square around it name
// every figure it may hit. Built when the bullets first need it; any figure
// that moves makes it stale.
constexpr int NeckShift = 9, NeckLeft = -4096, NeckTop = -4096, NeckColumns = 40, NeckRows = 50;
static_assert(MaxChars <= 128, "a figure mask holds 128 figures");
struct {
    bool built = false;
    std::array<tmask, NeckColumns * NeckRows> cells;
} necks;

int NeckColumn(int32_t x) { return int(std::clamp<int64_t>((int64_t(x) - NeckLeft) >> NeckShift, 0, NeckColumns - 1)); }
int NeckRow(int32_t y) { return int(std::clamp<int64_t>((int64_t(y) - NeckTop) >> NeckShift, 0, NeckRows - 1)); }

// The figures in the cells under the square reaching `reach` round (x, y).
tmask FiguresNear(const std::array<tmask, NeckColumns * NeckRows>& cells, int32_t x, int32_t y, int32_t reach) {
    tmask m{0, 0};
    for (int r = NeckRow(y - reach), r1 = NeckRow(y + reach); r <= r1; ++r)
        for (int c = NeckColumn(x - reach), c1 = NeckColumn(x + reach); c <= c1; ++c) {
            const tmask& cell = cells[size_t(r * NeckColumns + c)];
            m[0] |= cell[0];
            m[1] |= cell[1];
        }
    return m;
}

// The figures' centres in the same kind of grid, kept up to date figure by
// figure as each one moves, for the legs' test against the other figures:
// centres closer than 400 units lie in the cells under the square around one.
struct {
    std::array<tmask, NeckColumns * NeckRows> cells;
    std::array<int, MaxChars> cellOf;
} centres;

int CentreCell(int32_t x, int32_t y) { return NeckRow(y) * NeckColumns + NeckColumn(x); }

void PlaceCentre(int j, int cell) {
    tmask& m = centres.cells[size_t(cell)];
    m[size_t((j - 1) >> 6)] |= uint64_t(1) << ((j - 1) & 63);
    centres.cellOf[size_t(j - 1)] = cell;
}

void MoveCentre(int j, int cell) {
    const int old = centres.cellOf[size_t(j - 1)];
    if (old == cell) return;
    tmask& m = centres.cells[size_t(old)];
    m[size_t((j - 1) >> 6)] &= ~(uint64_t(1) << ((j - 1) & 63));
    PlaceCentre(j, cell);
}

void BuildNecks() {
    necks.cells.fill({0, 0});
    for (int j = 1; j <= scan.charCount; ++j) {
        tmask& cell = necks.cells[size_t(NeckRow(scan.neckY[size_t(j - 1)]) * NeckColumns +
                                         NeckColumn(scan.neckX[size_t(j - 1)]))];
        cell[size_t((j - 1) >> 6)] |= uint64_t(1) << ((j - 1) & 63);
    }
    necks.built = true;
}
// The highest figure (from 1) of the mask that passes, or 0.
template <class F>
int HighestBit(const tmask& m, F passes) {
    for (int word = 1; word >= 0; --word)
        for (uint64_t bits = m[size_t(word)]; bits; bits &= ~(uint64_t(1) << (63 - std::countl_zero(bits)))) {
            const int j = word * 64 + (63 - std::countl_zero(bits)) + 1;
            if (passes(j)) return j;
        }
    return 0;
}

// The walls the grid was built from; walls stand still for a whole match.
std::array<twall, MaxWalls> gridWalls;
int gridWallCount = -1;

bool WallsAsGridded() {
    if (gridWallCount != wallCount) return false;
    for (int i = 1; i <= wallCount; ++i) {
        const twall &a = walls[i], &b = gridWalls[size_t(i - 1)];
        if (a.horizontal != b.horizontal || a.x1 != b.x1 || a.x2 != b.x2 || a.y1 != b.y1 || a.y2 != b.y2 ||
            a.solid != b.solid)
            return false;
    }
    return true;
}
}  // namespace

void BeginWorldScan() {
    if (scanDepth++ > 0) return;
    if (!WallsAsGridded()) {
        scan.solidCount = 0;
        wallGrid.solid.fill({0, 0});
        wallGrid.all.fill({0, 0});
        for (int i = 1; i <= wallCount; ++i) {
            const twall& w = walls[i];
            gridWalls[size_t(i - 1)] = w;
            AddToGrid(wallGrid.all, w, i - 1);
            if (!w.solid) continue;
            AddToGrid(wallGrid.solid, w, scan.solidCount);
            scan.solid[size_t(scan.solidCount++)] = w;
        }
        gridWallCount = wallCount;
    }
    scan.charCount = charCount;
    centres.cells.fill({0, 0});
    for (int j = 1; j <= charCount; ++j) {
        PlaceCentre(j, CentreCell(chars[j].centreX, chars[j].centreY));
        RefreshWorldScan(j);
    }
    necks.built = false;
}

void RefreshWorldScan(int j) {
    if (scanDepth == 0 || j < 1 || j > scan.charCount) return;
    const tchar& c = chars[j];
    scan.centreX[size_t(j - 1)] = c.centreX;
    scan.centreY[size_t(j - 1)] = c.centreY;
    scan.neckX[size_t(j - 1)] = c.neck.x;
    scan.neckY[size_t(j - 1)] = c.neck.y;
    scan.centreXf[size_t(j - 1)] = float(c.centreX);
    scan.centreYf[size_t(j - 1)] = float(c.centreY);
    scan.playerOwned[size_t(j - 1)] = c.player > 0 ? ~0u : 0u;
    MoveCentre(j, CentreCell(c.centreX, c.centreY));
    necks.built = false;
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
    auto test = [&](const twall& w) {
        if (SegmentHitsWall(ch.pivotX, ch.pivotY, ch.swingX, ch.swingY, w)) {
            if (w.horizontal)
                hitHorizontal = true;
            else
                hitVertical = true;
        }
    };
    const bool cached = CurrentWorldScan() != nullptr;
    if (cached)
        ForEachBit(WallsNear(wallGrid.all, ch.pivotX, ch.pivotY, ch.swingX, ch.swingY),
                   [&](int i) { test(walls[i + 1]); });
    else
        for (int i = 1; i <= wallCount; ++i) test(walls[i]);
    if (hitHorizontal || hitVertical) return true;
    auto touches = [&](int j) {
        const tchar& o = chars[j];
        if (!o.active || o.index == ch.index) return false;
        int32_t dx = o.centreX - ch.centreX;
        if (dx >= 400 || dx <= -400) return false;
        return Sq(o.centreX - ch.centreX) + Sq(o.centreY - ch.centreY) < 160000;
    };
    if (cached) {
        // The highest slot in touch wins, as in the full scan below.
        other = HighestBit(FiguresNear(centres.cells, ch.centreX, ch.centreY, 399), touches);
    } else {
        for (int j = 1; j <= charCount; ++j)
            if (touches(j)) other = j;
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
        ForEachBit(WallsNear(wallGrid.solid, bullet.prevX, bullet.prevY, bullet.x, bullet.y),
                   [&](int i) { consider(cached->solid[size_t(i)]); });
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
        // The highest slot in reach wins, as in the full scan below: the
        // candidates are tried from the highest down, and the first hit ends it.
        if (!necks.built) BuildNecks();
        victim = HighestBit(FiguresNear(necks.cells, bullet.x, bullet.y, 249), test);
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
