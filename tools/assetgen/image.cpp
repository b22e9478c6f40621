// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/assetgen/image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <stdexcept>

#include "gfx/bmp.h"
#include "gfx/surface.h"

// Mixes packed colours, paints shapes straight into a picture's pixel vector and saves pictures as
// BMP files. Coordinates may lie partly or wholly outside the picture, since drawing clips through
// Set, Blend or clamped loop ranges. Wide lines are built from a polygon and two circles,
// gradients from one-row rectangles. On the saving side SaveBmp8Reduced hands over to
// SaveBmp8Exact when the colours fit, and both end in SaveBmp8 with indices and a palette. Failed
// writes come back as std::runtime_error.
Rgb MakeRgb(int r, int g, int b) {
    auto c = [](int v) { return uint32_t(std::clamp(v, 0, 255)); };
    return (c(r) << 16) | (c(g) << 8) | c(b);
}

Rgb Mix(Rgb a, Rgb b, double t) {
    auto m = [t](int p, int q) { return int(std::lround(p + (q - p) * t)); };
    return MakeRgb(m(RedOf(a), RedOf(b)), m(GreenOf(a), GreenOf(b)), m(BlueOf(a), BlueOf(b)));
}

Rgb Shade(Rgb c, double f) {
    return MakeRgb(int(std::lround(RedOf(c) * f)), int(std::lround(GreenOf(c) * f)),
                   int(std::lround(BlueOf(c) * f)));
}

void Image::Blend(int x, int y, Rgb c, double a) {
    if (!Inside(x, y) || a <= 0) return;
    Rgb& p = px[size_t(y) * w + x];
    p = a >= 1 ? c : Mix(p, c, a);
}

// Clamping the corners first lets the loops write px without a check per pixel; an inverted or
// wholly outside rectangle leaves them nothing to do.
void Image::FillRect(int x1, int y1, int x2, int y2, Rgb c) {
    x1 = std::max(x1, 0), y1 = std::max(y1, 0), x2 = std::min(x2, w), y2 = std::min(y2, h);
    for (int y = y1; y < y2; y++)
        for (int x = x1; x < x2; x++) px[size_t(y) * w + x] = c;
}

// The border grows inwards from the given corners, so a larger width never paints beyond them.
void Image::FrameRect(int x1, int y1, int x2, int y2, Rgb c, int width) {
    FillRect(x1, y1, x2, y1 + width, c);
    FillRect(x1, y2 - width, x2, y2, c);
    FillRect(x1, y1, x1 + width, y2, c);
    FillRect(x2 - width, y1, x2, y2, c);
}

void Image::VGradient(int x1, int y1, int x2, int y2, Rgb top, Rgb bottom) {
    for (int y = y1; y < y2; y++) {
        // Dividing by the row count less one makes the last row exactly the bottom colour: four
        // rows get t = 0, 1/3, 2/3 and 1. A single row would divide by zero, so it takes the top
        // colour.
        double t = y2 - y1 > 1 ? double(y - y1) / (y2 - y1 - 1) : 0;
        FillRect(x1, y, x2, y + 1, Mix(top, bottom, t));
    }
}

void Image::FillEllipse(double cx, double cy, double rx, double ry, Rgb c) {
    if (rx <= 0 || ry <= 0) return;
    int y1 = int(std::floor(cy - ry)), y2 = int(std::ceil(cy + ry));
    for (int y = y1; y <= y2; y++) {
        double dy = (y + 0.5 - cy) / ry;
        if (dy * dy > 1) continue;
        double half = rx * std::sqrt(1 - dy * dy);
        // Keeps the pixels whose centres lie within the half-width. With cx = 5 and half = 2 this
        // gives xa = 3 and xb = 6, both painted.
        int xa = int(std::ceil(cx - half - 0.5)), xb = int(std::floor(cx + half - 0.5));
        for (int x = xa; x <= xb; x++) Set(x, y, c);
    }
}

