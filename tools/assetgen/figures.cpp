// SPDX-License-Identifier: GPL-3.0-or-later
// The figures: a policeman and a crook built from a handful of rounded
// solids, posed exactly as the world poses a character and seen through the
// game's own view. One ray per pixel picks the nearest solid; its material
// and light give a palette index. Shadows cast the same solids along the
// light onto the floor.
// This file runs at every build, the sanitizer build included; keep it quick there too.
#pragma GCC optimize("O2")

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "gfx/projection.h"
#include "tools/assetgen/art.h"
#include "tools/assetgen/gmx.h"
#include "tools/assetgen/proj.h"
#include "world/chars.h"

namespace {

struct V3 {
    double x = 0, y = 0, z = 0;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
V3 Norm(V3 a) {
    double l = std::sqrt(Dot(a, a));
    return l > 1e-12 ? a * (1 / l) : V3{0, 0, 1};
}
V3 P3(const tpoint3& p) { return {double(p.x), double(p.y), double(p.z)}; }
// A floor direction of the game's angles (tenths of a degree; 0 is -y).
V3 Dir(double tenths) {
    double a = tenths * std::numbers::pi / 1800;
    return {std::sin(a), -std::cos(a), 0};
}

// Palette layout shared by the standing and the fallen sets.
enum Material { mUniform, mTrousers, mSkin, mBlack, mDark, mLeather, mGold, mMetal, mWhite, mStripes, mRed };
constexpr uint8_t kOutline = 90;
struct Ramp {
    int first, count;
    Rgb dark, bright;
};
const Ramp kRamps[] = {
    {1, 24, 0x101830, 0x90B0F0},   // uniform: the owner's colour, tinted by the game
    {1, 24, 0x101830, 0x90B0F0},   // trousers: the darker half of the same ramp
    {25, 6, 0x6A3A24, 0xFFD0A8},   // skin
    {31, 6, 0x0C0C12, 0x50505E},   // boots, mask, cap peak
    {37, 6, 0x1A1C26, 0x686C80},   // crook's trousers and beanie
    {43, 6, 0x2A160A, 0x8A5A30},   // belt
    {49, 6, 0x6A4A08, 0xFFF090},   // badge, buckle, stars
    {55, 6, 0x1A1A20, 0x9098A8},   // pistol
    {61, 6, 0x7A7A86, 0xFFFFFF},   // stripes, eyes
    {1, 24, 0, 0},                 // stripes: picked per point, see Shade()
    {67, 6, 0x5A0A0A, 0xFF6050},   // nose tip of a merry man
};

std::vector<Rgb> FigurePalette() {
    std::vector<Rgb> pal(256, 0x000000);
    for (const Ramp& r : kRamps)
        if (r.count == 6 || r.first == 1)
            for (int i = 0; i < r.count; i++)
                if (r.dark || r.bright) pal[size_t(r.first + i)] = Mix(r.dark, r.bright, double(i) / (r.count - 1));
    pal[kOutline] = 0x140C0C;
    return pal;
}

struct Solid {
    enum { kEllipsoid, kCapsule, kBox } kind;
    Material mat;
    V3 c, u, v, w;         // centre and axes (ellipsoid, box)
    double ru, rv, rw;     // radii or half sizes
    V3 a, b;               // capsule ends
    double r;              // capsule radius
};

Solid Ellipsoid(Material m, V3 c, V3 u, V3 v, V3 w, double ru, double rv, double rw) {
    Solid s{};
    s.kind = Solid::kEllipsoid, s.mat = m, s.c = c, s.u = u, s.v = v, s.w = w, s.ru = ru, s.rv = rv, s.rw = rw;
    return s;
}
Solid Sphere(Material m, V3 c, double r) { return Ellipsoid(m, c, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, r, r, r); }
Solid Capsule(Material m, V3 a, V3 b, double r) {
    Solid s{};
    s.kind = Solid::kCapsule, s.mat = m, s.a = a, s.b = b, s.r = r;
    return s;
}
Solid Box(Material m, V3 c, V3 u, V3 v, V3 w, double hu, double hv, double hw) {
    Solid s = Ellipsoid(m, c, u, v, w, hu, hv, hw);
    s.kind = Solid::kBox;
    return s;
}

// The nearest point of a solid along the ray o + t·d, as the largest t
// (the eye looks down from above). False on a miss.
bool Hit(const Solid& s, V3 o, V3 d, double& t, V3& n) {
    t = 0;
    auto sphere = [&](V3 c, double r, double& tt, V3& nn) {
        V3 oc = o - c;
        double A = Dot(d, d), B = 2 * Dot(oc, d), C = Dot(oc, oc) - r * r, D = B * B - 4 * A * C;
        if (D < 0) return false;
        tt = (-B + std::sqrt(D)) / (2 * A);
        nn = Norm(o + d * tt - c);
        return true;
    };
    if (s.kind == Solid::kEllipsoid) {
        V3 oc = o - s.c;
        V3 lo{Dot(oc, s.u) / s.ru, Dot(oc, s.v) / s.rv, Dot(oc, s.w) / s.rw};
        V3 ld{Dot(d, s.u) / s.ru, Dot(d, s.v) / s.rv, Dot(d, s.w) / s.rw};
        double A = Dot(ld, ld), B = 2 * Dot(lo, ld), C = Dot(lo, lo) - 1, D = B * B - 4 * A * C;
        if (D < 0) return false;
        t = (-B + std::sqrt(D)) / (2 * A);
        V3 q = lo + ld * t;
        n = Norm(s.u * (q.x / s.ru) + s.v * (q.y / s.rv) + s.w * (q.z / s.rw));
        return true;
    }
    if (s.kind == Solid::kBox) {
        V3 oc = o - s.c;
        double lo[3] = {Dot(oc, s.u), Dot(oc, s.v), Dot(oc, s.w)};
        double ld[3] = {Dot(d, s.u), Dot(d, s.v), Dot(d, s.w)};
        double h[3] = {s.ru, s.rv, s.rw};
        double tmin = -1e18, tmax = 1e18;
        int axis = 0;
        double sign = 1;
        for (int i = 0; i < 3; i++) {
            if (std::fabs(ld[i]) < 1e-12) {
                if (std::fabs(lo[i]) > h[i]) return false;
                continue;
            }
            double t1 = (-h[i] - lo[i]) / ld[i], t2 = (h[i] - lo[i]) / ld[i];
            double a = std::min(t1, t2), b = std::max(t1, t2);
            tmin = std::max(tmin, a);
            if (b < tmax) tmax = b, axis = i, sign = (t2 > t1) ? 1 : -1;
        }
        if (tmin > tmax) return false;
        t = tmax;
        V3 ax = axis == 0 ? s.u : axis == 1 ? s.v : s.w;
        n = ax * sign;
        return true;
    }
    bool any = false;
    double tt = 0;
    V3 nn;
    if (sphere(s.a, s.r, tt, nn)) any = true, t = tt, n = nn;
    if (sphere(s.b, s.r, tt, nn) && (!any || tt > t)) any = true, t = tt, n = nn;
    V3 ba = s.b - s.a;
    double L2 = Dot(ba, ba);
    if (L2 > 1e-9) {
        V3 oc = o - s.a;
        V3 dd = d - ba * (Dot(d, ba) / L2), oo = oc - ba * (Dot(oc, ba) / L2);
        double A = Dot(dd, dd), B = 2 * Dot(oo, dd), C = Dot(oo, oo) - s.r * s.r, D = B * B - 4 * A * C;
        if (A > 1e-12 && D >= 0) {
            tt = (-B + std::sqrt(D)) / (2 * A);
            V3 p = o + d * tt;
            double k = Dot(p - s.a, ba) / L2;
            if (k >= 0 && k <= 1 && (!any || tt > t)) any = true, t = tt, n = Norm(p - (s.a + ba * k));
        }
    }
    return any;
}

// A bounding sphere, to skip solids far from a pixel.
void Bounds(const Solid& s, V3& c, double& r) {
    if (s.kind == Solid::kCapsule) {
        c = (s.a + s.b) * 0.5;
        r = std::sqrt(Dot(s.b - s.a, s.b - s.a)) / 2 + s.r;
    } else {
        c = s.c;
        r = std::max({s.ru, s.rv, s.rw}) * (s.kind == Solid::kBox ? 1.75 : 1.0);
    }
}

// The light falls the way the game casts shadows: along (1/6, -1/3, -1).
const V3 kToLight = Norm({-1.0 / 6, 1.0 / 3, 1});

// The crook's shirt: broad stripes of his colour, narrow white ones.
struct Stripes {
    V3 origin, axis;
};

uint8_t ShadeIndex(Material m, V3 p, V3 n, const Stripes& st) {
    double lit = std::max(0.0, Dot(n, kToLight));
    double b = 0.25 + 0.75 * lit;
    if (m == mStripes) {
        double k = Dot(p - st.origin, st.axis) / 90;
        m = (k - std::floor(k)) < 0.36 ? mWhite : mUniform;
    }
    const Ramp& r = kRamps[m];
    if (m == mUniform) return uint8_t(1 + std::clamp(int(std::lround(3 + b * 20)), 0, 23));
    if (m == mTrousers) return uint8_t(1 + std::clamp(int(std::lround(1 + b * 12)), 0, 23));
    return uint8_t(r.first + std::clamp(int(b * r.count), 0, r.count - 1));
}

struct Model {
    std::vector<Solid> solids;
    Stripes stripes{{0, 0, 0}, {0, 0, 1}};
};

// Casts the model into a frame. The anchor is world point anchor (on the
// floor); shadow frames cast along the light instead of the eye.
SpriteFrame Render(const Model& m, V3 anchor, bool shadow) {
    // Screen position of a world point relative to the anchor's, unrounded.
    auto screen = [&](V3 p) {
        proj::Pt q = shadow ? proj::ShadowExact(p.x, p.y, p.z) : proj::Exact(p.x, p.y, p.z);
        proj::Pt a = proj::Exact(anchor.x, anchor.y, 0);
        return proj::Pt{q.x - a.x, q.y - a.y};
    };
    struct Cull {
        double x1, y1, x2, y2;
    };
    std::vector<Cull> cull;
    double X1 = 1e9, Y1 = 1e9, X2 = -1e9, Y2 = -1e9;
    for (const Solid& s : m.solids) {
        V3 c;
        double r;
        Bounds(s, c, r);
        Cull k{1e9, 1e9, -1e9, -1e9};
        for (int i = 0; i < 8; i++) {
            proj::Pt q = screen(c + V3{(i & 1) ? r : -r, (i & 2) ? r : -r, (i & 4) ? r : -r});
            k.x1 = std::min(k.x1, q.x), k.y1 = std::min(k.y1, q.y), k.x2 = std::max(k.x2, q.x), k.y2 = std::max(k.y2, q.y);
        }
        cull.push_back(k);
        X1 = std::min(X1, k.x1), Y1 = std::min(Y1, k.y1), X2 = std::max(X2, k.x2), Y2 = std::max(Y2, k.y2);
    }
    // The ray through a pixel: the eye looks along -view; shadows fall along -light.
    V3 dir;
    if (shadow) {
        dir = {-1.0 / 6, 1.0 / 3, 1};
    } else {
        double det = kXx * kYy - kXy * kYx;
        dir = {(kXy * kYz) / det, (-kXx * kYz) / det, 1};
    }
    int x0 = int(std::floor(X1)) - 1, y0 = int(std::floor(Y1)) - 1;
    int w = int(std::ceil(X2)) + 2 - x0, h = int(std::ceil(Y2)) + 2 - y0;
    std::vector<uint8_t> px(size_t(w) * h, 0);
    proj::Pt a0 = proj::Exact(anchor.x, anchor.y, 0);
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++) {
            double sx = x0 + i, sy = y0 + j;
            double fx, fy;
            proj::FloorAt(a0.x - ViewOriginX + sx, a0.y - ViewOriginY + sy, fx, fy);
            V3 o{fx, fy, 0};
            double best = -1e18;
            uint8_t idx = 0;
            for (size_t k = 0; k < m.solids.size(); k++) {
                const Cull& c = cull[k];
                if (sx < c.x1 - 1 || sx > c.x2 + 1 || sy < c.y1 - 1 || sy > c.y2 + 1) continue;
                double t;
                V3 n;
                if (!Hit(m.solids[k], o, dir, t, n) || t <= best || t < -5) continue;
                best = t;
                idx = shadow ? 1 : ShadeIndex(m.solids[k].mat, o + dir * t, n, m.stripes);
            }
            px[size_t(j) * w + i] = idx;
        }
    if (!shadow) {
        // A dark rim around the figure keeps him readable on any floor.
        std::vector<uint8_t> out = px;
        for (int j = 0; j < h; j++)
            for (int i = 0; i < w; i++) {
                if (px[size_t(j) * w + i]) continue;
                bool edge = (i > 0 && px[size_t(j) * w + i - 1]) || (i + 1 < w && px[size_t(j) * w + i + 1]) ||
                            (j > 0 && px[size_t(j - 1) * w + i]) || (j + 1 < h && px[size_t(j + 1) * w + i]);
                if (edge) out[size_t(j) * w + i] = kOutline;
            }
        px = out;
    }
    // Trim to what was drawn.
    int l = w, r = -1, t = h, b = -1;
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++)
            if (px[size_t(j) * w + i]) l = std::min(l, i), r = std::max(r, i), t = std::min(t, j), b = std::max(b, j);
    SpriteFrame f;
    if (r < 0) return f;
    f.w = r - l + 1, f.h = b - t + 1;
    f.offsetX = x0 + l, f.offsetY = y0 + t;
    f.px.resize(size_t(f.w) * f.h);
    for (int j = 0; j < f.h; j++)
        for (int i = 0; i < f.w; i++) f.px[size_t(j) * f.w + i] = px[size_t(j + t) * w + i + l];
    return f;
}

