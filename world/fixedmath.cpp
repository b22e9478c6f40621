// SPDX-License-Identifier: GPL-3.0-or-later
#include "world/fixedmath.h"

#include <array>
#include <bit>
#include <cmath>
#include <numbers>

// The world is built with -ffp-contract=off: the exact error terms below,
// like every sum of the world, need each product rounded on its own.

namespace {
// A number as the unevaluated sum of two doubles, good for about 106 bits.
// Only +, -, * and / of doubles build it, and those round the same way on
// every processor, so it gives the same bits everywhere.
struct tdd {
    double hi, lo;
};

tdd TwoSum(double a, double b) {
    double s = a + b;
    double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

tdd QuickTwoSum(double a, double b) {
    double s = a + b;
    return {s, b - (s - a)};
}

tdd TwoProd(double a, double b) {
    constexpr double splitter = 134217729.0;  // 2^27 + 1
    double p = a * b;
    double t = splitter * a, ah = t - (t - a), al = a - ah;
    t = splitter * b;
    double bh = t - (t - b), bl = b - bh;
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

tdd Add(tdd a, tdd b) {
    tdd s = TwoSum(a.hi, b.hi), t = TwoSum(a.lo, b.lo);
    s.lo += t.hi;
    s = QuickTwoSum(s.hi, s.lo);
    s.lo += t.lo;
    return QuickTwoSum(s.hi, s.lo);
}

tdd Neg(tdd a) { return {-a.hi, -a.lo}; }

tdd Mul(tdd a, tdd b) {
    tdd p = TwoProd(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return QuickTwoSum(p.hi, p.lo);
}

// pi/2 in four parts, 212 bits: arguments a few thousand radians from a
// multiple of pi/2 keep their full precision after the reduction.
constexpr double HalfPi[4] = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54, -0x1.f1976b7ed8fbcp-110,
                              0x1.4cf98e804177dp-164};
constexpr double TwoOverPi = 0x1.45f306dc9c883p-1;

// 1/n! for n = 0..31 as double-doubles.
constexpr tdd InvFact[32] = {
    {1, 0},
    {1, 0},
    {0x1p-1, 0},
    {0x1.5555555555555p-3, 0x1.5555555555555p-57},
    {0x1.5555555555555p-5, 0x1.5555555555555p-59},
    {0x1.1111111111111p-7, 0x1.1111111111111p-63},
    {0x1.6c16c16c16c17p-10, -0x1.f49f49f49f49fp-65},
    {0x1.a01a01a01a01ap-13, 0x1.a01a01a01a01ap-73},
    {0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-76},
    {0x1.71de3a556c734p-19, -0x1.c154f8ddc6c00p-73},
    {0x1.27e4fb7789f5cp-22, 0x1.cbbc05b4fa99ap-76},
    {0x1.ae64567f544e4p-26, -0x1.c062e06d1f209p-80},
    {0x1.1eed8eff8d898p-29, -0x1.2aec959e14c06p-83},
    {0x1.6124613a86d09p-33, 0x1.f28e0cc748ebep-87},
    {0x1.93974a8c07c9dp-37, 0x1.05d6f8a2efd1fp-92},
    {0x1.ae7f3e733b81fp-41, 0x1.1d8656b0ee8cbp-97},
    {0x1.ae7f3e733b81fp-45, 0x1.1d8656b0ee8cbp-101},
    {0x1.952c77030ad4ap-49, 0x1.ac981465ddc6cp-103},
    {0x1.6827863b97d97p-53, 0x1.eec01221a8b0bp-107},
    {0x1.2f49b46814157p-57, 0x1.2650f61dbdcb4p-112},
    {0x1.e542ba4020225p-62, 0x1.ea72b4afe3c2fp-120},
    {0x1.71b8ef6dcf572p-66, -0x1.d043ae40c4647p-120},
    {0x1.0ce396db7f853p-70, -0x1.aebcdbd20331cp-124},
    {0x1.761b41316381ap-75, -0x1.3423c7d91404fp-130},
    {0x1.f2cf01972f578p-80, -0x1.9ada5fcc1ab14p-135},
    {0x1.3f3ccdd165fa9p-84, -0x1.58ddadf344487p-139},
    {0x1.88e85fc6a4e5ap-89, -0x1.71c37ebd16540p-143},
    {0x1.d1ab1c2dccea3p-94, 0x1.054d0c78aea14p-149},
    {0x1.0a18a2635085dp-98, 0x1.b9e2e28e1aa54p-153},
    {0x1.259f98b4358adp-103, 0x1.eaf8c39dd9bc5p-157},
    {0x1.3932c5047d60ep-108, 0x1.832b7b530a627p-162},
    {0x1.434d2e783f5bcp-113, 0x1.0b87b91be9affp-167},
};

struct tddsincos {
    tdd s, c;
};

// Taylor series on |r| <= pi/4; the last term left out is below 2^-120.
tddsincos SinCosReduced(tdd r) {
    tdd w = Mul(r, r);
    tdd ps = InvFact[31], pc = InvFact[30];
    for (int j = 14; j >= 0; --j) {
        ps = Add(InvFact[2 * j + 1], Neg(Mul(w, ps)));
        pc = Add(InvFact[2 * j], Neg(Mul(w, pc)));
    }
    return {Mul(r, ps), pc};
}

tddsincos SinCosDD(tdd x) {
    double k = std::nearbyint(x.hi * TwoOverPi);
    tdd r = x;
    for (double part : HalfPi) r = Add(r, Neg(TwoProd(k, part)));
    tddsincos v = SinCosReduced(r);
    switch ((int64_t(k) % 4 + 4) % 4) {
        case 1:
            return {v.c, Neg(v.s)};
        case 2:
            return {Neg(v.s), Neg(v.c)};
        case 3:
            return {Neg(v.c), v.s};
        default:
            return v;
    }
}

double Radians(int32_t tenths) { return tenths / 1800.0 * std::numbers::pi; }

// Where the game's recorded values are not the correctly rounded ones: the C
// library on the machine they come from misses by one unit in the last place
// for these arguments. Kept, so every recorded match plays on unchanged.
struct tkept {
    int32_t arg;
    uint64_t bits;
};
constexpr tkept KeptSinTenths[] = {
    {1882, 0xbfc241aa36dd4046}, {1922, 0xbfcb0cb0e0ce0c40}, {2970, 0xbfec83201d3d2c6e},
    {3037, 0xbfea9f5e404a547d}, {3510, 0xbfc4060b67a8537e}, {4731, 0x3fed6f2d7e24f29c},
    {5242, 0x3fd16d0a2118b566}, {5338, 0x3fbba5d884bf16d7},
};
constexpr tkept KeptCosTenths[] = {
    {-1627, 0xbfee8d66852bc126}, {-1073, 0xbfd308309fb43cc4}, {-1015, 0xbfc984e37318b212},
    {-763, 0x3fce50b65de6077e},  {-437, 0x3fe7228bfef87324},  {437, 0x3fe7228bfef87324},
    {763, 0x3fce50b65de6077e},   {1015, 0xbfc984e37318b212},  {1073, 0xbfd308309fb43cc4},
    {1627, 0xbfee8d66852bc126},  {2231, 0xbfe75d7d475b7d3c},  {2379, 0xbfe1013798057902},
    {2836, 0x3fce192302d80f00},  {4356, 0x3fcfd511fa1c07ac},  {4659, 0xbfd1888c3f2e3080},
};
constexpr tkept KeptCosRadians[] = {
    {-1155, 0x3fdcae900c8cc38e}, {-448, 0xbfd451385e17c1f8}, {-200, 0x3fdf2e1536cad6e8},
    {200, 0x3fdf2e1536cad6e8},   {448, 0xbfd451385e17c1f8},  {1155, 0x3fdcae900c8cc38e},
};

template <size_t N>
void Keep(const tkept (&kept)[N], int32_t first, double* table) {
    for (const tkept& k : kept) table[k.arg - first] = std::bit_cast<double>(k.bits);
}

constexpr int32_t TenthsCount = TenthsTableEnd - TenthsTableFirst;
constexpr int32_t StaggerLimit = 1800;  // a swing is -1800..1799 tenths, taken as radians

struct ttables {
    std::array<double, TenthsCount> sin, cos;
    std::array<double, 2 * StaggerLimit + 1> cosRadians;
};

const ttables& Tables() {
    static const ttables* tables = [] {
        static ttables t;
        for (int32_t a = TenthsTableFirst; a < TenthsTableEnd; ++a) {
            tddsincos v = SinCosDD({Radians(a), 0});
            t.sin[size_t(a - TenthsTableFirst)] = v.s.hi;
            t.cos[size_t(a - TenthsTableFirst)] = v.c.hi;
        }
        for (int32_t r = -StaggerLimit; r <= StaggerLimit; ++r)
            t.cosRadians[size_t(r + StaggerLimit)] = SinCosDD({double(r), 0}).c.hi;
        Keep(KeptSinTenths, TenthsTableFirst, t.sin.data());
        Keep(KeptCosTenths, TenthsTableFirst, t.cos.data());
        Keep(KeptCosRadians, -StaggerLimit, t.cosRadians.data());
        return &t;
    }();
    return *tables;
}

// atan2 to a few units in the last place, from a series after halving the
// angle twice; it only has to be good enough to tell which tenth of a degree
// a direction rounds to, or to start the exact one off.
double RoughAtan2(double y, double x) {
    constexpr double pi = std::numbers::pi;
    if (x == 0 && y == 0) return std::signbit(x) ? std::copysign(pi, y) : y;
    double ax = std::fabs(x), ay = std::fabs(y);
    bool steep = ay > ax;
    double z = steep ? ax / ay : ay / ax;
    z = z / (1 + std::sqrt(1 + z * z));
    z = z / (1 + std::sqrt(1 + z * z));
    double w = z * z, p = 0;
    for (int j = 12; j >= 0; --j) p = 1.0 / (2 * j + 1) - w * p;
    double t = 4 * z * p;
    if (steep) t = HalfPi[0] - t;
    if (std::signbit(x)) t = pi - t;
    return std::copysign(t, y);
}
}  // namespace

double ExactSin(double x) { return SinCosDD({x, 0}).s.hi; }
double ExactCos(double x) { return SinCosDD({x, 0}).c.hi; }

double ExactAtan2(double y, double x) {
    double rough = RoughAtan2(y, x);
    if (y == 0 || std::isinf(x) || std::isinf(y) || std::isnan(x) || std::isnan(y)) return rough;
    // Newton on x sin t - y cos t = 0, whose slope there is the radius; two
    // rounds take the rough value to far beyond a double.
    tdd t{rough, 0};
    for (int round = 0; round < 2; ++round) {
        tddsincos v = SinCosDD(t);
        tdd f = Add(Mul({x, 0}, v.s), Neg(Mul({y, 0}, v.c)));
        tdd slope = Add(Mul({x, 0}, v.c), Mul({y, 0}, v.s));
        t = Add(t, {-(f.hi / slope.hi), 0});
    }
    return t.hi;
}

tsincos SinCosTenths(int32_t tenths) {
    if (tenths >= TenthsTableFirst && tenths < TenthsTableEnd) {
        const ttables& t = Tables();
        size_t i = size_t(tenths - TenthsTableFirst);
        return {t.sin[i], t.cos[i]};
    }
    tddsincos v = SinCosDD({Radians(tenths), 0});
    return {v.s.hi, v.c.hi};
}

double CosRadians(int32_t radians) {
    if (radians >= -StaggerLimit && radians <= StaggerLimit) return Tables().cosRadians[size_t(radians + StaggerLimit)];
    return ExactCos(double(radians));
}

int32_t Atan2Tenths(double y, double x) {
    double a = RoughAtan2(y, x);
    double v = a * 1800.0 / std::numbers::pi;
    // The rough angle is a few units in the last place off: only where that
    // could tip the rounding does the exact one decide.
    if (std::fabs(v - std::floor(v) - 0.5) < 1e-9) v = ExactAtan2(y, x) * 1800.0 / std::numbers::pi;
    return int32_t(std::nearbyint(v));
}
