// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/yuv.h"

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
// BT.601 weights in fifteen fraction bits, scaled to the video range (219
// levels of luma, 224 of chroma out of 255), times the shift that widens
// each channel to eight bits (x8 for 5 bits, x4 for 6), and over 4 so that
// they fit 16 bits: the chroma is then worked out with 16-bit multiplies.
constexpr int16_t YR = 8414 * 2, YG = 16519, YB = 3208 * 2;
constexpr int16_t UR = -4857 * 2, UG = -9535, UB = 14392 * 2;
constexpr int16_t VR = 14392 * 2, VG = -12052, VB = -2341 * 2;

inline int32_t Mul(int16_t a, int16_t b) { return int32_t(a) * int32_t(b); }

// Rounded first to six fraction bits and then to a whole level, as swscale
// rounds: flat areas come out at exactly the levels they had before.
uint8_t Luma(uint16_t p) {
    const int16_t r = int16_t(p >> 11), g = int16_t((p >> 5) & 63), b = int16_t(p & 31);
    return uint8_t((((Mul(YR, r) + Mul(YG, g) + Mul(YB, b) + (16 << 13) + (1 << 6)) >> 7) + 32) >> 6);
}

// The chroma of two pixels' mean (the same pixel twice for one pixel's own).
// Never negative before the shifts: the offset of 128 outweighs every colour.
inline void Chroma(uint16_t a, uint16_t b, uint8_t& u, uint8_t& v) {
    const int16_t r = int16_t((a >> 11) + (b >> 11));
    const int16_t g = int16_t(((a >> 5) & 63) + ((b >> 5) & 63));
    const int16_t bl = int16_t((a & 31) + (b & 31));
    u = uint8_t((((Mul(UR, r) + Mul(UG, g) + Mul(UB, bl) + (256 << 13) + (1 << 7)) >> 8) + 32) >> 6);
    v = uint8_t((((Mul(VR, r) + Mul(VG, g) + Mul(VB, bl) + (256 << 13) + (1 << 7)) >> 8) + 32) >> 6);
}

// A row of chroma samples, each from a pair of neighbouring pixels.
void ChromaRow(const uint16_t* src, uint8_t* u, uint8_t* v, int32_t samples) {
    int32_t i = 0;
#if defined(__SSE2__)
    // Eight samples at a time. A 16-bit multiply-add multiplies each pixel's
    // channel by its weight and adds the pair's two products: the pair's sum.
    const __m128i six = _mm_set1_epi16(63), five = _mm_set1_epi16(31);
    const __m128i ur = _mm_set1_epi16(UR), ug = _mm_set1_epi16(UG), ub = _mm_set1_epi16(UB);
    const __m128i vr = _mm_set1_epi16(VR), vg = _mm_set1_epi16(VG), vb = _mm_set1_epi16(VB);
    const __m128i offset = _mm_set1_epi32((256 << 13) + (1 << 7)), half = _mm_set1_epi32(32);
    const auto level = [&](__m128i t) {
        return _mm_srai_epi32(_mm_add_epi32(_mm_srai_epi32(_mm_add_epi32(t, offset), 8), half), 6);
    };
    for (; i + 8 <= samples; i += 8) {
        __m128i tu[2], tv[2];
        for (int k = 0; k < 2; ++k) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 2 * i + 8 * k));
            const __m128i r = _mm_srli_epi16(p, 11);
            const __m128i g = _mm_and_si128(_mm_srli_epi16(p, 5), six);
            const __m128i b = _mm_and_si128(p, five);
            const __m128i u = _mm_add_epi32(_mm_madd_epi16(r, ur), _mm_madd_epi16(g, ug));
            const __m128i v = _mm_add_epi32(_mm_madd_epi16(r, vr), _mm_madd_epi16(g, vg));
            tu[k] = level(_mm_add_epi32(u, _mm_madd_epi16(b, ub)));
            tv[k] = level(_mm_add_epi32(v, _mm_madd_epi16(b, vb)));
        }
        const __m128i u16 = _mm_packs_epi32(tu[0], tu[1]), v16 = _mm_packs_epi32(tv[0], tv[1]);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(u + i), _mm_packus_epi16(u16, u16));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(v + i), _mm_packus_epi16(v16, v16));
    }