// --- The two men -----------------------------------------------------------

void AddHead(Model& m, bool cop, V3 head, V3 fwd, V3 side, V3 up) {
    m.solids.push_back(Ellipsoid(mSkin, head, fwd, side, up, 92, 88, 96));
    m.solids.push_back(Sphere(mRed, head + fwd * 88 + up * -14, 24));  // nose
    if (cop) {
        m.solids.push_back(Ellipsoid(mUniform, head + fwd * -14 + up * 96, fwd, side, up, 108, 100, 34));  // crown
        m.solids.push_back(Ellipsoid(mBlack, head + fwd * -6 + up * 66, fwd, side, up, 98, 96, 30));        // band
        m.solids.push_back(Ellipsoid(mBlack, head + fwd * 96 + up * 56, fwd, side, up, 66, 88, 12));        // peak
        m.solids.push_back(Sphere(mGold, head + fwd * 92 + up * 90, 26));                                    // badge
        for (double s : {-34.0, 34.0}) m.solids.push_back(Sphere(mBlack, head + fwd * 82 + side * s + up * 14, 13));
    } else {
        m.solids.push_back(Ellipsoid(mDark, head + up * 34, fwd, side, up, 100, 100, 86));   // beanie
        m.solids.push_back(Ellipsoid(mDark, head + up * 30, fwd, side, up, 104, 104, 24));   // its rolled brim
        m.solids.push_back(Sphere(mWhite, head + up * 118, 30));                             // bobble
        m.solids.push_back(Ellipsoid(mBlack, head + up * 6, fwd, side, up, 100, 100, 26));   // eye mask
        for (double s : {-34.0, 34.0}) m.solids.push_back(Sphere(mWhite, head + fwd * 94 + side * s + up * 8, 15));
    }
}

