// SPDX-License-Identifier: GPL-3.0-or-later
// The two rooms, built from the same walls and boxes the world collides
// with, seen through the game's view: one ray per screen pixel finds the
// nearest surface, which is painted by its material. The whole view is the
// floor picture; every piece of furniture (and the low near wall) is cut out
// again as its own picture with a depth, so the scene puts figures behind
// or in front of it by their pelvis x.
// This file runs at every build, the sanitizer build included; keep it quick there too.
#pragma GCC optimize("O2")

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tools/assetgen/art.h"
#include "tools/assetgen/image.h"
#include "tools/assetgen/proj.h"
#include "tools/assetgen/roomgeom.h"

namespace {

struct Hit3 {
    double x, y, z;
    int face;  // 0 top, 1 +x (faces the viewer), 2 -y, 3 other side faces, 4 floor
};

using Painter = std::function<Rgb(const Hit3&)>;

struct Block {
    double x0, y0, z0, x1, y1, z1;
    int group;  // 0: part of the floor picture; otherwise its own picture
    Painter paint;
    // Filled before tracing: the screen box it covers and the floor box its shadow covers.
    double sx0 = 0, sy0 = 0, sx1 = 0, sy1 = 0, fx0 = 0, fy0 = 0, fx1 = 0, fy1 = 0;
};

void PrepareCulling(std::vector<Block>& blocks) {
    for (Block& b : blocks) {
        b.sx0 = b.sy0 = b.fx0 = b.fy0 = 1e18;
        b.sx1 = b.sy1 = b.fx1 = b.fy1 = -1e18;
        for (int i = 0; i < 8; i++) {
            double x = (i & 1) ? b.x1 : b.x0, y = (i & 2) ? b.y1 : b.y0, z = (i & 4) ? b.z1 : b.z0;
            proj::Pt p = proj::Exact(x, y, z);
            b.sx0 = std::min(b.sx0, p.x), b.sx1 = std::max(b.sx1, p.x);
            b.sy0 = std::min(b.sy0, p.y), b.sy1 = std::max(b.sy1, p.y);
            double fx = x + z / 6, fy = y - z / 3;  // where the light casts the corner
            b.fx0 = std::min({b.fx0, fx, x}), b.fx1 = std::max({b.fx1, fx, x});
            b.fy0 = std::min({b.fy0, fy, y}), b.fy1 = std::max({b.fy1, fy, y});
        }
    }
}

struct Room {
    std::string name;
    bool pub = false;
    RoomGeom geom;
    Rgb backdrop;
    std::vector<Block> blocks;
    Painter floor;
    // Depth of each cut-out group: figures whose pelvis x is not above it are covered.
    std::map<int, int> depth;
};

constexpr int kWallThick = 220;

bool InsidePoly(const std::vector<std::pair<int, int>>& poly, double x, double y) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        double xi = poly[i].first, yi = poly[i].second, xj = poly[j].first, yj = poly[j].second;
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
}

// The walls: every outline segment pushed outwards into a slab, stretched over
// the outer corners. height(x1, y1, x2, y2, outwardX, outwardY) picks its height.
void AddWalls(Room& r, const std::function<double(int, int, int, int, int, int)>& height, const Painter& paint,
              const Painter& nearPaint) {
    auto pts = r.geom.Corners();
    for (size_t i = 0; i < pts.size(); i++) {
        auto [ax, ay] = pts[i];
        auto [bx, by] = pts[(i + 1) % pts.size()];
        int dx = (bx > ax) - (bx < ax), dy = (by > ay) - (by < ay);
        int ox = -dy, oy = dx;  // one normal; flip it if it points into the room
        double mx = (ax + bx) / 2.0, my = (ay + by) / 2.0;
        if (InsidePoly(pts, mx + ox * 10, my + oy * 10)) ox = -ox, oy = -oy;
        double x0 = std::min(ax, bx), x1 = std::max(ax, bx), y0 = std::min(ay, by), y1 = std::max(ay, by);
        // Stretch over an end only where the stretch stays outside the room.
        for (int end = 0; end < 2; end++) {
            int ex = end ? bx : ax, ey = end ? by : ay, sx = end ? dx : -dx, sy = end ? dy : -dy;
            if (!InsidePoly(pts, ex + sx * kWallThick / 2.0 + ox * 10, ey + sy * kWallThick / 2.0 + oy * 10)) {
                if (sx < 0) x0 -= kWallThick;
                if (sx > 0) x1 += kWallThick;
                if (sy < 0) y0 -= kWallThick;
                if (sy > 0) y1 += kWallThick;
            }
        }
        if (ox < 0) x0 -= kWallThick;
        if (ox > 0) x1 += kWallThick;
        if (oy < 0) y0 -= kWallThick;
        if (oy > 0) y1 += kWallThick;
        double h = height(ax, ay, bx, by, ox, oy);
        bool isNear = ox > 0 && ax >= 10000;  // the wall nearest the viewer
        r.blocks.push_back({x0, y0, 0, x1, y1, h, isNear ? 1 : 0, isNear ? nearPaint : paint});
    }
}

