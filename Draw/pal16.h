// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A palette of 16-bit (5-6-5) colour words; always 512 entries, of which
// 0 to 255 are used for drawing. Header-only so the world's records can
// hold a character's own palettes without drawing anything themselves.
#include <array>
#include <cstdint>

using tpal16 = std::array<uint16_t, 512>;
