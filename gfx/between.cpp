// SPDX-License-Identifier: GPL-3.0-or-later
#include "gfx/between.h"

#include <algorithm>

#include "gfx/figures.h"
#include "platform/clock.h"
#include "world/chars.h"
#include "world/geom.h"
#include "world/session.h"

namespace {
// The next step, and the match it was foreseen from (by its checksum).
tmatch foreseen;
uint64_t foreseenFrom = 0;
bool haveForeseen = false;
tmatch scratch;

// The copies a frame between steps is drawn from.
OneBased<tchar, MaxChars> betweenChars;
OneBased<tbullet, MaxBullets> betweenBullets;
OneBased<int32_t, MaxChars> betweenShownAngles;

// From one angle to another the short way round, in tenths of a degree:
// positive clockwise, as the swing grows the angle. A step swings a foot
// far less than half a turn.
int32_t SwingTo(int32_t from, int32_t to) { return ((to - from) % 3600 + 5400) % 3600 - 1800; }

int32_t TurnBy(int32_t angle, int32_t by) { return ((angle + by) % 3600 + 3600) % 3600; }
}  // namespace

double StepFraction(uint32_t now) {
    const tstepclock& edge = MatchClockEdge();
    if (!edge.started || MatchOver || Match.ended) return 0;
    const double f = double(TickDiff(now, edge.last)) / StepIntervalMs;
    return std::clamp(f, 0.0, 1.0);
}

void ForeseeNextStep(std::span<const uint8_t> presses, int32_t steps) {
    foreseenFrom = MatchChecksum();
    MatchSaveTo(scratch);
    tticcmd next;
    next.presses = presses;
    next.steps = steps;
    RunTicAgain(next);
    MatchSaveTo(foreseen);
    MatchLoadFrom(scratch);
    haveForeseen = true;
}

const tmatch& ForeseenStep() { return foreseen; }

tchar FigureBetween(const tchar& ch, const tchar& next, double f, int32_t* shownAngle) {
    if (shownAngle) *shownAngle = ch.active ? ShownStandAngle(ch.legAngle) : -1;
    // One who falls in the next step stands where he is until it comes.
    if (!ch.active || !next.active || f <= 0) return ch;
    // A step that changes feet ends its swing where the standing foot's
    // angle now points back from.
    const int32_t to = next.pivotLeg != ch.pivotLeg ? TurnBy(next.legAngle, 1800) : next.legAngle;
    const double g = std::min(f, 1.0);
    tchar out = ch;
    out.legAngle = TurnBy(ch.legAngle, Nearest(SwingTo(ch.legAngle, to) * g));
    ComputePose(out);
    // The pictures of two steps show their poses to five degrees; the ones
    // between go evenly from the one to the other, so that the figure turns
    // by the same amount at every refresh of the step.
    if (shownAngle) {
        const int32_t from = ShownStandAngle(ch.legAngle);
        *shownAngle = TurnBy(from, Nearest(SwingTo(from, ShownStandAngle(to)) * g));
    }
    return out;
}

tbullet BulletBetween(const tbullet& b, const tbullet& next, double f) {
    // One leaving the world is drawn where it is until the step drops it.
    if (!b.active || b.spent || !next.active || f <= 0) return b;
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
    if (!haveForeseen || MatchChecksum() != foreseenFrom) ForeseeNextStep();
    // The next step is in another room (a tour's pub): nothing to go towards.
    if (foreseen.roomNo != RoomNo || foreseen.roomStartTicks != RoomStartTicks) {
        DrawScene();
        return;
    }
    tsceneview view = WorldSceneView();
    const int32_t nc = std::min<int32_t>(charCount, MaxChars);
    for (int32_t i = 1; i <= nc; ++i)
        betweenChars[i] =
            FigureBetween(chars[i], i <= foreseen.charCount ? foreseen.chars[i] : chars[i], f, &betweenShownAngles[i]);
    const int32_t nb = std::min<int32_t>(bulletCount, MaxBullets);
    const tbullet gone;
    for (int32_t i = 1; i <= nb; ++i)
        betweenBullets[i] = BulletBetween(bullets[i], i <= foreseen.bulletCount ? foreseen.bullets[i] : gone, f);
    view.chars = &betweenChars;
    view.charCount = nc;
    view.bullets = &betweenBullets;
    view.bulletCount = nb;
    view.thingAgeFraction = std::min(f, 1.0);
    view.shownAngles = &betweenShownAngles;
    DrawSceneOf(view);
}
