// SPDX-License-Identifier: GPL-3.0-or-later
// The world's trigonometry gives the values the game has always had, and
// the same bits whatever processor or C library runs it.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>

#include "world/fixedmath.h"

namespace {
double Radians(int32_t tenths) { return tenths / 1800.0 * std::numbers::pi; }

// The recorded matches come from glibc's code for processors with fused
// multiply-add; elsewhere, or with its baseline code forced, the library
// itself gives other last bits and cannot be the reference.
bool LibraryIsTheReference() {
    return __builtin_cpu_supports("fma") && __builtin_cpu_supports("avx2") && std::getenv("GLIBC_TUNABLES") == nullptr;
}

uint64_t Fnv(uint64_t h, uint64_t v) {
    for (int i = 0; i < 8; ++i) h = (h ^ ((v >> (8 * i)) & 0xFF)) * 0x100000001b3ull;
    return h;
}

// Directions the world turns into headings: a figure's speed along his
// heading, less or plus the push of a contact (a unit vector of length 100
// rounded to whole units), as two figures exchange it.
template <class F>
void ForWorldDirections(int speedStep, int headingStep, F f) {
    for (int speed = -400; speed <= 2000; speed += speedStep)
        for (int h = 0; h < 3600; h += headingStep)
            for (int k = 0; k < 64; ++k) {
                int32_t ux = int32_t(std::nearbyint(100 * std::sin(k * 0.098))),
                        uy = int32_t(std::nearbyint(100 * std::cos(k * 0.098)));
                tsincos d = SinCosTenths(h);
                double p = speed * d.s - ux, q = -speed * d.c - uy;
                if (p != 0 || q != 0) f(p, -q);
            }
}
}  // namespace

TEST(FixedMath, EqualsTheLibraryForEveryArgumentTheWorldUses) {
    if (!LibraryIsTheReference()) GTEST_SKIP() << "this processor's C library is not the recorded one";
    int wrong = 0;
    for (int32_t t = TenthsTableFirst; t < TenthsTableEnd; ++t) {
        tsincos v = SinCosTenths(t);
        if (v.s != std::sin(Radians(t)) || v.c != std::cos(Radians(t))) {
            ++wrong;
            ADD_FAILURE() << "angle " << t;
        }
    }
    for (int32_t r = -1800; r <= 1800; ++r)
        if (CosRadians(r) != std::cos(double(r))) {
            ++wrong;
            ADD_FAILURE() << "cos of " << r;
        }
    for (double x : {std::numbers::pi / 12, std::numbers::pi / 3}) {
        EXPECT_EQ(ExactSin(x), std::sin(x));
        EXPECT_EQ(ExactCos(x), std::cos(x));
    }
    EXPECT_EQ(wrong, 0);
}

TEST(FixedMath, HeadingsRoundAsTheLibrarysDo) {
    if (!LibraryIsTheReference()) GTEST_SKIP() << "this processor's C library is not the recorded one";
    long checked = 0, wrong = 0;
    ForWorldDirections(9, 3, [&](double y, double x) {
        ++checked;
        if (Atan2Tenths(y, x) != int32_t(std::nearbyint(std::atan2(y, x) * 1800.0 / std::numbers::pi))) ++wrong;
    });
    EXPECT_GT(checked, 1000000);
    EXPECT_EQ(wrong, 0);
}

TEST(FixedMath, AxesAndHalfTurns) {
    struct tcase {
        double y, x;
        int32_t tenths;
    };
    const tcase cases[] = {
        {0, 1, 0},     {1, 0, 900},   {0, -1, 1800}, {-0.0, -1, -1800}, {-1, 0, -900},
        {1, 1, 450},   {-1, -1, -1350}, {1e-300, 1, 0}, {1, -1e-300, 900},
    };
    for (const tcase& c : cases) EXPECT_EQ(Atan2Tenths(c.y, c.x), c.tenths) << c.y << ", " << c.x;
}

// Where the library misses the correctly rounded value the game keeps the
// library's: one unit in the last place off, and only there.
TEST(FixedMath, KeptValuesSitOneUnitFromTheExactOnes) {
    struct tcase {
        int32_t tenths;
        bool sine;
    };
    const tcase kept[] = {{1882, true}, {5338, true}, {437, false}, {-1627, false}, {4659, false}};
    for (const tcase& c : kept) {
        tsincos v = SinCosTenths(c.tenths);
        double table = c.sine ? v.s : v.c;
        double exact = c.sine ? ExactSin(Radians(c.tenths)) : ExactCos(Radians(c.tenths));
        int64_t units = int64_t(std::bit_cast<uint64_t>(table)) - int64_t(std::bit_cast<uint64_t>(exact));
        EXPECT_EQ(std::abs(units), 1) << c.tenths;
    }
    EXPECT_EQ(SinCosTenths(900).s, ExactSin(Radians(900)));
    EXPECT_EQ(CosRadians(200), std::bit_cast<double>(uint64_t(0x3fdf2e1536cad6e8)));
    EXPECT_NE(CosRadians(200), ExactCos(200));
}

TEST(FixedMath, ExactValuesAreCorrectlyRounded) {
    // Correctly rounded references, worked out to 300 bits elsewhere; the
    // C library misses each of these.
    struct tcase {
        double y, x, atan2;
    };
    const tcase cases[] = {
        {0x1.18dea56129f9dp+10, 0x1.b1a11e9744a31p+8, 0x1.33d34a644b536p+0},
        {0x1.c6ad4ae43ee0cp+10, -0x1.96b8fad0210fdp+9, 0x1.fdcaade713f5dp+0},
        {-0x1.c837cd038e833p+11, -0x1.0327490d9e21bp+11, -0x1.0b2f9783aabddp+1},
    };
    for (const tcase& c : cases) EXPECT_EQ(ExactAtan2(c.y, c.x), c.atan2);
    EXPECT_EQ(std::bit_cast<uint64_t>(ExactSin(Radians(1882))), 0xbfc241aa36dd4047u);
    EXPECT_EQ(ExactCos(0), 1.0);
    EXPECT_EQ(ExactSin(0), 0.0);
}

// One digest of everything the world can ask for: the same number from every
// build on every processor. Run under the proof script with glibc's baseline
// code and from both compilers.
TEST(FixedMath, SameBitsFromEveryBuild) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (int32_t t = TenthsTableFirst - 100; t < TenthsTableEnd + 100; ++t) {
        tsincos v = SinCosTenths(t);
        h = Fnv(Fnv(h, std::bit_cast<uint64_t>(v.s)), std::bit_cast<uint64_t>(v.c));
    }
    for (int32_t r = -2000; r <= 2000; ++r) h = Fnv(h, std::bit_cast<uint64_t>(CosRadians(r)));
    ForWorldDirections(97, 7, [&](double y, double x) { h = Fnv(h, uint64_t(Atan2Tenths(y, x))); });
    EXPECT_EQ(h, 0x68b034c2bdb06625u) << std::hex << h;
}