#endif
    for (; i < samples; ++i) Chroma(src[2 * i], src[2 * i + 1], u[i], v[i]);
}

const uint16_t* Row(const uint16_t* pixels, int32_t rowStep, int32_t row) {
    return reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(pixels) + std::ptrdiff_t(row) * rowStep);
}
}  // namespace

TYuvConverter::TYuvConverter(int32_t width, int32_t height, int32_t scale)
    : w(width), h(height), s(scale), lumaOf(65536) {
    for (uint32_t p = 0; p < lumaOf.size(); ++p) lumaOf[p] = Luma(uint16_t(p));
    if (s == 1) return;
    uOf.resize(65536);
    vOf.resize(65536);
    for (uint32_t p = 0; p < uOf.size(); ++p) Chroma(uint16_t(p), uint16_t(p), uOf[p], vOf[p]);
    // Enlarged, a block lies within one pixel (or, at odd factors, across
    // two): the one under its lower right corner is taken, as a point scaler does.
    for (int32_t i = 0; i < w * s / 2; ++i) chromaFrom.push_back((2 * i + 1) / s);
}

void TYuvConverter::Convert(const uint16_t* pixels, int32_t rowStep, const tyuvplanes& out) {
    if (s == 1)
        ConvertOwnSize(pixels, rowStep, out);
    else
        ConvertEnlarged(pixels, rowStep, out);
}

void TYuvConverter::ConvertOwnSize(const uint16_t* pixels, int32_t rowStep, const tyuvplanes& out) const {
    // Local copies: the planes are bytes, which may alias anything, and the
    // loops are vectorised only when their bounds cannot change under them.
    const int32_t w = this->w, h = this->h;
    const uint8_t* lumaOf = this->lumaOf.data();
    for (int32_t sy = 0; sy < h; ++sy) {
        const uint16_t* src = Row(pixels, rowStep, sy);
        uint8_t* y = out.y + std::ptrdiff_t(sy) * out.yStep;
        for (int32_t x = 0; x < w; ++x) y[x] = lumaOf[src[x]];
        if (sy % 2 == 0) continue;
        // The chroma of a block, from its lower row while that is at hand.
        ChromaRow(src, out.u + std::ptrdiff_t(sy / 2) * out.uStep, out.v + std::ptrdiff_t(sy / 2) * out.vStep, w / 2);
    }
}

void TYuvConverter::ConvertEnlarged(const uint16_t* pixels, int32_t rowStep, const tyuvplanes& out) const {
    const int32_t w = this->w, h = this->h, s = this->s, outW = w * s;
    const uint8_t *lumaOf = this->lumaOf.data(), *uOf = this->uOf.data(), *vOf = this->vOf.data();
    const int32_t* from = chromaFrom.data();
    for (int32_t sy = 0; sy < h; ++sy) {
        const uint16_t* src = Row(pixels, rowStep, sy);
        uint8_t* first = out.y + std::ptrdiff_t(sy) * s * out.yStep;
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t y = lumaOf[src[x]];
            for (int32_t k = 0; k < s; ++k) first[x * s + k] = y;
        }
        // The other rows of an enlarged pixel row are the same.
        for (int32_t k = 1; k < s; ++k) std::memcpy(first + std::ptrdiff_t(k) * out.yStep, first, size_t(outW));
    }
    for (int32_t j = 0; j < h * s / 2; ++j) {
        const uint16_t* src = Row(pixels, rowStep, (2 * j + 1) / s);
        uint8_t* u = out.u + std::ptrdiff_t(j) * out.uStep;
        uint8_t* v = out.v + std::ptrdiff_t(j) * out.vStep;
        for (int32_t i = 0; i < outW / 2; ++i) {
            const uint16_t p = src[from[i]];
            u[i] = uOf[p];
            v[i] = vOf[p];
        }
    }
}
