// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game's own view of the floor (gfx/projection.h), in unrounded form for
// painting smooth shapes and casting rays; baked pictures meet the live ones
// to the pixel because both use the same coefficients.
#include <cmath>

#include "gfx/projection.h"

namespace proj {

struct Pt {
    double x, y;
};

// Where a world point lands, before any rounding.
inline Pt Exact(double x, double y, double z) {
    return {ViewOriginX + x * kXx + y * kXy, ViewOriginY + x * kYx + y * kYy + z * kYz};
}
// Where its shadow falls on the floor, before any rounding.
inline Pt ShadowExact(double x, double y, double z) {
    double sx = x + std::trunc(z / 6), sy = y - std::trunc(z / 3);
    return {ViewOriginX + sx * kXx + sy * kXy, ViewOriginY + sx * kYx + sy * kYy};
}
// The floor point (z = 0) that lands on screen offset (sx, sy) from the origin's pixel.
inline void FloorAt(double sx, double sy, double& x, double& y) {
    double det = kXx * kYy - kXy * kYx;
    x = (sx * kYy - sy * kXy) / det;
    y = (kXx * sy - kYx * sx) / det;
}

}  // namespace proj
