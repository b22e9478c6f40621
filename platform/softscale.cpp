// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/softscale.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {
// All 65536 colours widened once: a table lookup per pixel. The library's
// widening is its own rounding, not a formula of the bits, so the table is
// made by the library itself.
const std::array<uint32_t, 65536>& WideColours() {
    static const auto table = [] {
        std::array<uint16_t, 65536> all{};
        for (uint32_t p = 0; p < all.size(); ++p) all[p] = uint16_t(p);
        std::array<uint32_t, 65536> t{};
        if (SDL_ConvertPixels(256, 256, SDL_PIXELFORMAT_RGB565, all.data(), 512, SDL_PIXELFORMAT_XRGB8888, t.data(),
                              1024) != 0) {
            // Never seen; the top bits repeated into the bottom ones are as good.
            for (uint32_t p = 0; p < t.size(); ++p) {
                const uint32_t r = p >> 11 & 31, g = p >> 5 & 63, b = p & 31;
                t[p] = (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
            }
        }
        for (uint32_t& c : t) c &= 0xFFFFFF;
        return t;
    }();
    return table;
}

// Source line n covers destination lines ceil(n * dst / src) up to the next one's.
std::vector<int> FirstLines(int src, int dst) {
    std::vector<int> at(size_t(src) + 1);
    for (int n = 0; n <= src; ++n) at[size_t(n)] = int((int64_t(n) * dst + src - 1) / src);
    return at;
}

// The first and last pixel where two rows differ; false when they are the same.
bool ChangedSpan(const uint16_t* now, const uint16_t* before, int w, int& first, int& last) {
    if (std::memcmp(now, before, size_t(w) * 2) == 0) return false;
    // Four pixels at a time up to the first and down to the last that differ.
    auto same4 = [&](int at) {
        uint64_t a, b;
        std::memcpy(&a, now + at, 8);
        std::memcpy(&b, before + at, 8);
        return a == b;
    };
    first = 0;
    while (first + 4 <= w && same4(first)) first += 4;
    while (now[first] == before[first]) ++first;
    last = w - 1;
    while (last >= 3 && same4(last - 3)) last -= 4;
    while (now[last] == before[last]) --last;
    return true;
}

// Bands of changed rows closer than this are sent as one rectangle: each
// rectangle is a request of its own to the display.
constexpr int kBandGap = 8;
constexpr size_t kMostRects = 16;
}  // namespace

uint32_t WideColour(uint16_t p) { return WideColours()[p]; }

void TSoftScaler::DrawRow(const uint16_t* in, int row, int c0, int c1, uint32_t* dst, int dstStep) const {
    const int y0 = rowAt[size_t(row)], y1 = rowAt[size_t(row) + 1];
    if (y0 == y1) return;
    const auto& wide = WideColours();
    uint32_t* out = dst + std::ptrdiff_t(y0) * dstStep;
    const int x0 = columnAt[size_t(c0)], x1 = columnAt[size_t(c1) + 1];
    if (mapW == srcW) {
        for (int c = c0; c <= c1; ++c) out[c] = wide[in[c]];
    } else {
        // Each source pixel is looked up once and laid down as often as it
        // is wide on the screen.
        uint32_t* o = out + x0;
        for (int c = c0; c <= c1; ++c) {
            const uint32_t v = wide[in[c]];
            for (int n = columnAt[size_t(c) + 1] - columnAt[size_t(c)]; n > 0; --n) *o++ = v;
        }
    }
    // Blown up, the rows below repeat this one.
    for (int y = y0 + 1; y < y1; ++y)
        std::memcpy(dst + std::ptrdiff_t(y) * dstStep + x0, out + x0, size_t(x1 - x0) * 4);
}

void TSoftScaler::EndBand(int top, int bottom, int left, int right) {
    tscaledrect r;
    r.x = columnAt[size_t(left)];
    r.w = columnAt[size_t(right) + 1] - r.x;
    r.y = rowAt[size_t(top)];
    r.h = rowAt[size_t(bottom) + 1] - r.y;
    if (r.w > 0 && r.h > 0) rects.push_back(r);
}

const std::vector<tscaledrect>& TSoftScaler::Draw(const uint16_t* picture, int srcStep, uint32_t* dst, int dstW,
                                                  int dstH, int dstStep, bool all) {
    rects.clear();
    if (!picture || !dst || srcW <= 0 || srcH <= 0 || dstW <= 0 || dstH <= 0) return rects;
    if (dstW != mapW || dstH != mapH) {
        columnAt = FirstLines(srcW, dstW);
        rowAt = FirstLines(srcH, dstH);
        mapW = dstW, mapH = dstH;
        all = true;
    }
    if (!drawn) all = true;
    last.resize(size_t(srcW) * size_t(srcH));
    int top = -1, bottom = -1, left = 0, right = 0;
    for (int row = 0; row < srcH; ++row) {
        const uint16_t* in = picture + std::ptrdiff_t(row) * srcStep;
        uint16_t* before = last.data() + size_t(row) * size_t(srcW);
        int c0 = 0, c1 = srcW - 1;
        if (!all && !ChangedSpan(in, before, srcW, c0, c1)) continue;
        std::memcpy(before + c0, in + c0, size_t(c1 - c0 + 1) * 2);
        DrawRow(in, row, c0, c1, dst, dstStep);
        if (top >= 0 && row - bottom <= kBandGap) {
            left = std::min(left, c0), right = std::max(right, c1);
        } else {
            if (top >= 0) EndBand(top, bottom, left, right);
            top = row, left = c0, right = c1;
        }
        bottom = row;
    }
    if (top >= 0) EndBand(top, bottom, left, right);
    if (rects.size() > kMostRects) {
        tscaledrect u = rects.front();
        for (const tscaledrect& r : rects) {
            const int x1 = std::max(u.x + u.w, r.x + r.w), y1 = std::max(u.y + u.h, r.y + r.h);
            u.x = std::min(u.x, r.x), u.y = std::min(u.y, r.y);
            u.w = x1 - u.x, u.h = y1 - u.y;
        }
        rects.assign(1, u);
    }
    drawn = true;
    return rects;
}

void ScalePicture565(const uint16_t* src, int srcW, int srcH, int srcStep, uint32_t* dst, int dstW, int dstH,
                     int dstStep) {
    TSoftScaler(srcW, srcH).Draw(src, srcStep, dst, dstW, dstH, dstStep, true);
}
