// SPDX-License-Identifier: GPL-3.0-or-later
// The slot colours as eyes with a colour-vision deficiency see them: each
// colour through the Machado, Oliveira and Fernandes (2009) simulation at
// full severity, in linear RGB, then CIEDE2000 between every two slots.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "content/roster.h"

namespace {
using tvec = std::array<double, 3>;
using tmatrix = std::array<tvec, 3>;

// Measures how far apart the slot colours look, and checks that a change of set reaches the
// roster. LabSeen turns a colour into what one kind of eye sees, Ciede2000 gives the distance
// between two such results, and Closest keeps the nearest pair of a set. The distance is checked
// against published values first, because the later limits mean nothing if the formula is off.
struct tvision {
    const char* name;
    // Rows give the red, green and blue that come out, columns those that go in. Each row adds up
    // to 1 but for rounding, so greys stay grey: 0.367322 + 0.860646 - 0.227968 = 1.
    tmatrix m;
};
// Normal sight is the identity matrix, so it takes the same path as the others.
constexpr tvision Visions[] = {
    {"normal", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
    {"protanopia", {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}}},
    {"deuteranopia", {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}}},
    {"tritanopia", {{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}}},
};

// Undoes the sRGB curve for a channel from 0 to 1: a straight line near black, a power above it.
// 0.5 becomes about 0.214. The matrices work on light, so this has to come before them.
double Linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

