// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The canvas colour every layer passes round: blue in the high byte,
// 0x00BBGGRR. The game's own tables write colours red first (RRGGBB), so
// they are turned round once, by RGBHex.
#include <cstdint>

using TColor = uint32_t;

constexpr TColor RGBHex(uint32_t rrggbb) {
    return ((rrggbb >> 16) & 0xFF) | (rrggbb & 0xFF00) | ((rrggbb & 0xFF) << 16);
}
