// SPDX-License-Identifier: GPL-3.0-or-later
// Colour helpers, the owner-colour ramp and the floor projection.
#include <gtest/gtest.h>

#include "gfx/colours.h"
#include "gfx/projection.h"

TEST(Colours, PixelWordsAndCanvasColours) {
    EXPECT_EQ(Rgb16(0, 9, 9), 0x0041);
    EXPECT_EQ(Rgb16(62, 222, 222), 0x3EFB);
    EXPECT_EQ(Rgb16(64, 8, 8), 0x4041);
    EXPECT_EQ(Rgb16(72, 52, 24), 0x49A3);
    EXPECT_EQ(Rgb16(255, 255, 255), 0xFFFF);
    EXPECT_EQ(RgbColor(0x40, 0xE0, 0xE1), 0x00E1E040u);
    const trgb c = SplitColor(0x00E1E040);
    EXPECT_EQ(c.r, 0x40);
    EXPECT_EQ(c.g, 0xE0);
    EXPECT_EQ(c.b, 0xE1);
    EXPECT_EQ(PowerOf(2, 0), 0);
    EXPECT_NEAR(PowerOf(1.2, 0.5), 0.435275, 1e-6);
}

TEST(Colours, OwnerRamp) {
    struct tcase {
        const char* what;
        TColor colour;
        uint16_t first, last;
    } cases[] = {
        // Green and blue tie as strongest; green is taken, and red sinks to 0 in the dark end.
        {"turquoise 40E0E0", RGBHex(0x40E0E0), 0x0041, 0x3EFB},
        {"black", RGBHex(0x000000), 0x0000, 0x0000},
        {"grey 808080", RGBHex(0x808080), Rgb16(5, 5, 5), Rgb16(127, 127, 127)},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.what);
        tpal16 pal;
        pal.fill(0x1234);
        TintPalette(&pal, 1, 24, 1.0, c.colour);
        EXPECT_EQ(pal[0], 0x1234);
        EXPECT_EQ(pal[1], c.first);
        EXPECT_EQ(pal[24], c.last);
        EXPECT_EQ(pal[25], 0x1234);
        for (int i = 2; i <= 24; i++) {
            // Each shade is at least as bright as the one before, channel by channel.
            EXPECT_GE(pal[size_t(i)] >> 11, pal[size_t(i - 1)] >> 11) << i;
            EXPECT_GE((pal[size_t(i)] >> 5) & 63, (pal[size_t(i - 1)] >> 5) & 63) << i;
            EXPECT_GE(pal[size_t(i)] & 31, pal[size_t(i - 1)] & 31) << i;
        }
    }
    // A grey stays grey all the way up.
    tpal16 grey{};
    TintPalette(&grey, 1, 24, 1.0, RGBHex(0x808080));
    for (int i = 1; i <= 24; i++) EXPECT_EQ((grey[size_t(i)] >> 11) * 2, (grey[size_t(i)] >> 5) & 62) << i;
    TintPalette(nullptr, 1, 24, 1.0, RGBHex(0x808080));
}

TEST(Colours, CopiesArePrivate) {
    EXPECT_EQ(CopyPal16(nullptr), nullptr);
    tpal16 src{};
    src[7] = 77;
    auto copy = CopyPal16(&src);
    ASSERT_TRUE(copy);
    EXPECT_EQ((*copy)[7], 77);
    TintPalette(copy.get(), 1, 24, 1.0, RGBHex(0xFF0000));
    EXPECT_EQ(src[1], 0);
    EXPECT_NE((*copy)[1], 0);
}

TEST(Projection, CoefficientsAndRoomCorners) {
    EXPECT_NEAR(kXx, -0.0103528, 1e-7);
    EXPECT_NEAR(kXy, -0.0386370, 1e-7);
    EXPECT_NEAR(kYx, 0.0367460, 1e-7);
    EXPECT_NEAR(kYy, -0.0098461, 1e-7);
    EXPECT_NEAR(kYz, -0.0123607, 1e-7);
    struct tcase {
        int x, y, z;
        tscreenpos want;
    } cases[] = {
        {0, 0, 0, {700, 200}},        {10000, 0, 0, {596, 567}}, {10000, 15000, 0, {17, 420}},
        {0, 15000, 0, {120, 52}},     {0, 0, 81, {700, 199}},    {0, 0, 1000, {700, 188}},
        {0, -13, 0, {701, 200}},      {-500, 7500, 0, {415, 108}},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << "," << c.z);
        EXPECT_EQ(WorldToScreen(c.x, c.y, c.z), c.want);
    }
}

TEST(Projection, ShadowsFallAlongTheLight) {
    EXPECT_EQ(ShadowToScreen(0, 0, 0), WorldToScreen(0, 0, 0));
    EXPECT_EQ(ShadowToScreen(5000, 5000, 0), WorldToScreen(5000, 5000, 0));
    // 600 up moves the shadow by 100 along x and -200 along y.
    EXPECT_EQ(ShadowToScreen(0, 0, 600), WorldToScreen(100, -200, 0));
    EXPECT_EQ(ShadowToScreen(0, 0, 600), (tscreenpos{707, 206}));
    // Heights that do not divide evenly truncate.
    EXPECT_EQ(ShadowToScreen(0, 0, 605), WorldToScreen(100, -201, 0));
}
