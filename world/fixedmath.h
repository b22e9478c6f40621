// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The world's sines, cosines and arc tangents, bit for bit the same on every
// processor and from every compiler. The C library picks its own code for
// these per processor (with or without fused multiply-add), and the two may
// differ in the last bit; two PCs playing one match must not. Every value
// here is the one the game has always used on the machine its recorded
// matches come from, so those matches play exactly as they did.
#include <cstdint>

struct tsincos {
    double s, c;
};

// sin and cos of an angle in tenths of a degree (tenths / 1800 * pi radians),
// looked up: bullets and figures ask for them thousands of times a step.
tsincos SinCosTenths(int32_t tenths);
// The cosine of a whole number taken as radians: the figures' stagger.
double CosRadians(int32_t radians);
// Nearest(atan2(y, x) * 1800 / pi): the direction of (x, y) in tenths of a
// degree, -1800..1800.
int32_t Atan2Tenths(double y, double x);

// sin and cos rounded correctly from the exact value, for any argument.
double ExactSin(double x);
double ExactCos(double x);
// atan2 rounded correctly from the exact value.
double ExactAtan2(double y, double x);

// The angles the tables hold; outside them SinCosTenths computes.
constexpr int32_t TenthsTableFirst = -1800, TenthsTableEnd = 5400;