void Image::FillPolygon(const std::vector<double>& xy, Rgb c, double alpha) {
    size_t n = xy.size() / 2;
    if (n < 3) return;
    double minY = xy[1], maxY = xy[1];
    for (size_t i = 0; i < n; i++) minY = std::min(minY, xy[2 * i + 1]), maxY = std::max(maxY, xy[2 * i + 1]);
    std::vector<double> cross;
    for (int y = std::max(0, int(std::floor(minY))); y <= std::min(h - 1, int(std::ceil(maxY))); y++) {
        double sy = y + 0.5;
        cross.clear();
        for (size_t i = 0; i < n; i++) {
            double ax = xy[2 * i], ay = xy[2 * i + 1];
            double bx = xy[2 * ((i + 1) % n)], by = xy[2 * ((i + 1) % n) + 1];
            // Each edge includes its upper end and excludes its lower one, so a corner lying
            // exactly on the scan line is not counted twice where the outline passes through it.
            // Horizontal edges fail both tests, which also keeps by - ay from being zero.
            if ((ay <= sy && by > sy) || (by <= sy && ay > sy)) cross.push_back(ax + (sy - ay) / (by - ay) * (bx - ax));
        }
        std::sort(cross.begin(), cross.end());
        for (size_t k = 0; k + 1 < cross.size(); k += 2) {
            // The right end is excluded: crossings at 2.0 and 5.0 paint x = 2, 3 and 4. Spans that
            // share an edge therefore don't overlap, which would show when alpha is below 1.
            int xa = int(std::ceil(cross[k] - 0.5)), xb = int(std::ceil(cross[k + 1] - 0.5));
            for (int x = xa; x < xb; x++) Blend(x, y, c, alpha);
        }
    }
}

void Image::Line(double x1, double y1, double x2, double y2, Rgb c, double width) {
    double dx = x2 - x1, dy = y2 - y1, len = std::hypot(dx, dy);
    if (width <= 1.01) {
        // One step per pixel along the longer axis leaves no gaps.
        int steps = std::max(1, int(std::ceil(std::max(std::fabs(dx), std::fabs(dy)))));
        for (int i = 0; i <= steps; i++) {
            double t = double(i) / steps;
            Set(int(std::floor(x1 + dx * t)), int(std::floor(y1 + dy * t)), c);
        }
        return;
    }
    // A line without length has no direction to divide by, so it becomes a round dot.
    if (len < 1e-9) {
        FillCircle(x1, y1, width / 2, c);
        return;
    }
    // The normal scaled to half the width: a horizontal line of width 4 gets ny = 2, reaching 2 to
    // either side. The circles below round off the ends.
    double nx = -dy / len * width / 2, ny = dx / len * width / 2;
    FillPolygon({x1 + nx, y1 + ny, x2 + nx, y2 + ny, x2 - nx, y2 - ny, x1 - nx, y1 - ny}, c);
    FillCircle(x1, y1, width / 2, c);
    FillCircle(x2, y2, width / 2, c);
}

void Image::Blit(const Image& src, int x, int y) {
    for (int j = 0; j < src.h; j++)
        for (int i = 0; i < src.w; i++) Set(x + i, y + j, src.Get(i, j));
}

void Image::BlitKeyed(const Image& src, int x, int y, Rgb key) {
    for (int j = 0; j < src.h; j++)
        for (int i = 0; i < src.w; i++)
            if (src.Get(i, j) != key) Set(x + i, y + j, src.Get(i, j));
}

// The result is cw by ch even where the area leaves the picture; those pixels stay 0, black.
Image Image::Crop(int x, int y, int cw, int ch) const {
    Image out(cw, ch);
    for (int j = 0; j < ch; j++)
        for (int i = 0; i < cw; i++)
            if (Inside(x + i, y + j)) out.px[size_t(j) * cw + i] = Get(x + i, y + j);
    return out;
}


