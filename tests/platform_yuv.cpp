// SPDX-License-Identifier: GPL-3.0-or-later
// The clip's own picture conversion against FFmpeg's converter (swscale,
// nearest neighbour), which made the clip's pictures before: on a table of
// pictures at every factor, luma is the same to the level and chroma within
// one level (swscale dithers the last bit of its chroma).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include "platform/yuv.h"

namespace {
struct tpicture {
    std::string name;
    int32_t width, height;
    std::function<uint16_t(int32_t x, int32_t y)> pixel;
};

uint32_t Noise(int32_t x, int32_t y) {
    uint32_t n = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u;
    n ^= n >> 13;
    n *= 0x5bd1e995u;
    return n ^ (n >> 15);
}

const std::vector<tpicture>& Pictures() {
    static const std::vector<tpicture> table = {
        // Every colour the game can draw, each on a block of two by two.
        {"every colour", 512, 512, [](int32_t x, int32_t y) { return uint16_t((y / 2) * 256 + x / 2); }},
        // Every pixel another colour: chroma of hard edges everywhere.
        {"noise", 64, 48, [](int32_t x, int32_t y) { return uint16_t(Noise(x, y)); }},
        {"one-pixel columns", 34, 10, [](int32_t x, int32_t) { return uint16_t(x % 2 ? 0xF800 : 0x07FF); }},
        {"one-pixel rows", 10, 34, [](int32_t, int32_t y) { return uint16_t(y % 2 ? 0xFFFF : 0x001F); }},
        {"black and white", 16, 16, [](int32_t x, int32_t y) { return uint16_t((x / 3 + y / 5) % 2 ? 0xFFFF : 0); }},
        {"the game's size", 800, 600, [](int32_t x, int32_t y) { return uint16_t(Noise(x / 7, y / 5) | (x == y)); }},
    };
    return table;
}

struct tplanes {
    int32_t width, height;
    std::vector<uint8_t> y, u, v;
};

tplanes Ours(const tpicture& p, const std::vector<uint16_t>& pixels, int32_t scale) {
    tplanes out{p.width * scale, p.height * scale, {}, {}, {}};
    out.y.resize(size_t(out.width * out.height));
    out.u.resize(size_t(out.width * out.height / 4));
    out.v.resize(out.u.size());
    TYuvConverter converter(p.width, p.height, scale);
    converter.Convert(pixels.data(), p.width * 2,
                      tyuvplanes{out.y.data(), out.u.data(), out.v.data(), out.width, out.width / 2, out.width / 2});
    return out;
}

tplanes Swscale(const tpicture& p, const std::vector<uint16_t>& pixels, int32_t scale) {
    tplanes out{p.width * scale, p.height * scale, {}, {}, {}};
    SwsContext* sws = sws_getContext(p.width, p.height, AV_PIX_FMT_RGB565LE, out.width, out.height,
                                     AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr, nullptr);
    AVFrame* f = av_frame_alloc();
    f->format = AV_PIX_FMT_YUV420P;
    f->width = out.width;
    f->height = out.height;
    if (!sws || !f || av_frame_get_buffer(f, 0) < 0) {
        ADD_FAILURE() << "swscale cannot start";
        return out;
    }
    const uint8_t* src[1] = {reinterpret_cast<const uint8_t*>(pixels.data())};
    const int srcStep[1] = {p.width * 2};
    sws_scale(sws, src, srcStep, 0, p.height, f->data, f->linesize);
    for (int plane = 0; plane < 3; ++plane) {
        const int32_t pw = plane ? out.width / 2 : out.width, ph = plane ? out.height / 2 : out.height;
        std::vector<uint8_t>& to = plane == 0 ? out.y : plane == 1 ? out.u : out.v;
        for (int32_t row = 0; row < ph; ++row)
            to.insert(to.end(), f->data[plane] + row * f->linesize[plane],
                      f->data[plane] + row * f->linesize[plane] + pw);
    }
    av_frame_free(&f);
    sws_freeContext(sws);
    return out;
}

// The largest difference of two planes, and where it is.
std::string Worst(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int32_t width, int& worst) {
    worst = 0;
    std::string at;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const int d = std::abs(int(a[i]) - int(b[i]));
        if (d > worst) {
            worst = d;
            at = "at " + std::to_string(i % size_t(width)) + "," + std::to_string(i / size_t(width)) + ": ours " +
                 std::to_string(a[i]) + ", swscale's " + std::to_string(b[i]);
        }
    }
    return at;
}