// Nearest surface along the eye's ray through floor point (fx, fy).
bool Trace(const Room& r, double fx, double fy, int px, int py, Hit3& hit, int& block, double dx, double dy) {
    double best = -1e18;
    block = -1;
    for (size_t k = 0; k < r.blocks.size(); k++) {
        const Block& b = r.blocks[k];
        if (px < b.sx0 - 2 || px > b.sx1 + 2 || py < b.sy0 - 2 || py > b.sy1 + 2) continue;
        double o[3] = {fx, fy, 0}, d[3] = {dx, dy, 1};
        double lo[3] = {b.x0, b.y0, b.z0}, hi[3] = {b.x1, b.y1, b.z1};
        double tmin = -1e18, tmax = 1e18;
        int axis = 2, sign = 1;
        bool miss = false;
        for (int i = 0; i < 3 && !miss; i++) {
            if (std::fabs(d[i]) < 1e-12) {
                if (o[i] < lo[i] || o[i] > hi[i]) miss = true;
                continue;
            }
            double t1 = (lo[i] - o[i]) / d[i], t2 = (hi[i] - o[i]) / d[i];
            tmin = std::max(tmin, std::min(t1, t2));
            double far = std::max(t1, t2);
            if (far < tmax) tmax = far, axis = i, sign = t2 > t1 ? 1 : -1;
        }
        if (miss || tmin > tmax || tmax < 0 || tmax <= best) continue;
        best = tmax;
        block = int(k);
        hit = {fx + dx * tmax, fy + dy * tmax, tmax, axis == 2 ? 0 : axis == 0 ? (sign > 0 ? 1 : 3) : (sign < 0 ? 2 : 3)};
    }
    if (block >= 0) return true;
    hit = {fx, fy, 0, 4};
    return false;
}

// Is the floor point lit, or does a block stand between it and the light?
bool InShadow(const Room& r, double fx, double fy) {
    const double d[3] = {-1.0 / 6, 1.0 / 3, 1};
    for (const Block& b : r.blocks) {
        if (fx < b.fx0 - 1 || fx > b.fx1 + 1 || fy < b.fy0 - 1 || fy > b.fy1 + 1) continue;
        double o[3] = {fx, fy, 0};
        double lo[3] = {b.x0, b.y0, b.z0}, hi[3] = {b.x1, b.y1, b.z1};
        double tmin = 0, tmax = 1e18;
        bool miss = false;
        for (int i = 0; i < 3 && !miss; i++) {
            double t1 = (lo[i] - o[i]) / d[i], t2 = (hi[i] - o[i]) / d[i];
            tmin = std::max(tmin, std::min(t1, t2));
            tmax = std::min(tmax, std::max(t1, t2));
            if (tmin > tmax) miss = true;
        }
        if (!miss) return true;
    }
    return false;
}

double FaceLight(int face) {
    switch (face) {
        case 0: return 1.0;
        case 1: return 0.78;
        case 2: return 0.62;
        default: return 0.5;
    }
}

