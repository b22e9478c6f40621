// SPDX-License-Identifier: GPL-3.0-or-later
#include "gfx/projection.h"

#include <cmath>
#include <numbers>

#include "world/geom.h"

namespace {
// Maps world points and their shadows to pixels. The turn, tilt and scale are folded into five
// shared coefficients once, during static initialisation, and each mapping then only multiplies,
// rounds and adds the origin. A change to either angle takes effect through ComputeProjection
// alone.
constexpr double TurnDeg = -15.0;
constexpr double TiltDeg = 72.0;

double Rad(double deg) { return deg * std::numbers::pi / 180.0; }

struct tprojectioninit {
    tprojectioninit() { ComputeProjection(); }
};
}

double kXx, kXy, kYx, kYy, kYz;

void ComputeProjection() {
    const double a = Rad(TurnDeg), b = Rad(TiltDeg);
    kXx = std::sin(a) * ViewScale;
    kXy = -std::cos(a) * ViewScale;
    kYx = std::cos(a) * ViewScale * std::sin(b);
    kYy = std::sin(a) * ViewScale * std::sin(b);
    kYz = -std::cos(b) * ViewScale;
}

namespace {
// Defined after the coefficients, so they are set before any later static use.
tprojectioninit projectionInit;
}

tscreenpos WorldToScreen(int32_t x, int32_t y, int32_t z) {
    const double dx = x, dy = y;
    return {ViewOriginX + Nearest(dx * kXx + dy * kXy),
            ViewOriginY + Nearest(dx * kYx + dy * kYy) + Nearest(double(z) * kYz)};
}

tscreenpos ShadowToScreen(int32_t x, int32_t y, int32_t z) {
    // Integer division drops the remainder: height 600 shifts the point by 100 and -200, height 5
    // by 0 and -1.
    const double sx = double(x + z / 6), sy = double(y - z / 3);
    return {ViewOriginX + Nearest(sx * kXx + sy * kXy), ViewOriginY + Nearest(sx * kYx + sy * kYy)};
}