// Standing, as ComputePose puts him: feet, pelvis, neck, head and hand.
Model Standing(bool cop, const tchar& ch) {
    Model m;
    V3 pivot{double(ch.pivotX), double(ch.pivotY), 0}, swing{double(ch.swingX), double(ch.swingY), 0};
    V3 pelvis = P3(ch.pelvis), neck = P3(ch.neck), head = P3(ch.head), hand = P3(ch.hand);
    V3 fwd = Dir(ch.aim), up{0, 0, 1};
    V3 right = Cross(fwd, up) * -1;  // his right hand side
    V3 legs = Norm(swing - pivot);
    Material shirt = cop ? mUniform : mStripes, pants = cop ? mTrousers : mDark;
    // Legs from the hips to the feet, boots on the floor.
    for (double k : {-1.0, 1.0}) {
        V3 foot = k < 0 ? pivot : swing;
        V3 hip = pelvis + legs * (70 * k) + up * -10;
        m.solids.push_back(Capsule(pants, hip, foot + up * 90, 50));
        m.solids.push_back(Ellipsoid(mBlack, foot + fwd * 30 + up * 42, fwd, right, up, 96, 52, 46));
    }
    m.solids.push_back(Ellipsoid(pants, pelvis + up * 20, fwd, legs, up, 92, 128, 90));
    // Body, leaning back from the swing as the pose has it.
    V3 spine = Norm(neck - pelvis);
    V3 sideAxis = Norm(Cross(spine, fwd)), fwdAxis = Norm(Cross(sideAxis, spine));
    m.stripes = {pelvis, spine};
    m.solids.push_back(Ellipsoid(shirt, pelvis + (neck - pelvis) * 0.55, fwdAxis, sideAxis, spine, 108, 150, 200));
    m.solids.push_back(Ellipsoid(cop ? mLeather : mDark, pelvis + spine * 70, fwdAxis, sideAxis, spine, 100, 140, 24));
    if (cop) m.solids.push_back(Box(mGold, pelvis + spine * 70 + fwdAxis * 98, fwdAxis, sideAxis, spine, 10, 26, 20));
    // The pistol arm, stretched out square to the legs, and the other one hanging.
    V3 shoulderR = neck + right * 112 + up * -40, shoulderL = neck + right * -112 + up * -40;
    const Material sleeve = mUniform;  // striped sleeves flicker at this size
    m.solids.push_back(Capsule(sleeve, shoulderR, hand, 40));
    m.solids.push_back(Sphere(mSkin, hand, 40));
    m.solids.push_back(Box(mMetal, hand + fwd * 70 + up * 22, fwd, right, up, 72, 16, 16));
    m.solids.push_back(Box(mMetal, hand + fwd * 10 + up * -24, fwd, right, up, 16, 14, 34));
    V3 handL = pelvis + right * -190 + fwd * 30 + up * 40;
    m.solids.push_back(Capsule(sleeve, shoulderL, handL, 40));
    m.solids.push_back(Sphere(mSkin, handL, 38));
    AddHead(m, cop, head, fwd, right, up);
    return m;
}

