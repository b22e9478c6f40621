// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/softscale.h"

#include <SDL.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {
// All 65536 colours widened once: a table lookup per pixel.
const std::array<uint32_t, 65536>& WideColours() {
    static const auto table = [] {
        std::array<uint16_t, 65536> all{};
        for (uint32_t p = 0; p < all.size(); ++p) all[p] = uint16_t(p);
        std::array<uint32_t, 65536> t{};
        // The colours pass as one 256 x 256 picture, each index being its own pixel value. The row
        // lengths are in bytes: 256 * 2 = 512 going in and 256 * 4 = 1024 coming out.
        if (SDL_ConvertPixels(256, 256, SDL_PIXELFORMAT_RGB565, all.data(), 512, SDL_PIXELFORMAT_XRGB8888, t.data(),
                              1024) != 0) {
            // Never seen; the top bits repeated into the bottom ones are as good.
            for (uint32_t p = 0; p < t.size(); ++p) {
                // Pure red, 0xF800, gives r = 31, and 31 << 3 | 31 >> 2 = 255, so full strength
                // stays full.
                const uint32_t r = p >> 11 & 31, g = p >> 5 & 63, b = p & 31;
                t[p] = (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
            }
        }
        // The unused top byte may come back set from the conversion; clearing it gives 0x00RRGGBB
        // either way.
        for (uint32_t& c : t) c &= 0xFFFFFF;
        return t;
    }();
    return table;
}
}  // namespace

uint32_t WideColour(uint16_t p) { return WideColours()[p]; }

void ScalePicture565(const uint16_t* src, int srcW, int srcH, int srcStep, uint32_t* dst, int dstW, int dstH,
                     int dstStep) {
    if (!src || !dst || srcW <= 0 || srcH <= 0 || dstW <= 0 || dstH <= 0) return;
    const auto& wide = WideColours();
    // Kept per thread, so later calls reuse the memory and two threads never share it.
    static thread_local std::vector<int> columns;
    columns.resize(size_t(dstW));
    // The product is taken in 64 bits against overflow. With srcW 320 and dstW 640, x = 5 gives
    // column 2; since x < dstW, the result stays below srcW.
    for (int x = 0; x < dstW; ++x) columns[size_t(x)] = int(int64_t(x) * srcW / dstW);
    int lastRow = -1;
    const uint32_t* lastOut = nullptr;
    for (int y = 0; y < dstH; ++y) {
        const int sy = int(int64_t(y) * srcH / dstH);
        uint32_t* out = dst + std::ptrdiff_t(y) * dstStep;
        // Blown up, most rows repeat the one above: copied, not worked out again.
        if (sy == lastRow) {
            // lastRow starts at -1, which no row matches, so lastOut is set before the first copy.
            std::memcpy(out, lastOut, size_t(dstW) * 4);
            continue;
        }
        const uint16_t* in = src + std::ptrdiff_t(sy) * srcStep;
        for (int x = 0; x < dstW; ++x) out[x] = wide[in[columns[size_t(x)]]];
        lastRow = sy;
        lastOut = out;
    }
}