TEST(Yuv, TheSamePicturesAsSwscaleAtEveryFactor) {
    for (const tpicture& p : Pictures()) {
        std::vector<uint16_t> pixels(size_t(p.width * p.height));
        for (int32_t y = 0; y < p.height; ++y)
            for (int32_t x = 0; x < p.width; ++x) pixels[size_t(y * p.width + x)] = p.pixel(x, y);
        for (int32_t scale = 1; scale <= 4; ++scale) {
            SCOPED_TRACE(p.name + " x" + std::to_string(scale));
            const tplanes ours = Ours(p, pixels, scale), theirs = Swscale(p, pixels, scale);
            ASSERT_EQ(ours.y.size(), theirs.y.size());
            ASSERT_EQ(ours.u.size(), theirs.u.size());
            int worst = 0;
            std::string at = Worst(ours.y, theirs.y, ours.width, worst);
            EXPECT_EQ(worst, 0) << "luma " << at;
            at = Worst(ours.u, theirs.u, ours.width / 2, worst);
            EXPECT_LE(worst, 1) << "U " << at;
            at = Worst(ours.v, theirs.v, ours.width / 2, worst);
            EXPECT_LE(worst, 1) << "V " << at;
        }
    }
}

// A colour is a colour at every size: the chroma of a block of one colour,
// worked out eight blocks at a time at the game's size, is to the level the
// chroma of that colour enlarged (swscale's dithering hides a slip of the
// rounding from the comparison above; this does not).
TEST(Yuv, EveryColourHasOneChromaAtEverySize) {
    const tpicture& p = Pictures().front();
    std::vector<uint16_t> pixels;
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x) pixels.push_back(p.pixel(x, y));
    const tplanes own = Ours(p, pixels, 1);
    for (int32_t scale = 2; scale <= 4; ++scale) {
        const tplanes big = Ours(p, pixels, scale);
        int wrong = 0;
        for (int32_t c = 0; c < 65536 && wrong < 5; ++c) {
            // Colour c fills the block at (c % 256, c / 256) of the game-size chroma.
            const size_t at = size_t(c / 256 * (own.width / 2) + c % 256);
            const size_t bigAt = size_t(c / 256 * scale * (big.width / 2) + c % 256 * scale);
            if (own.u[at] != big.u[bigAt] || own.v[at] != big.v[bigAt]) {
                ADD_FAILURE() << "colour " << c << " x" << scale << ": U " << int(own.u[at]) << "/" << int(big.u[bigAt])
                              << ", V " << int(own.v[at]) << "/" << int(big.v[bigAt]);
                ++wrong;
            }
        }
    }
}

// The planes are written through their own row steps (an encoder's frames
// have padded rows), and nothing beyond a row's width is touched.
TEST(Yuv, PaddedRowsKeepTheirPadding) {
    const tpicture p{"noise", 6, 4, [](int32_t x, int32_t y) { return uint16_t(Noise(x, y)); }};
    std::vector<uint16_t> pixels;
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x) pixels.push_back(p.pixel(x, y));
    const int32_t scale = 3, pad = 5;
    const tplanes plain = Ours(p, pixels, scale);
    const int32_t steps[3] = {plain.width + pad, plain.width / 2 + pad, plain.width / 2 + pad};
    std::vector<uint8_t> planes[3];
    for (int i = 0; i < 3; ++i) planes[i].assign(size_t(steps[i] * plain.height / (i ? 2 : 1)), 7);
    TYuvConverter(p.width, p.height, scale)
        .Convert(pixels.data(), p.width * 2,
                 tyuvplanes{planes[0].data(), planes[1].data(), planes[2].data(), steps[0], steps[1], steps[2]});
    const std::vector<uint8_t>* expected[3] = {&plain.y, &plain.u, &plain.v};
    for (int i = 0; i < 3; ++i) {
        const int32_t width = i ? plain.width / 2 : plain.width;
        for (size_t at = 0; at < planes[i].size(); ++at) {
            const int32_t x = int32_t(at % size_t(steps[i])), row = int32_t(at / size_t(steps[i]));
            const int want = x < width ? (*expected[i])[size_t(row * width + x)] : 7;
            ASSERT_EQ(planes[i][at], want) << "plane " << i << " at " << x << "," << row;
        }
    }
}
}  // namespace
