// SPDX-License-Identifier: GPL-3.0-or-later
// The launcher icons: the patrolman himself, cut from the game's own figure
// set, standing on the cobbles under the moon of the title card. Written as
// PNG, which is what desktops read, by the small encoder below (fixed-code
// deflate; the pictures are simple enough that it packs them well).
#include "tools/assetgen/icons.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "Draw/UPic.h"
#include "tools/assetgen/image.h"

namespace {

// --- PNG ---------------------------------------------------------------------

uint32_t Crc32(const std::string& bytes) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; n++) {
            uint32_t c = n;
            for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

uint32_t Adler32(const std::string& bytes) {
    uint32_t a = 1, b = 0;
    for (unsigned char c : bytes) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

void PutBigEndian(std::string& s, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s.push_back(char((v >> shift) & 0xFF));
}

// Deflate's bit order: values least significant bit first, Huffman codes
// most significant bit first.
struct BitWriter {
    std::string out;
    uint32_t acc = 0;
    int count = 0;
    void Put(uint32_t bits, int n) {
        acc |= bits << count;
        count += n;
        while (count >= 8) {
            out.push_back(char(acc & 0xFF));
            acc >>= 8;
            count -= 8;
        }
    }
    void PutCode(uint32_t code, int n) {
        uint32_t reversed = 0;
        for (int i = 0; i < n; i++) reversed |= ((code >> i) & 1) << (n - 1 - i);
        Put(reversed, n);
    }
    void Flush() {
        if (count > 0) out.push_back(char(acc & 0xFF));
        acc = 0;
        count = 0;
    }
};

// The fixed code table of deflate.
void PutSymbol(BitWriter& bw, int sym) {
    if (sym < 144) bw.PutCode(0x30 + sym, 8);
    else if (sym < 256) bw.PutCode(0x190 + sym - 144, 9);
    else if (sym < 280) bw.PutCode(sym - 256, 7);
    else bw.PutCode(0xC0 + sym - 280, 8);
}

constexpr int kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int kDistBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                               193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr int kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

void PutMatch(BitWriter& bw, int length, int distance) {
    int i = 28;
    while (kLengthBase[i] > length) i--;
    PutSymbol(bw, 257 + i);
    bw.Put(uint32_t(length - kLengthBase[i]), kLengthExtra[i]);
    int d = 29;
    while (kDistBase[d] > distance) d--;
    bw.PutCode(uint32_t(d), 5);
    bw.Put(uint32_t(distance - kDistBase[d]), kDistExtra[d]);
}

// One block with the fixed codes; repeats found through a hash of the next
// three bytes, the longest of a few recent candidates taken greedily.
std::string Deflate(const std::string& data) {
    BitWriter bw;
    bw.Put(1, 1);  // the last block
    bw.Put(1, 2);  // fixed codes
    constexpr int kWindow = 32768, kHashSize = 1 << 15, kTries = 64;
    const size_t n = data.size();
    std::vector<int> head(kHashSize, -1), prev(n, -1);
    auto byte = [&](size_t i) { return uint32_t(uint8_t(data[i])); };
    auto hash = [&](size_t i) { return int(((byte(i) << 10) ^ (byte(i + 1) << 5) ^ byte(i + 2)) & (kHashSize - 1)); };
    auto remember = [&](size_t i) {
        if (i + 2 >= n) return;
        int h = hash(i);
        prev[i] = head[h];
        head[h] = int(i);
    };
    size_t i = 0;
    while (i < n) {
        int bestLen = 0, bestDist = 0;
        if (i + 2 < n) {
            int maxLen = int(std::min<size_t>(258, n - i));
            int cand = head[hash(i)];
            for (int tries = 0; cand >= 0 && int(i) - cand <= kWindow && tries < kTries; tries++, cand = prev[size_t(cand)]) {
                int len = 0;
                while (len < maxLen && data[size_t(cand) + size_t(len)] == data[i + size_t(len)]) len++;
                if (len > bestLen) {
                    bestLen = len;
                    bestDist = int(i) - cand;
                    if (len == maxLen) break;
                }
            }
        }
        if (bestLen >= 3) {
            PutMatch(bw, bestLen, bestDist);
            for (int k = 0; k < bestLen; k++) remember(i + size_t(k));
            i += size_t(bestLen);
        } else {
            PutSymbol(bw, int(byte(i)));
            remember(i);
            i++;
        }
    }
    PutSymbol(bw, 256);
    bw.Flush();
    return bw.out;
}

std::string Zlib(const std::string& data) {
    std::string z = "\x78\x01";  // deflate with a 32 KiB window; header check bits make 0x7801 a multiple of 31
    z += Deflate(data);
    PutBigEndian(z, Adler32(data));
    return z;
}

void PutChunk(std::string& png, const char* type, const std::string& data) {
    PutBigEndian(png, uint32_t(data.size()));
    std::string body = std::string(type, 4) + data;
    png += body;
    PutBigEndian(png, Crc32(body));
}

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

// Each row gets the filter that leaves the smallest bytes, the usual rule
// that lets deflate find the most repeats.
std::string FilteredRows(int w, int h, const std::vector<Rgba>& px) {
    const size_t stride = size_t(w) * 4;
    std::vector<uint8_t> raw(stride * size_t(h));
    for (size_t i = 0; i < px.size(); i++) {
        raw[i * 4] = px[i].r, raw[i * 4 + 1] = px[i].g, raw[i * 4 + 2] = px[i].b, raw[i * 4 + 3] = px[i].a;
    }
    std::string out;
    std::vector<uint8_t> zero(stride, 0), best(stride), trial(stride);
    for (int y = 0; y < h; y++) {
        const uint8_t* cur = &raw[size_t(y) * stride];
        const uint8_t* up = y > 0 ? &raw[size_t(y - 1) * stride] : zero.data();
        long bestCost = -1;
        int bestFilter = 0;
        for (int f = 0; f <= 4; f++) {
            long cost = 0;
            for (size_t x = 0; x < stride; x++) {
                int a = x >= 4 ? cur[x - 4] : 0, b = up[x], c = x >= 4 ? up[x - 4] : 0;
                int pred = 0;
                if (f == 1) pred = a;
                else if (f == 2) pred = b;
                else if (f == 3) pred = (a + b) / 2;
                else if (f == 4) {
                    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                    pred = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
                }
                trial[x] = uint8_t(cur[x] - pred);
                cost += std::abs(int(int8_t(trial[x])));
            }
            if (bestCost < 0 || cost < bestCost) bestCost = cost, bestFilter = f, best = trial;
        }
        out.push_back(char(bestFilter));
        out.append(reinterpret_cast<const char*>(best.data()), stride);
    }
    return out;
}

std::string EncodePng(int w, int h, const std::vector<Rgba>& px) {
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    PutBigEndian(ihdr, uint32_t(w));
    PutBigEndian(ihdr, uint32_t(h));
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, standard filters, no interlace
    PutChunk(png, "IHDR", ihdr);
    PutChunk(png, "IDAT", Zlib(FilteredRows(w, h, px)));
    PutChunk(png, "IEND", "");
    return png;
}

// --- The picture -------------------------------------------------------------

// Colour with coverage, premultiplied, so shrinking and laying over mix right.
struct Px {
    double r = 0, g = 0, b = 0, a = 0;
};
struct Layer {
    int w = 0, h = 0;
    std::vector<Px> px;
    Layer(int width, int height) : w(width), h(height), px(size_t(width) * height) {}
    Px& At(int x, int y) { return px[size_t(y) * w + x]; }
    const Px& At(int x, int y) const { return px[size_t(y) * w + x]; }
};

Px Opaque(Rgb c) { return {RedOf(c) / 255.0, GreenOf(c) / 255.0, BlueOf(c) / 255.0, 1}; }

Rgb FromWord565(uint16_t w) {
    int r = (w >> 11) & 31, g = (w >> 5) & 63, b = w & 31;
    return MakeRgb((r * 255 + 15) / 31, (g * 255 + 31) / 63, (b * 255 + 15) / 31);
}

// One frame of a sprite set as it is drawn in the game.
Layer DecodeFrame(const tgmx& set, const tpal16& pal, int frame) {
    const tgmxframe& f = set.frames.at(size_t(frame - 1));
    Layer l(f.width, f.height);
    for (const tgmxframe::tspan& s : f.spans)
        for (int k = 0; k < s.len; k++) l.At(s.col + k, s.row) = Opaque(FromWord565(pal[f.indices[s.first + size_t(k)]]));
    return l;
}

// A whole factor keeps the pixel art crisp; shrinking averages the area each
// new pixel covers, so small icons stay smooth rather than ragged.
Layer Rescale(const Layer& src, double scale) {
    if (scale >= 1) {
        int k = int(scale);
        Layer out(src.w * k, src.h * k);
        for (int y = 0; y < out.h; y++)
            for (int x = 0; x < out.w; x++) out.At(x, y) = src.At(x / k, y / k);
        return out;
    }
    Layer out(std::max(1, int(std::lround(src.w * scale))), std::max(1, int(std::lround(src.h * scale))));
    double sx = double(src.w) / out.w, sy = double(src.h) / out.h;
    for (int y = 0; y < out.h; y++)
        for (int x = 0; x < out.w; x++) {
            double x0 = x * sx, x1 = (x + 1) * sx, y0 = y * sy, y1 = (y + 1) * sy;
            Px sum;
            for (int j = int(y0); j < std::min(src.h, int(std::ceil(y1))); j++)
                for (int i = int(x0); i < std::min(src.w, int(std::ceil(x1))); i++) {
                    double wx = std::min(x1, i + 1.0) - std::max(x0, double(i));
                    double wy = std::min(y1, j + 1.0) - std::max(y0, double(j));
                    const Px& p = src.At(i, j);
                    double wgt = wx * wy;
                    sum.r += p.r * wgt, sum.g += p.g * wgt, sum.b += p.b * wgt, sum.a += p.a * wgt;
                }
            double area = sx * sy;
            out.At(x, y) = {sum.r / area, sum.g / area, sum.b / area, sum.a / area};
        }
    return out;
}

void LayOver(Layer& dst, const Layer& src, int ox, int oy) {
    for (int y = 0; y < src.h; y++)
        for (int x = 0; x < src.w; x++) {
            int dx = ox + x, dy = oy + y;
            if (dx < 0 || dy < 0 || dx >= dst.w || dy >= dst.h) continue;
            const Px& s = src.At(x, y);
            Px& d = dst.At(dx, dy);
            double k = 1 - s.a;
            d = {s.r + d.r * k, s.g + d.g * k, s.b + d.b * k, s.a + d.a * k};
        }
}

// The title card's night in small: sky bands, the moon, a strip of cobbles.
Layer Backdrop(int size) {
    Image img(size, size);
    const int ground = size * 80 / 100;
    const int bands = std::max(4, size / 12);
    for (int i = 0; i < bands; i++)
        img.FillRect(0, i * ground / bands, size, (i + 1) * ground / bands, Mix(0x120A26, 0x5A2448, double(i) / (bands - 1)));
    if (size >= 32) {
        ArtRandom rnd(2024);
        for (int i = 0; i < size / 8; i++) {
            int x = rnd.Below(size), y = rnd.Below(ground * 2 / 3);
            img.Set(x, y, rnd.Below(3) ? 0xB8B0D0 : 0xFFF4C8);
        }
        double mx = size * 0.76, my = size * 0.22, r = size * 0.11;
        img.FillCircle(mx, my, r * 1.45, Mix(0x1A0E2C, 0xF4E8B0, 0.12));
        img.FillCircle(mx, my, r * 1.22, Mix(0x1A0E2C, 0xF4E8B0, 0.22));
        img.FillCircle(mx, my, r, 0xF4E8B0);
        if (size >= 64) {
            img.FillCircle(mx - r * 0.33, my - r * 0.22, r * 0.2, 0xE2D498);
            img.FillCircle(mx + r * 0.3, my + r * 0.33, r * 0.14, 0xE2D498);
        }
    }
    img.FillRect(0, ground, size, size, 0x4A4258);
    if (size >= 48) {
        // Cobbles in staggered rows, growing towards the viewer.
        int rowH = std::max(3, size / 24);
        for (int y = ground + 1, row = 0; y < size; y += rowH, row++) {
            int cw = rowH * 2;
            for (int x = (row % 2) * cw / 2 - cw; x < size + cw; x += cw)
                img.FillEllipse(x + cw / 2.0, y + rowH / 2.0, cw / 2.0 - 1, rowH / 2.0 - 0.5, 0x625A70);
        }
    }
    img.FillRect(0, ground, size, ground + std::max(1, size / 64), 0x2A2236);
    Layer l(size, size);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) l.At(x, y) = Opaque(img.Get(x, y));
    return l;
}

// Coverage of a rounded square, sampled 4 x 4 times per pixel so the
// corners are smooth.
double RoundedCover(int x, int y, double x0, double x1, double radius) {
    int inside = 0;
    for (int j = 0; j < 4; j++)
        for (int i = 0; i < 4; i++) {
            double px = x + (i + 0.5) / 4, py = y + (j + 0.5) / 4;
            if (px < x0 || px > x1 || py < x0 || py > x1) continue;
            double cx = std::clamp(px, x0 + radius, x1 - radius), cy = std::clamp(py, x0 + radius, x1 - radius);
            if ((px - cx) * (px - cx) + (py - cy) * (py - cy) <= radius * radius) inside++;
        }
    return inside / 16.0;
}

// The standing frame where his legs are well apart and the pistol hand
// shows clearly against the sky.
constexpr int kIconFrame = 19;

std::vector<Rgba> DrawIcon(int size, const Layer& figure, int anchorX) {
    Layer canvas = Backdrop(size);
    // The figure fills most of the height; a whole factor where he is
    // small enough, else shrunk.
    double want = size * (size <= 24 ? 0.92 : 0.8) / figure.h;
    double scale = want >= 1 ? std::floor(want) : want;
    Layer man = Rescale(figure, scale);
    double k = double(man.h) / figure.h;
    // Boots on the cobbles, the whole figure in the middle.
    int bottom = size * (size <= 24 ? 97 : 94) / 100;
    int ox = (size - man.w) / 2, oy = std::max(0, bottom - man.h);
    // A soft shadow round his boots.
    Layer shadow(size, size);
    double sx = ox + anchorX * k, sr = std::max(2.0, man.w * 0.42), sh = std::max(1.0, size * 0.035);
    double footY = bottom - sh * 0.6;
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            double dx = (x + 0.5 - sx) / sr, dy = (y + 0.5 - footY) / sh, d = dx * dx + dy * dy;
            if (d < 1) shadow.At(x, y) = {0, 0, 0, 0.45 * (1 - d)};
        }
    LayOver(canvas, shadow, 0, 0);
    LayOver(canvas, man, ox, oy);
    // Desktops draw icons on anything; a rounded square with a thin dark
    // rim keeps the night picture in one piece.
    double margin = size >= 32 ? size / 32.0 : 0, radius = size * 0.18;
    std::vector<Rgba> out(size_t(size) * size);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            double cover = RoundedCover(x, y, margin, size - margin, radius);
            double inner = RoundedCover(x, y, margin + std::max(1.0, size / 64.0), size - margin - std::max(1.0, size / 64.0),
                                        radius - std::max(1.0, size / 64.0));
            Px p = canvas.At(x, y);
            double a = p.a > 0 ? p.a : 1;
            Px c{p.r / a, p.g / a, p.b / a, 1};
            Rgb rim = 0x0C0618;
            c.r = c.r * inner + RedOf(rim) / 255.0 * (1 - inner);
            c.g = c.g * inner + GreenOf(rim) / 255.0 * (1 - inner);
            c.b = c.b * inner + BlueOf(rim) / 255.0 * (1 - inner);
            auto byte = [](double v) { return uint8_t(std::clamp(std::lround(v * 255), 0L, 255L)); };
            out[size_t(y) * size + x] = {byte(c.r), byte(c.g), byte(c.b), byte(cover)};
        }
    return out;
}

}  // namespace

void GenerateIcons(const std::string& gameDir, const std::string& iconDir) {
    std::unique_ptr<tgmx> set = LoadGmx(gameDir + "Gmx/polda.gmx");
    std::unique_ptr<tpal16> pal = LoadPal16(gameDir + "Gmx/polda.p16");
    if (!set || !pal || set->count < kIconFrame) throw std::runtime_error("the policeman's figure set has no frames");
    Layer figure = DecodeFrame(*set, *pal, kIconFrame);
    // The frame is drawn with its pixel (0, 0) at the anchor plus the offset.
    int anchorX = -set->frames[kIconFrame - 1].offsetX;
    for (int size : kIconSizes) {
        std::string folder = iconDir + "hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/";
        std::filesystem::create_directories(folder);
        WriteBytes(folder + "hlidka.png", EncodePng(size, size, DrawIcon(size, figure, anchorX)));
    }
}
