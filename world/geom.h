// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Angles are tenths of a degree; every real-to-integer conversion of the
// world rounds to the nearest integer, halves to even.
#include <cmath>
#include <cstdint>
#include <numbers>

#include "world/fixedmath.h"

inline double Radians(int32_t tenths) { return tenths / 1800.0 * std::numbers::pi; }
inline int32_t Nearest(double v) { return int32_t(std::nearbyint(v)); }

// sin and cos of an angle in tenths of a degree, the same bits on every PC.
inline tsincos SinCos(int32_t tenths) { return SinCosTenths(tenths); }
