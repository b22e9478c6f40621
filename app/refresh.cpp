// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/refresh.h"

#include <algorithm>

#include "app/UZobr.h"
#include "app/pause.h"
#include "app/watch.h"
#include "content/screens.h"
#include "gfx/between.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "ui/rooms.h"
#include "ui/status.h"

bool DrawnEveryRefresh() { return FrameRate() > 0; }

void GameRefresh() {
    if (!BackCanvas) return;
    const uint32_t now = TickCount();
    if (Screen == ScrMatch) {
        // A held match keeps the picture it was held on; the timer draws it.
        if (MatchPaused()) return;
        DrawSceneBetween(Watching() ? WatchStepFraction(now) : StepFraction(now));
        DrawStatus();
        if (Watching()) DrawReplayMark(*BackCanvas);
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
