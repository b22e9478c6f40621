// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A plain RGB picture for the generator, with the few crisp (unsmoothed)
// shapes pixel art needs, and the BMP writers. Colours are 0xRRGGBB.
#include <cstdint>
#include <string>
#include <vector>

using Rgb = uint32_t;

inline int RedOf(Rgb c) { return (c >> 16) & 0xFF; }
inline int GreenOf(Rgb c) { return (c >> 8) & 0xFF; }
inline int BlueOf(Rgb c) { return c & 0xFF; }
Rgb MakeRgb(int r, int g, int b);  // clamps each part to 0..255
// t = 0 gives a, t = 1 gives b.
Rgb Mix(Rgb a, Rgb b, double t);
Rgb Shade(Rgb c, double f);  // multiplies brightness, clamped

// Our own fixed-seed generator, so every run paints the same speckles.
struct ArtRandom {
    uint32_t state;
    explicit ArtRandom(uint32_t seed) : state(seed * 2654435761u + 12345u) {}
    uint32_t Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    int Below(int n) { return n <= 0 ? 0 : int(Next() % uint32_t(n)); }
    double Unit() { return (Next() & 0xFFFFFF) / double(0x1000000); }
};

struct Image {
    int w = 0, h = 0;
    std::vector<Rgb> px;

    Image() = default;
    Image(int width, int height, Rgb fill = 0) : w(width), h(height), px(size_t(width) * height, fill) {}

    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    Rgb Get(int x, int y) const { return px[size_t(y) * w + x]; }
    void Set(int x, int y, Rgb c) {
        if (Inside(x, y)) px[size_t(y) * w + x] = c;
    }
    // Lays colour c over the pixel with opacity a (0..1).
    void Blend(int x, int y, Rgb c, double a);

    void FillRect(int x1, int y1, int x2, int y2, Rgb c);  // x2, y2 excluded
    void FrameRect(int x1, int y1, int x2, int y2, Rgb c, int width = 1);
    void VGradient(int x1, int y1, int x2, int y2, Rgb top, Rgb bottom);
    // Ellipse inside the box (cx - rx .. cx + rx, cy - ry .. cy + ry).
    void FillEllipse(double cx, double cy, double rx, double ry, Rgb c);
    void FillCircle(double cx, double cy, double r, Rgb c) { FillEllipse(cx, cy, r, r, c); }
    // Any simple or self-touching polygon, filled by the even-odd rule at pixel centres.
    void FillPolygon(const std::vector<double>& xy, Rgb c, double alpha = 1);
    void Line(double x1, double y1, double x2, double y2, Rgb c, double width = 1);
    void Blit(const Image& src, int x, int y);
    // Copies src leaving out pixels of colour key.
    void BlitKeyed(const Image& src, int x, int y, Rgb key);
    Image Crop(int x, int y, int cw, int ch) const;
};

// 24-bit BMP, bottom-up rows as every reader expects.
void SaveBmp24(const Image& img, const std::string& path);
// 8-bit indexed BMP from indices and a 256-entry colour table.
void SaveBmp8(int w, int h, const std::vector<uint8_t>& index, const std::vector<Rgb>& palette,
              const std::string& path);
// 8-bit BMP of a picture that uses at most 256 colours; throws if it uses more.
void SaveBmp8Exact(const Image& img, const std::string& path);
// 8-bit BMP keeping the 256 most used colours, the rest mapped to the nearest.
void SaveBmp8Reduced(const Image& img, const std::string& path);
// Writes bytes to a file, throwing std::runtime_error on failure.
void WriteBytes(const std::string& path, const std::string& bytes);
