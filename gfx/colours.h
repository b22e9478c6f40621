// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small colour helpers shared by the figures, rooms and screens.
#include <cstdint>
#include <memory>

#include "Draw/pal16.h"
#include "gfx/surface.h"

// The 5-6-5 pixel word of three bytes.
constexpr uint16_t Rgb16(uint8_t r, uint8_t g, uint8_t b) {
    return uint16_t(((r >> 3) << 11) + ((g >> 2) << 5) + (b >> 3));
}
// A canvas colour (blue in the high byte) of three bytes.
constexpr TColor RgbColor(uint8_t r, uint8_t g, uint8_t b) { return (TColor(b) << 16) + (TColor(g) << 8) + r; }

struct trgb {
    uint8_t r = 0, g = 0, b = 0;
};
// The three bytes of a plain canvas colour.
trgb SplitColor(TColor colour);

// B to the power E, the way the ramp has always computed it; 0 when B is 0.
double PowerOf(double e, double b);

// A copy the caller owns, or none for none.
std::shared_ptr<tpal16> CopyPal16(const tpal16* src);

// Replaces entries first .. first+count-1 by shades of the colour, darkest
// first; the dark end is more saturated than the bright end.
void TintPalette(tpal16* pal, int first, int count, double gain, TColor colour);