// Small helpers for patterns.
double Frac(double v) { return v - std::floor(v); }
uint32_t Hash(int a, int b) {
    uint32_t h = uint32_t(a) * 374761393u + uint32_t(b) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

struct Render {
    Image rgb;
    std::vector<int> group;  // per pixel: the cut-out group that shows there (0 floor picture)
};

Render Draw(Room& r) {
    PrepareCulling(r.blocks);
    Render out{Image(800, 600, r.backdrop), std::vector<int>(800 * 600, 0)};
    double det = kXx * kYy - kXy * kYx;
    double dx = (kXy * kYz) / det, dy = (-kXx * kYz) / det;
    auto corners = r.geom.Corners();
    for (int py = 0; py < 600; py++)
        for (int px = 0; px < 800; px++) {
            double fx, fy;
            proj::FloorAt(px - ViewOriginX, py - ViewOriginY, fx, fy);
            Hit3 hit;
            int k;
            Rgb c;
            if (Trace(r, fx, fy, px, py, hit, k, dx, dy)) {
                c = Shade(r.blocks[size_t(k)].paint(hit), FaceLight(hit.face));
                out.group[size_t(py) * 800 + px] = r.blocks[size_t(k)].group;
            } else if (InsidePoly(corners, fx, fy)) {
                c = r.floor(hit);
                if (InShadow(r, fx, fy)) c = Mix(Shade(c, 0.62), 0x301018, 0.12);
            } else {
                continue;  // the backdrop
            }
            out.rgb.Set(px, py, c);
        }
    return out;
}

// --- Materials ----------------------------------------------------------------

Rgb Noise(Rgb c, int a, int b, double amount) {
    double n = (Hash(a, b) % 1000) / 1000.0 - 0.5;
    return Shade(c, 1 + n * amount);
}

// --- The gym ------------------------------------------------------------------

Room Gym() {
    Room r;
    r.name = "tel";
    r.geom = GymGeom();
    r.backdrop = 0x1C1A2A;
    r.floor = [](const Hit3& h) {
        // Parquet: strips running along y, joints staggered.
        int strip = int(std::floor(h.x / 260));
        int piece = int(std::floor((h.y + (Hash(strip, 7) % 1200)) / 1200));
        Rgb wood = (Hash(strip, piece) % 3 == 0) ? 0xD8A262 : (Hash(strip, piece) % 3 == 1) ? 0xCE9858 : 0xE2AC6C;
        if (Frac(h.x / 260) < 0.06) wood = 0xA87440;
        // Court lines: the boundary, the half-way line, the centre circle and two keys.
        auto line = [&](double d) { return std::fabs(d) < 55; };
        double cx = h.x - 5000, cy = h.y - 7500;
        bool paint = false;
        if ((line(h.x - 800) || line(h.x - 9200)) && h.y > 800 && h.y < 14200) paint = true;
        if ((line(h.y - 800) || line(h.y - 14200)) && h.x > 800 && h.x < 9200) paint = true;
        if (line(cy) && h.x > 800 && h.x < 9200) paint = true;
        if (line(std::hypot(cx, cy) - 1500)) paint = true;
        for (double ey : {800.0, 14200.0}) {
            double ky = std::fabs(h.y - ey);
            if (ky < 2800 && (line(h.x - 3600) || line(h.x - 6400))) paint = true;
            if (line(ky - 2800) && h.x > 3600 && h.x < 6400) paint = true;
            if (line(std::hypot(cx, ky - 2800) - 1400) && ky > 2800) paint = true;
        }
        if (paint) return Rgb(0xF4F0E8);
        if (std::hypot(cx, cy) < 1500) wood = Mix(wood, 0xC83C28, 0.35);
        return wood;
    };
    Painter wall = [](const Hit3& h) -> Rgb {
        if (h.face == 0) return 0x3A3448;
        if (h.face == 4) return 0x3A3448;
        // Pale green below, cream above, wall bars along the back wall.
        Rgb c = h.z < 900 ? 0x8AB49A : 0xE8E0C8;
        if (std::fabs(h.z - 900) < 30) c = 0x5A7A66;
        if (h.face == 1 && h.x > -1) {
            double along = h.y;
            bool bars = (along > 5600 && along < 9400) || (along > 12600 && along < 14600) || (along > 600 && along < 2600);
            if (bars) {
                if (Frac(along / 260) < 0.3 && h.z < 2100) return 0xB8864A;         // uprights
                if (Frac(h.z / 180) < 0.28 && h.z < 2100) return 0xD8A868;          // rungs
                if (h.z < 2100) return Shade(c, 0.82);
            }
        }
        if (h.face == 1 && h.x < -1) {
            // A door at the end of each alcove.
            if (h.z < 1700) return std::fabs(Frac((h.y - 100) / 1800) - 0.5) < 0.01 ? 0x5A3418 : 0x8A5A30;
        }
        return c;
    };
    Painter nearWall = [](const Hit3& h) -> Rgb { return h.face == 0 ? 0x6A6480 : 0x8AB49A; };
    AddWalls(
        r, [](int ax, int, int bx, int, int ox, int) { return ox > 0 && ax >= 10000 ? 140.0 : (ax == bx && ax < 0 ? 2000.0 : 2300.0); },
        wall, nearWall);
    r.depth[1] = 20000;  // the low near wall covers only feet right at it
    // The vaulting box: stacked frames under a leather top.
    r.blocks.push_back({2500, 1500, 0, 3250, 2000, 1100, 2, [](const Hit3& h) -> Rgb {
                            if (h.face == 0 || h.z > 960) return Noise(0xA83A26, int(h.x / 60), int(h.y / 60), 0.08);
                            if (Frac(h.z / 190) < 0.1) return 0x6A4020;
                            return Noise(0xD8A060, int(h.z / 190), int(h.y / 400), 0.1);
                        }});
    r.depth[2] = 2499;
    // The bench, long along y.
    r.blocks.push_back({7500, 3000, 0, 8000, 4500, 450, 3, [](const Hit3& h) -> Rgb {
                            if (h.face == 0) return Frac(h.x / 125) < 0.08 ? 0x9A6A30 : 0xE0B070;
                            if (h.z < 330 && Frac((h.y - 3000) / 750) > 0.12 && Frac((h.y - 3000) / 750) < 0.88)
                                return 0x5A4030;  // open between the legs
                            return 0xC08A48;
                        }});
    r.depth[3] = 7499;
    // A stack of blue mats.
    r.blocks.push_back({4000, 11500, 0, 4750, 13000, 420, 4, [](const Hit3& h) -> Rgb {
                            if (h.face == 0) return Frac((h.y - 11500) / 1500 * 3) < 0.03 ? 0x24488A : 0x3A6AC8;
                            return Frac(h.z / 105) < 0.16 ? 0x1E3A70 : 0x3462B8;
                        }});
    r.depth[4] = 3999;
    return r;
}

// --- The pub ------------------------------------------------------------------

Room Pub() {
    Room r;
    r.name = "hos";
    r.pub = true;
    r.geom = PubGeom();
    r.backdrop = 0x22120E;
    r.floor = [](const Hit3& h) {
        // Floorboards along x, nailed at the joints.
        int board = int(std::floor(h.y / 320));
        int piece = int(std::floor((h.x + (Hash(board, 3) % 2500)) / 2500));
        Rgb wood = Noise(0xA86A3C, board, piece, 0.16);
        // Warm pools of light under the lamps.
        double glow = 0;
        for (auto [lx, ly] : {std::pair{2300.0, 2300.0}, {5200.0, 2300.0}, {6900.0, 6800.0}, {6900.0, 11500.0}, {8800.0, 1100.0}, {2000.0, 9500.0}})
            glow += std::exp(-((h.x - lx) * (h.x - lx) + (h.y - ly) * (h.y - ly)) / (2200.0 * 2200.0));
        wood = Shade(wood, 0.82 + 0.3 * std::min(glow, 1.0));
        if (Frac(h.y / 320) < 0.07) wood = 0x4A2A16;
        double along = Frac((h.x + (Hash(board, 3) % 2500)) / 2500);
        if (along < 0.012) wood = 0x4A2A16;
        // A worn path to the bar.
        if (h.x > 7000 && h.y < 4000) wood = Mix(wood, 0xA87A50, 0.18);
        return wood;
    };
    Painter wall = [](const Hit3& h) -> Rgb {
        if (h.face == 0) return 0x2E1A14;
        // Dark panelling below, warm plaster above; shelves behind the bar.
        if (h.z < 1000) return Frac(h.x / 600 + h.y / 600) < 0.05 ? 0x3A2010 : 0x6A3E20;
        if (std::fabs(h.z - 1000) < 40) return 0x8A6030;
        Rgb plaster = 0xD8B070;
        if (h.face == 2 && h.x > 7300 && h.x < 10000 && h.z > 1200 && h.z < 2000) {
            // Bottles on a shelf on the right-hand wall.
            if (std::fabs(h.z - 1250) < 30) return 0x5A3414;
            int n = int(std::floor(h.x / 160));
            if (h.z < 1250 + 230 + (Hash(n, 1) % 80)) {
                const Rgb glass[4] = {0x2E7A2E, 0x8A4A14, 0xC8C8B0, 0x6A1A1A};
                if (Frac(h.x / 160) > 0.25 && Frac(h.x / 160) < 0.75) return glass[Hash(n, 2) % 4];
            }
        }
        if (h.face == 1 && h.x > -1 && h.z > 1300 && h.z < 1900) {
            // Framed pictures along the back wall.
            double f = Frac(h.y / 2600);
            if (f > 0.35 && f < 0.65) {
                if (f < 0.37 || f > 0.63 || h.z < 1340 || h.z > 1860) return 0xC89838;
                return (Hash(int(h.y / 2600), 5) % 2) ? 0x4A7A5A : 0x6A4A8A;
            }
        }
        if (h.face == 1 && h.x < -1 && h.z < 1700) return 0x7A4A24;  // the door
        return plaster;
    };
    Painter nearWall = [](const Hit3& h) -> Rgb { return h.face == 0 ? 0x4A2A1A : 0x6A3E20; };
    AddWalls(
        r,
        [](int ax, int ay, int bx, int by, int ox, int) {
            if (ox > 0 && ax >= 10000) return 140.0;
            if (ax == 7500 && bx == 7500) return 1200.0;                                              // half wall's end
            if ((ay == 4000 || ay == 4250) && ay == by && std::min(ax, bx) >= 7500) return 1200.0;  // half wall
            return 2300.0;
        },
        wall, nearWall);
    // The jutting half wall by the bar hides figures behind it.
    for (Block& b : r.blocks)
        if (b.x0 >= 7000 && b.y0 > 3500 && b.y1 < 4800 && b.group == 0) b.group = 2;
    r.depth[1] = 20000;
    r.depth[2] = 7499;
    Painter tableTop = [](const Hit3& h) -> Rgb {
        if (h.face != 0) return h.z > 640 ? 0x5A2E14 : 0x3A1C0C;
        Rgb c = Noise(0xA0643A, int(h.y / 280), int(h.x / 900), 0.12);
        if (Frac(h.y / 280) < 0.06) c = 0x6A3A1C;
        return c;
    };
    // The bar counter with its tap facing the bar zone.
    r.blocks.push_back({7300, 0, 0, 8250, 2200, 1100, 3, [](const Hit3& h) -> Rgb {
                            if (h.face == 0) return Frac(h.x / 950 * 4) < 0.05 ? 0x3A1C0C : Noise(0x7A3E1C, int(h.y / 300), 1, 0.1);
                            if (std::fabs(h.z - 250) < 40) return 0xD8B040;  // brass foot rail
                            return Frac(h.y / 550) < 0.08 ? 0x2A1408 : 0x5A2C12;
                        }});
    r.blocks.push_back({8060, 880, 1100, 8220, 1040, 1700, 3, [](const Hit3& h) -> Rgb {
                            if (h.z > 1620) return 0xF8F0E0;
                            return h.face == 0 ? 0xF0F0F8 : 0xA8B0C0;  // chrome
                        }});
    for (int k = 0; k < 3; k++)
        r.blocks.push_back({7960, 870.0 + k * 60, 1450, 8060, 900.0 + k * 60, 1640, 3, [](const Hit3&) -> Rgb { return 0x1A1A1A; }});
    r.blocks.push_back({7500, 1500, 1100, 7650, 1650, 1300, 3, [](const Hit3& h) -> Rgb { return h.z > 1260 ? 0xFFF8E8 : 0xE8A020; }});
    r.depth[3] = 7299;
    // Two tables with benches and mugs, the billiard table, the big table.
    auto table = [&](int x, int y, int w, int hgt, int group, bool mugs) {
        r.blocks.push_back({double(x), double(y), 0, double(x + w), double(y + hgt), 760, group, tableTop});
        if (mugs)
            for (int k = 0; k < 4; k++) {
                double mx = x + 300 + (Hash(x, k) % (w - 600)), my = y + 300 + (Hash(y, k) % (hgt - 600));
                r.blocks.push_back({mx, my, 760, mx + 130, my + 130, 940, group, [](const Hit3& h) -> Rgb {
                                        return h.z > 900 ? 0xFFF8E8 : (h.face == 0 ? 0xF8C040 : 0xD89020);
                                    }});
            }
        r.depth[group] = x - 1;
    };
    table(1300, 1500, 1700, 1600, 4, true);
    table(4300, 1500, 1700, 1600, 5, true);
    r.blocks.push_back({5300, 6000, 0, 8500, 7600, 820, 6, [](const Hit3& h) -> Rgb {
                            double ix = h.x - 5300, iy = h.y - 6000;
                            bool rail = ix < 180 || ix > 3020 || iy < 180 || iy > 1420;
                            if (h.face != 0) return 0x4A220E;
                            if (rail) {
                                for (double px : {0.0, 1600.0, 3200.0})
                                    for (double py : {0.0, 1600.0})
                                        if (std::hypot(ix - px, iy - py) < 150) return 0x100806;
                                return 0x6A3416;
                            }
                            // A few balls on the felt.
                            const double balls[6][2] = {{900, 800}, {2300, 600}, {2450, 740}, {2400, 900}, {1600, 1100}, {2600, 820}};
                            const Rgb colours[6] = {0xFFFFF0, 0xD82020, 0xF0C020, 0x2040C0, 0x101010, 0x208030};
                            for (int k = 0; k < 6; k++)
                                if (std::hypot(ix - balls[k][0], iy - balls[k][1]) < 70) return colours[k];
                            return Noise(0x1E7A3A, int(ix / 90), int(iy / 90), 0.06);
                        }});
    r.depth[6] = 5299;
    r.blocks.push_back({5850, 10000, 0, 8000, 13150, 760, 7, tableTop});
    for (int k = 0; k < 6; k++) {
        double mx = 6250 + (k % 2) * 1000, my = 10500 + (k / 2) * 950;
        r.blocks.push_back({mx, my, 760, mx + 380, my + 380, 790, 7, [mx, my](const Hit3& h) -> Rgb {
                                double d = std::hypot((h.x - mx) / 380 - 0.5, (h.y - my) / 380 - 0.5);
                                if (d > 0.48) return Noise(0xA0643A, int(h.y / 280), int(h.x / 900), 0.12);
                                return d < 0.28 ? 0xB8642A : 0xF4F0E4;  // a plate of goulash
                            }});
    }
    r.blocks.push_back({6850, 11600, 760, 6950, 11700, 1050, 7, [](const Hit3& h) -> Rgb { return h.z > 1000 ? 0xFFE060 : 0xF0E8D0; }});
    r.depth[7] = 5849;
    // The pillars and the partition between them.
    Painter pillar = [](const Hit3& h) -> Rgb {
        if (h.face == 0) return 0x2E1A14;
        if (h.z < 1000) return 0x5A341C;
        return std::fabs(h.z - 1000) < 40 ? 0x8A6030 : 0xC8A066;
    };
    r.blocks.push_back({3500, 4500, 0, 4000, 5000, 2300, 8, pillar});
    r.blocks.push_back({3500, 7000, 0, 4000, 7500, 2300, 8, pillar});
    r.blocks.push_back({3560, 5000, 0, 3940, 7000, 1150, 8, [](const Hit3& h) -> Rgb {
                            if (h.face == 0) return Frac(h.y / 400) < 0.5 ? 0x3A8A3A : 0x2A6A2A;  // flower boxes
                            return Frac(h.y / 250) < 0.1 ? 0x3A1C0C : 0x6A3E20;
                        }});
    r.depth[8] = 3499;
    return r;
}

// --- Cutting and writing ------------------------------------------------------

void WriteRoom(const std::string& dir, Room r, Image& composite) {
    Render rd = Draw(r);
    composite = rd.rgb;
    // One colour table for the whole room: the most used colours, the backdrop first.
    std::map<Rgb, int> count;
    for (Rgb c : rd.rgb.px) count[c]++;
    std::vector<std::pair<int, Rgb>> order;
    for (auto& [c, n] : count)
        if (c != r.backdrop) order.push_back({-n, c});
    std::sort(order.begin(), order.end());
    std::vector<Rgb> pal{0x000000, r.backdrop};
    for (auto& o : order) {
        if (pal.size() == 256) break;
        pal.push_back(o.second);
    }
    std::map<Rgb, uint8_t> slot;
    for (auto& [c, n] : count) {
        int best = 1;
        long bestD = -1;
        for (int i = 1; i < int(pal.size()); i++) {
            long dr = RedOf(c) - RedOf(pal[size_t(i)]), dg = GreenOf(c) - GreenOf(pal[size_t(i)]),
                 db = BlueOf(c) - BlueOf(pal[size_t(i)]);
            long d = dr * dr * 3 + dg * dg * 4 + db * db * 2;
            if (bestD < 0 || d < bestD) bestD = d, best = i;
        }
        slot[c] = uint8_t(best);
    }
    std::string act;
    for (int i = 0; i < 256; i++) {
        Rgb c = i < int(pal.size()) ? pal[size_t(i)] : 0;
        act += char(RedOf(c)), act += char(GreenOf(c)), act += char(BlueOf(c));
    }
    WriteBytes(dir + "Graphics/" + r.name + ".act", act);

    std::string list;
    int shiftX = r.pub ? 4 : 0, shiftY = r.pub ? 23 : 0;  // the loader takes the pub's shift back
    auto add = [&](const std::string& pic, int depth, int x, int y, int w, int h, const std::vector<uint8_t>& idx) {
        SaveBmp8(w, h, idx, pal, dir + "Graphics/" + pic + ".bmp");
        list += pic + "\n" + std::to_string(depth) + " -1\n" + std::to_string(x + shiftX) + " " +
                std::to_string(y + shiftY) + "\n-\n";
    };
    // The floor picture: everything, so nothing of an earlier frame shows through.
    std::vector<uint8_t> whole(800 * 600);
    for (size_t i = 0; i < whole.size(); i++) whole[i] = slot[rd.rgb.px[i]];
    add(r.name + "0", -30000, 0, 0, 800, 600, whole);
    for (auto [g, depth] : r.depth) {
        int x1 = 800, y1 = 600, x2 = -1, y2 = -1;
        for (int y = 0; y < 600; y++)
            for (int x = 0; x < 800; x++)
                if (rd.group[size_t(y) * 800 + x] == g) x1 = std::min(x1, x), x2 = std::max(x2, x), y1 = std::min(y1, y), y2 = std::max(y2, y);
        if (x2 < 0) continue;
        int w = x2 - x1 + 1, h = y2 - y1 + 1;
        std::vector<uint8_t> idx(size_t(w) * h, 0);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                if (rd.group[size_t(y + y1) * 800 + x + x1] == g) idx[size_t(y) * w + x] = slot[rd.rgb.Get(x + x1, y + y1)];
        add(r.name + std::to_string(g), depth, x1, y1, w, h, idx);
    }
    list += "END\n";
    WriteBytes(dir + "Graphics/" + r.name + ".dat", list);
}

}  // namespace

void GenerateRooms(const std::string& dir, Image& gym, Image& pub) {
    WriteRoom(dir, Gym(), gym);
    WriteRoom(dir, Pub(), pub);
}
