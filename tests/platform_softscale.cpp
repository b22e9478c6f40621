// SPDX-License-Identifier: GPL-3.0-or-later
// The picture scaled by the processor: every window size's pixel taken from
// the right place of the picture, and nothing written beside it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/softscale.h"

namespace {
TEST(SoftScale, EveryPixelComesFromItsPlaceInThePicture) {
    constexpr int W = 800, H = 600, Step = 808;  // rows with padding, as a picture's are
    std::vector<uint16_t> src(size_t(Step) * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < Step; ++x) src[size_t(y) * Step + size_t(x)] = uint16_t(x * 7 + y * 131);
    struct tcase {
        int w, h;
    };
    // Whole factors, the 1.6 of a 1280 x 1024 screen, a wide screen's 1.8,
    // the same size, and smaller than the picture.
    for (const tcase c : {tcase{1600, 1200}, {1280, 960}, {1440, 1080}, {800, 600}, {640, 480}, {1, 1}}) {
        const int step = c.w + 3;
        std::vector<uint32_t> dst(size_t(step) * size_t(c.h), 0xDEADBEEF);
        ScalePicture565(src.data(), W, H, Step, dst.data(), c.w, c.h, step);
        for (int y = 0; y < c.h; ++y) {
            for (int x = 0; x < c.w; ++x) {
                const uint16_t want = src[size_t(y * H / c.h) * Step + size_t(x * W / c.w)];
                ASSERT_EQ(WideColour(want), dst[size_t(y) * size_t(step) + size_t(x)])
                    << c.w << "x" << c.h << " at " << x << "," << y;
            }
            // Nothing is written past the row's end.
            for (int x = c.w; x < step; ++x) ASSERT_EQ(0xDEADBEEFu, dst[size_t(y) * size_t(step) + size_t(x)]);
        }
    }
}
}  // namespace

namespace {
// Pictures one after another, each a little different from the one before,
// as a match's are: after every one the window's memory shows exactly the
// picture at that size, and everything that changed in it lies in a
// rectangle said to have changed, so the display is sent all of it.
TEST(SoftScale, OnlyWhatChangedIsRedrawnAndEveryChangeIsReported) {
    constexpr int W = 800, H = 600, Step = 808;
    struct tcase {
        int w, h;
    };
    for (const tcase c : {tcase{1440, 1080}, {1600, 1200}, {1280, 960}, {800, 600}, {1024, 768}, {640, 480}}) {
        std::vector<uint16_t> src(size_t(Step) * H);
        uint32_t seed = 12345;
        auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
        for (uint16_t& p : src) p = uint16_t(next() >> 8);
        const int step = c.w + 5;
        std::vector<uint32_t> dst(size_t(step) * size_t(c.h), 0xDEADBEEF);
        TSoftScaler scaler(W, H);
        for (int round = 0; round < 12; ++round) {
            if (round > 0) {
                // A few blocks of the picture change; round 3 changes nothing,
                // round 7 a single pixel at the corner.
                const int blocks = round == 3 ? 0 : round == 7 ? 1 : int(next() % 30);
                for (int b = 0; b < blocks; ++b) {
                    const int bw = round == 7 ? 1 : 1 + int(next() % 60), bh = round == 7 ? 1 : 1 + int(next() % 40);
                    const int bx = round == 7 ? W - 1 : int(next() % uint32_t(W - bw + 1));
                    const int by = round == 7 ? H - 1 : int(next() % uint32_t(H - bh + 1));
                    for (int y = by; y < by + bh; ++y)
                        for (int x = bx; x < bx + bw; ++x) src[size_t(y) * Step + size_t(x)] = uint16_t(next() >> 8);
                }
            }
            const std::vector<uint32_t> before = dst;
            const std::vector<tscaledrect> rects = scaler.Draw(src.data(), Step, dst.data(), c.w, c.h, step);
            if (round == 3) {
                EXPECT_TRUE(rects.empty()) << c.w << "x" << c.h;
            }
            std::vector<bool> reported(dst.size(), false);
            for (const tscaledrect& r : rects) {
                ASSERT_TRUE(r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x + r.w <= c.w && r.y + r.h <= c.h);
                for (int y = r.y; y < r.y + r.h; ++y)
                    for (int x = r.x; x < r.x + r.w; ++x) reported[size_t(y) * size_t(step) + size_t(x)] = true;
            }
            for (int y = 0; y < c.h; ++y) {
                for (int x = 0; x < step; ++x) {
                    const size_t at = size_t(y) * size_t(step) + size_t(x);
                    if (x >= c.w) {
                        ASSERT_EQ(0xDEADBEEFu, dst[at]) << "written past the row's end";
                        continue;
                    }
                    const uint16_t want = src[size_t(y * H / c.h) * Step + size_t(x * W / c.w)];
                    ASSERT_EQ(WideColour(want), dst[at])
                        << c.w << "x" << c.h << " round " << round << " at " << x << "," << y;
                    if (dst[at] != before[at]) {
                        ASSERT_TRUE(reported[at])
                            << c.w << "x" << c.h << " round " << round << ": change at " << x << "," << y << " not sent";
                    }
                }
            }
        }
        // Forgotten (the window was painted over), the next picture is drawn whole.
        scaler.Forget();
        const std::vector<tscaledrect> all = scaler.Draw(src.data(), Step, dst.data(), c.w, c.h, step);
        ASSERT_EQ(1u, all.size());
        EXPECT_EQ(c.w, all[0].w);
        EXPECT_EQ(c.h, all[0].h);
    }
}
}  // namespace
