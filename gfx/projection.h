// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fixed oblique view of the room floor: world units to screen pixels.
// The floor is turned by -15 degrees, tilted by 72 and scaled to 0.04 pixels
// per unit, with the world origin on pixel (700, 200).
#include <cstdint>

struct tscreenpos {
    int32_t x = 0, y = 0;
    bool operator==(const tscreenpos&) const = default;
};

inline constexpr double ViewScale = 0.04;
inline constexpr int32_t ViewOriginX = 700;
inline constexpr int32_t ViewOriginY = 200;

// The five coefficients; ComputeProjection fills them (start-up does it once,
// and they are already valid before that for tools that never load sprites).
extern double kXx, kXy, kYx, kYy, kYz;
void ComputeProjection();

// Height is rounded on its own and added, so a point straight above another
// lands exactly Nearest(z * kYz) pixels higher.
tscreenpos WorldToScreen(int32_t x, int32_t y, int32_t z);
// Where the point's shadow falls on the floor: the light comes from above and
// a little from the far side, so height moves the shadow along +x and -y.
tscreenpos ShadowToScreen(int32_t x, int32_t y, int32_t z);
