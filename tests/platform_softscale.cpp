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
