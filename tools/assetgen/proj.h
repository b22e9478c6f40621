#pragma once
// The game's fixed view of the floor, as the scene draws it: the same five
// coefficients and the same rounding, so baked pictures meet the live ones
// to the pixel. The unrounded forms are for painting smooth shapes.
#include <cmath>
#include <numbers>

namespace proj {

inline const double kA = -15 * std::numbers::pi / 180, kB = 72 * std::numbers::pi / 180, kS = 0.04;
inline const double kXx = std::sin(kA) * kS, kXy = -std::cos(kA) * kS;
inline const double kYx = std::cos(kA) * kS * std::sin(kB), kYy = std::sin(kA) * kS * std::sin(kB);
inline const double kYz = -std::cos(kB) * kS;

struct Pt {
    double x, y;
};

// Where a world point lands, before any rounding.
inline Pt Exact(double x, double y, double z) {
    return {700 + x * kXx + y * kXy, 200 + x * kYx + y * kYy + z * kYz};
}
// Where the scene puts a world point (halves to even, the height term rounded on its own).
inline void ToScreen(int x, int y, int z, int& sx, int& sy) {
    sx = 700 + int(std::nearbyint(x * kXx + y * kXy));
    sy = 200 + int(std::nearbyint(x * kYx + y * kYy)) + int(std::nearbyint(z * kYz));
}
// The shadow of a world point on the floor: the light falls from behind and above.
inline Pt ShadowExact(double x, double y, double z) {
    double sx = x + std::trunc(z / 6), sy = y - std::trunc(z / 3);
    return {700 + sx * kXx + sy * kXy, 200 + sx * kYx + sy * kYy};
}

}  // namespace proj