// Knocked flat on his back, head away from where he aimed, pelvis at the
// anchor; stars circle over him.
Model Fallen(bool cop, double direction) {
    Model m;
    V3 hd = Dir(direction + 900), side = Dir(direction), up{0, 0, 1};
    V3 pelvis{0, 0, 80};
    Material shirt = cop ? mUniform : mStripes, pants = cop ? mTrousers : mDark;
    m.stripes = {pelvis, hd};
    for (double s : {-1.0, 1.0}) {
        V3 foot = pelvis + hd * -470 + side * (150 * s) + up * -20;
        m.solids.push_back(Capsule(pants, pelvis + side * (70 * s), foot, 56));
        m.solids.push_back(Ellipsoid(mBlack, foot + hd * -40 + up * 40, up, side, hd, 90, 50, 50));
    }
    m.solids.push_back(Ellipsoid(pants, pelvis, hd, side, up, 100, 128, 80));
    m.solids.push_back(Ellipsoid(shirt, pelvis + hd * 190 + up * 10, hd, side, up, 190, 138, 92));
    m.solids.push_back(Ellipsoid(cop ? mLeather : mDark, pelvis + hd * 60, hd, side, up, 26, 140, 96));
    for (double s : {-1.0, 1.0}) {
        V3 shoulder = pelvis + hd * 330 + side * (115 * s) + up * 10;
        V3 hand = pelvis + hd * 480 + side * (330 * s) + up * -20;
        m.solids.push_back(Capsule(shirt, shoulder, hand, 40));
        m.solids.push_back(Sphere(mSkin, hand, 40));
        if (s > 0) m.solids.push_back(Box(mMetal, hand + side * 110, side, hd, up, 70, 16, 16));
    }
    V3 head = pelvis + hd * 470 + up * 20;
    // Face up: his nose points at the ceiling.
    AddHead(m, cop, head, up, side, hd);
    if (cop) m.solids.push_back(Ellipsoid(mUniform, head + hd * 60 + side * -190 + up * -30, up, side, hd, 40, 120, 115));
    for (int k = 0; k < 3; k++) {
        double a = direction * std::numbers::pi / 1800 + k * 2.1;
        V3 at = head + V3{std::cos(a) * 170, std::sin(a) * 170, 280 + 40.0 * k};
        m.solids.push_back(Ellipsoid(mGold, at, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 38, 38, 22));
    }
    return m;
}

