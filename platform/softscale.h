// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game's 16-bit picture blown up to the window by the processor, for a
// display drawn without a graphics card: nearest pixels, each 5-6-5 colour
// widened to 8 bits a channel exactly as the library's own conversion does
// it, so a scaled picture shows the colours of an unscaled one.
#include <cstdint>

// 0x00RRGGBB of a 5-6-5 pixel.
uint32_t WideColour(uint16_t p);

// Scales the srcW x srcH picture (rows srcStep pixels apart) to dstW x dstH
// (rows dstStep pixels apart); destination pixel (x, y) shows source pixel
// (x * srcW / dstW, y * srcH / dstH).
void ScalePicture565(const uint16_t* src, int srcW, int srcH, int srcStep, uint32_t* dst, int dstW, int dstH,
                     int dstStep);
