#pragma once
// Angles are tenths of a degree; every real-to-integer conversion of the
// world rounds to the nearest integer, halves to even.
#include <cmath>
#include <cstdint>
#include <numbers>

inline double Radians(int32_t tenths) { return tenths / 1800.0 * std::numbers::pi; }
inline int32_t Nearest(double v) { return int32_t(std::nearbyint(v)); }