void WriteSets(const std::string& dir, const std::string& name, bool cop) {
    std::vector<SpriteFrame> stand, standShadow, fall, fallShadow;
    for (int f = 1; f <= 144; f++) {
        tchar ch;
        ch.pivotLeg = f <= 72 ? 1 : 0;
        ch.legAngle = ((f - 1) % 72) * 50 + 25;  // the middle of the frame's step
        ComputePose(ch);
        Model m = Standing(cop, ch);
        stand.push_back(Render(m, {0, 0, 0}, false));
        standShadow.push_back(Render(m, {0, 0, 0}, true));
    }
    for (int f = 0; f < 18; f++) {
        Model m = Fallen(cop, f * 200 + 100);
        fall.push_back(Render(m, {0, 0, 0}, false));
        fallShadow.push_back(Render(m, {0, 0, 0}, true));
    }
    // The poses between those, one degree apart, for the pictures the game
    // draws between two steps of the world. Every fifth is a frame above.
    std::vector<SpriteFrame> between, betweenShadow;
    for (int f = 1; f <= 720; f++) {
        const int leg = f <= 360 ? 1 : 0, degree = (f - 1) % 360;
        if (degree % 5 == 2) {
            const size_t same = size_t(degree / 5 + (leg == 1 ? 0 : 72));
            between.push_back(stand[same]);
            betweenShadow.push_back(standShadow[same]);
            continue;
        }
        tchar ch;
        ch.pivotLeg = leg;
        ch.legAngle = degree * 10 + 5;
        ComputePose(ch);
        Model m = Standing(cop, ch);
        between.push_back(Render(m, {0, 0, 0}, false));
        betweenShadow.push_back(Render(m, {0, 0, 0}, true));
    }
    std::string pal = EncodePalette(FigurePalette());
    WriteBytes(dir + "Gmx/" + name + "mezi.gmx", EncodeSet(between, name + "mezi"));
    WriteBytes(dir + "Gmx/" + name + "mezi-s.gmx", EncodeSet(betweenShadow, name + "mezi-s"));
    WriteBytes(dir + "Gmx/" + name + ".gmx", EncodeSet(stand, name));
    WriteBytes(dir + "Gmx/" + name + "-s.gmx", EncodeSet(standShadow, name + "-s"));
    WriteBytes(dir + "Gmx/" + name + ".p16", pal);
    WriteBytes(dir + "Gmx/" + name + "pad.gmx", EncodeSet(fall, name + "pad"));
    WriteBytes(dir + "Gmx/" + name + "pad-s.gmx", EncodeSet(fallShadow, name + "pad-s"));
    WriteBytes(dir + "Gmx/" + name + "pad.p16", pal);
}

}  // namespace

void GenerateFigures(const std::string& dir) {
    WriteSets(dir, "polda", true);
    WriteSets(dir, "lump", false);
}
