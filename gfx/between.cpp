// SPDX-License-Identifier: GPL-3.0-or-later
#include "gfx/between.h"

#include <algorithm>

#include "gfx/figures.h"
#include "platform/clock.h"
#include "world/collide.h"
#include "world/geom.h"
#include "world/bullets.h"
#include "world/chars.h"
#include "world/session.h"

namespace {
// The copies a frame between steps is drawn from.
OneBased<tchar, MaxChars> betweenChars;
OneBased<tbullet, MaxBullets> betweenBullets;
OneBased<int32_t, MaxChars> betweenShownAngles;

// From one angle to another along the swing, in tenths of a degree: positive
// clockwise, as the swing grows the angle.
int32_t SwingTo(int32_t from, int32_t to, bool clockwise) {
    return clockwise ? ((to - from) % 3600 + 3600) % 3600 : -(((from - to) % 3600 + 3600) % 3600);
}
}  // namespace

double StepFraction(uint32_t now) {
    const tstepclock& edge = MatchClockEdge();
    if (!edge.started || MatchOver) return 0;
    const double f = double(TickDiff(now, edge.last)) / StepIntervalMs;
    return std::clamp(f, 0.0, 1.0);
}

tchar FigureBetween(const tchar& ch, double f, int32_t* shownAngle) {
    if (shownAngle) *shownAngle = ch.active ? ShownStandAngle(ch.legAngle) : -1;
    if (!ch.active || f <= 0) return ch;
    tchar next = ch;
    TurnStep(next);
    bool hitH = false, hitV = false;
    int32_t other = 0;
    // The step puts a figure whose legs meet something back where he stood.
    if (LegsCollide(next, hitH, hitV, other)) return ch;
    // A swing that reaches the heading ends there; the step then changes
    // feet, which the step's own picture shows.
    const int32_t to = next.pivotLeg != ch.pivotLeg ? ch.heading : next.legAngle;
    const double g = std::min(f, 1.0);
    const int32_t swing = SwingTo(ch.legAngle, to, ch.clockwise);
    tchar out = ch;
    out.legAngle = ((ch.legAngle + Nearest(swing * g)) % 3600 + 3600) % 3600;
    ComputePose(out);
    // The pictures of two steps show their poses to five degrees; the ones
    // between go evenly from the one to the other, so that the figure turns
    // by the same amount at every refresh of the step.
    if (shownAngle) {
        const int32_t from = ShownStandAngle(ch.legAngle);
        const int32_t shownSwing = SwingTo(from, ShownStandAngle(to), ch.clockwise);
        *shownAngle = ((from + Nearest(shownSwing * g)) % 3600 + 3600) % 3600;
    }
    return out;
}

tbullet BulletBetween(const tbullet& b, double f) {
    if (!b.active || b.spent || f <= 0) return b;
    tbullet next = b;
    StepBullet(next, true);
    // One leaving the world is drawn where it is until the step drops it.
    if (!next.active) return b;
    tbullet out = b;
    const double g = std::min(f, 1.0);
    out.x = b.x + Nearest((next.x - b.x) * g);
    out.y = b.y + Nearest((next.y - b.y) * g);
    return out;
}

void DrawSceneBetween(double f) {
    if (f <= 0) {
        DrawScene();
        return;
    }
    tsceneview view = WorldSceneView();
    const int32_t nc = std::min<int32_t>(charCount, MaxChars);
    for (int32_t i = 1; i <= nc; ++i) betweenChars[i] = FigureBetween(chars[i], f, &betweenShownAngles[i]);
    const int32_t nb = std::min<int32_t>(bulletCount, MaxBullets);
    for (int32_t i = 1; i <= nb; ++i) betweenBullets[i] = BulletBetween(bullets[i], f);
    view.chars = &betweenChars;
    view.charCount = nc;
    view.bullets = &betweenBullets;
    view.bulletCount = nb;
    view.thingAgeFraction = std::min(f, 1.0);
    view.shownAngles = &betweenShownAngles;
    DrawSceneOf(view);
}