void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), std::streamsize(bytes.size()));
    // A failed open also leaves the stream in a failed state, so this check covers it too.
    if (!f) throw std::runtime_error("cannot write " + path);
}

void SaveBmp24(const Image& img, const std::string& path) {
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 and gets 16.
    int stride = (img.w * 3 + 3) & ~3;
    std::string s = BmpFileHeader(img.w, img.h, 24, 0, uint32_t(stride) * img.h, 2835);
    for (int y = img.h - 1; y >= 0; y--) {
        for (int x = 0; x < img.w; x++) {
            Rgb c = img.Get(x, y);
            s += char(BlueOf(c));
            s += char(GreenOf(c));
            s += char(RedOf(c));
        }
        s.append(size_t(stride - img.w * 3), '\0');
    }
    WriteBytes(path, s);
}

// The index must hold w * h entries, row by row without padding. Missing palette entries become 0
// and those past 256 are ignored.
void SaveBmp8(int w, int h, const std::vector<uint8_t>& index, const std::vector<Rgb>& palette,
              const std::string& path) {
    TBitmap pic(w, h, pf8bit);
    for (int y = 0; y < h; y++) std::memcpy(pic.ScanLine(y), &index[size_t(y) * w], size_t(w));
    for (int i = 0; i < 256; i++) pic.Palette[size_t(i)] = i < int(palette.size()) ? RGBHex(palette[size_t(i)]) : 0;
    std::string error;
    if (!pic.SaveToFile(path, &error)) throw std::runtime_error(error);
}

void SaveBmp8Exact(const Image& img, const std::string& path) {
    std::map<Rgb, uint8_t> slot;
    std::vector<Rgb> palette;
    for (Rgb c : img.px) {
        if (slot.count(c)) continue;
        // Checked before a slot is given out, so the highest is 255 and the uint8_t cannot wrap.
        if (palette.size() == 256) throw std::runtime_error(path + ": more than 256 colours");
        slot[c] = uint8_t(palette.size());
        palette.push_back(c);
    }
    std::vector<uint8_t> index(img.px.size());
    for (size_t i = 0; i < img.px.size(); i++) index[i] = slot[img.px[i]];
    SaveBmp8(img.w, img.h, index, palette, path);
}

void SaveBmp8Reduced(const Image& img, const std::string& path) {
    std::map<Rgb, int> count;
    for (Rgb c : img.px) count[c]++;
    if (count.size() <= 256) return SaveBmp8Exact(img, path);
    // Keep the most used colours (ties by colour value, so the choice never
    // depends on anything but the picture) and map the rest to the nearest.
    std::vector<std::pair<int, Rgb>> order;
    // Negated counts make the ascending sort put the most used colours first.
    for (auto& [c, n] : count) order.push_back({-n, c});
    std::sort(order.begin(), order.end());
    std::vector<Rgb> palette;
    for (int i = 0; i < 256; i++) palette.push_back(order[size_t(i)].second);
    std::map<Rgb, uint8_t> slot;
    for (auto& [c, n] : count) {
        int best = 0;
        long bestD = -1;
        for (int i = 0; i < 256; i++) {
            long dr = RedOf(c) - RedOf(palette[i]), dg = GreenOf(c) - GreenOf(palette[i]), db = BlueOf(c) - BlueOf(palette[i]);
            // Weighted squared distance: being off by 10 costs 400 in green, 300 in red and 200 in
            // blue. A kept colour has distance 0 and maps to itself; on a tie the earlier, more
            // used entry wins.
            long d = dr * dr * 3 + dg * dg * 4 + db * db * 2;
            if (bestD < 0 || d < bestD) bestD = d, best = i;
        }
        slot[c] = uint8_t(best);
    }
    std::vector<uint8_t> index(img.px.size());
    for (size_t i = 0; i < img.px.size(); i++) index[i] = slot[img.px[i]];
    SaveBmp8(img.w, img.h, index, palette, path);
}