// CIELAB (D65) of a canvas colour 0x00BBGGRR as the given eye sees it.
tvec LabSeen(uint32_t colour, const tmatrix& m) {
    // Red sits in the lowest byte: 0x000000FF is pure red and gives {1, 0, 0}.
    const tvec rgb{Linear((colour & 0xFF) / 255.0), Linear(((colour >> 8) & 0xFF) / 255.0),
                   Linear(((colour >> 16) & 0xFF) / 255.0)};
    tvec l{};
    // The matrices can leave the range: for protanopia pure green gives a red of 1.052583 and pure
    // blue one of -0.204868, cut to 1 and 0.
    for (int i = 0; i < 3; ++i) l[i] = std::clamp(m[i][0] * rgb[0] + m[i][1] * rgb[1] + m[i][2] * rgb[2], 0.0, 1.0);
    // Dividing by the D65 white brings white to 1 on each axis, so it ends up as L 100 with a and
    // b near 0.
    const double x = (0.4124564 * l[0] + 0.3575761 * l[1] + 0.1804375 * l[2]) / 0.95047;
    const double y = 0.2126729 * l[0] + 0.7151522 * l[1] + 0.0721750 * l[2];
    const double z = (0.0193339 * l[0] + 0.1191920 * l[1] + 0.9503041 * l[2]) / 1.08883;
    auto f = [](double t) {
        const double d = 6.0 / 29;
        // The line takes over from the cube root at (6/29)^3, where both give 6/29, so there is no
        // jump between very dark colours.
        return t > d * d * d ? std::cbrt(t) : t / (3 * d * d) + 4.0 / 29;
    };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double Deg(double r) { return r * 180 / std::numbers::pi; }
double Rad(double d) { return d * std::numbers::pi / 180; }

double Ciede2000(const tvec& p, const tvec& q) {
    const double c1 = std::hypot(p[1], p[2]), c2 = std::hypot(q[1], q[2]), cb = (c1 + c2) / 2;
    // Stretches the a axis for weak colours: g is 0.5 at zero chroma and falls towards 0 as chroma
    // grows.
    const double g = 0.5 * (1 - std::sqrt(std::pow(cb, 7) / (std::pow(cb, 7) + std::pow(25.0, 7))));
    const double a1 = (1 + g) * p[1], a2 = (1 + g) * q[1];
    const double c1p = std::hypot(a1, p[2]), c2p = std::hypot(a2, q[2]);
    auto hue = [](double b, double a) {
        // A grey has no hue; it gets 0, which the mean hue below relies on.
        if (a == 0 && b == 0) return 0.0;
        const double h = Deg(std::atan2(b, a));
        return h < 0 ? h + 360 : h;
    };
    const double h1 = hue(p[2], a1), h2 = hue(q[2], a2);
    double dh = 0;
    if (c1p * c2p != 0) {
        dh = h2 - h1;
        // Takes the shorter way round the circle: from 350 to 10 the difference is -340, which
        // becomes 20.
        if (dh > 180) dh -= 360;
        else if (dh < -180) dh += 360;
    }
    // dH is a length and not an angle, so it can be set beside dL and dC; it is 0 when either
    // colour is grey.
    const double dL = q[0] - p[0], dC = c2p - c1p, dH = 2 * std::sqrt(c1p * c2p) * std::sin(Rad(dh / 2));
    const double lb = (p[0] + q[0]) / 2, cbp = (c1p + c2p) / 2;
    // If one colour is grey its hue is 0, so the plain sum is already the hue of the other.
    double hb = h1 + h2;
    if (c1p * c2p != 0) {
        // The mean also has to cross 0 the short way: 350 and 30 add up to 380, less 360 and
        // halved gives 10, not 190.
        if (std::abs(h1 - h2) <= 180) hb = (h1 + h2) / 2;
        else if (h1 + h2 < 360) hb = (h1 + h2 + 360) / 2;
        else hb = (h1 + h2 - 360) / 2;
    }
    const double t = 1 - 0.17 * std::cos(Rad(hb - 30)) + 0.24 * std::cos(Rad(2 * hb)) +
                     0.32 * std::cos(Rad(3 * hb + 6)) - 0.20 * std::cos(Rad(4 * hb - 63));
    // Peaks at 30 degrees for a mean hue of 275, in the blues, and fades on both sides; through rt
    // it ties the chroma and hue differences together there.
    const double dTheta = 30 * std::exp(-std::pow((hb - 275) / 25, 2));
    const double rc = 2 * std::sqrt(std::pow(cbp, 7) / (std::pow(cbp, 7) + std::pow(25.0, 7)));
    const double sl = 1 + 0.015 * (lb - 50) * (lb - 50) / std::sqrt(20 + (lb - 50) * (lb - 50));
    const double sc = 1 + 0.045 * cbp, sh = 1 + 0.015 * cbp * t;
    const double rt = -std::sin(Rad(2 * dTheta)) * rc;
    return std::sqrt(std::pow(dL / sl, 2) + std::pow(dC / sc, 2) + std::pow(dH / sh, 2) + rt * (dC / sc) * (dH / sh));
}

// The measure itself first: pairs from Sharma, Wu and Dalal's CIEDE2000 test data.
TEST(SlotColours, TheDistanceIsCiede2000) {
    struct Pair {
        tvec a, b;
        double de;
    } pairs[] = {
        {{50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425},
        {{50, 0, 0}, {50, -1, 2}, 2.3669},
        {{50, 2.5, 0}, {73, 25, -18}, 27.1492},
        {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
        {{22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373},
    };
    // The expected values have four decimals, so half a unit of the last one is allowed.
    for (const Pair& p : pairs) EXPECT_NEAR(Ciede2000(p.a, p.b), p.de, 5e-5);
}

// The smallest distance between two slots of the set, as the eye sees them.
double Closest(const OneBased<uint32_t, SlotCount + 2>& set, const tmatrix& m, std::string* which) {
    double least = 1e9;
    // Compares the slots alone, 45 pairs for ten of them; the two entries after SlotCount are left
    // out.
    for (int i = 1; i <= SlotCount; ++i)
        for (int j = i + 1; j <= SlotCount; ++j) {
            const double d = Ciede2000(LabSeen(set[i], m), LabSeen(set[j], m));
            if (d < least) {
                least = d;
                *which = std::to_string(i) + " and " + std::to_string(j);
            }
        }
    return least;
}

TEST(SlotColours, TheColourBlindSetKeepsEveryTwoSlotsApartForEveryEye) {
    for (const tvision& v : Visions) {
        std::string which;
        const double least = Closest(ColourBlindPlayerColours, v.m, &which);
        // Only the colour-blind set has to reach the limit; the default set is measured and
        // printed without a check.
        EXPECT_GE(least, 10.0) << v.name << ": slots " << which;
        // Today's colours, for the record (several pairs fall together).
        std::string todays;
        const double before = Closest(DefaultPlayerColours, v.m, &todays);
        std::printf("%-13s colour-blind set %5.2f (slots %s)   default set %5.2f (slots %s)\n", v.name, least,
                    which.c_str(), before, todays.c_str());
    }
}

TEST(SlotColours, UsingASetRecoloursEverySlot) {
    InitRoster();
    UsePlayerColours(true);
    for (int i = 1; i <= SlotCount; ++i) EXPECT_EQ(PlayerDefs[i].colour, ColourBlindPlayerColours[i]);
    // Entry 11 lies just past the ten slots and must not follow the change of set.
    EXPECT_EQ(PlayerColours[11], DefaultPlayerColours[11]) << "the sides keep their colours";
    UsePlayerColours(false);
    // Going back must restore the whole table, the two entries after the slots included, and the
    // roster's own copy too, as slot 3 shows.
    for (int i = 1; i <= SlotCount + 2; ++i) EXPECT_EQ(PlayerColours[i], DefaultPlayerColours[i]);
    EXPECT_EQ(PlayerDefs[3].colour, DefaultPlayerColours[3]);
}
}  // namespace
