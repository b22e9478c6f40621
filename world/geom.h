// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Angles are tenths of a degree; every real-to-integer conversion of the
// world rounds to the nearest integer, halves to even.
#include <cmath>
#include <cstdint>
#include <numbers>

inline double Radians(int32_t tenths) { return tenths / 1800.0 * std::numbers::pi; }
inline int32_t Nearest(double v) { return int32_t(std::nearbyint(v)); }

// sin and cos of an angle in tenths of a degree, the very values std::sin and
// std::cos give, looked up for the angles of one turn: bullets and figures
// ask for them thousands of times a tick.
struct tsincos {
    double s, c;
};
inline tsincos SinCos(int32_t tenths) {
    static const auto table = [] {
        static tsincos t[3600];
        for (int a = 0; a < 3600; ++a) {
            double r = Radians(a);
            t[a] = {std::sin(r), std::cos(r)};
        }
        return t;
    }();
    if (tenths >= 0 && tenths < 3600) return table[tenths];
    double r = Radians(tenths);
    return {std::sin(r), std::cos(r)};
}
