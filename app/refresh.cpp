// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/refresh.h"

#include <algorithm>
#include <cmath>

#include "app/UZobr.h"
#include "app/netgame.h"
#include "app/pause.h"
#include "app/watch.h"
#include "content/screens.h"
#include "gfx/between.h"
#include "platform/clock.h"
#include "platform/trace.h"
#include "platform/window.h"
#include "ui/rooms.h"
#include "ui/status.h"
#include "world/chars.h"
#include "world/match.h"

bool DrawnEveryRefresh() { return FrameRate() > 0; }

namespace {
// For bench/motion: how far slot 1's figure has swung his foot in the
// picture about to be shown (the angle from the standing foot, in tenths of
// a degree: the foot's place in the world), on which foot he stands, at what
// step and what fraction of it.
void TraceDrawnFigure(double f) {
    if (!Tracing()) return;
    for (int32_t j = 1; j <= charCount; ++j) {
        if (chars[j].player != 1) continue;
        const tmatch& next = ForeseenStep();
        const tchar drawn = FigureBetween(chars[j], j <= next.charCount ? next.chars[j] : chars[j], f);
        Trace("drawn", MatchTicks, std::lround(f * 1000), drawn.legAngle, drawn.pivotLeg);
        return;
    }
}
}  // namespace

void GameRefresh() {
    if (!BackCanvas) return;
    const uint32_t now = TickCount();
    if (Screen == ScrMatch) {
        // A held match keeps the picture it was held on; the timer draws it.
        if (MatchPaused()) return;
        const bool network = NetMatchLive();
        // Over the network the banner of a decision stands on its own.
        if (network && NetPictureHeld()) return;
        // A friend's press that came since the timer event shows now.
        if (network) NetBeforePicture();
        const double f = Watching() ? WatchStepFraction(now) : network ? NetStepFraction(now) : StepFraction(now);
        DrawSceneBetween(f);
        DrawStatus();
        if (Watching()) DrawReplayMark(*BackCanvas);
        if (network) DrawNetNote(*BackCanvas);
        TraceDrawnFigure(f);
    } else if (Screen == ScrRoomChoice && CarouselPhase != 0) {
        // A carousel standing still is drawn by the timer, as before.
        const double f = double(TickDiff(now, LastTimerEventAt())) / kTimerIntervalMs;
        DrawRoomChoiceAt(*BackCanvas, CarouselPhaseBetween(f));
    } else if (Screen == ScrFadeOut || Screen == ScrFadeIn) {
        // The timer ends the fade; until then its factor is simply the time left.
        const double z = std::clamp(double(TickDiff(FadeDeadline, now)) / FadeMs, 0.0, 1.0);
        FlowCalls.drawMainMenu(*BackCanvas, Screen == ScrFadeOut ? z : 1 - z);
    } else {
        return;
    }
    FlowCalls.present();
}
