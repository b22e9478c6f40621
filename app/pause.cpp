// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/pause.h"

#include <memory>

#include "platform/clock.h"
#include "ui/pause.h"
#include "world/replay.h"

namespace {
bool paused = false;
uint32_t pausedAt = 0;
std::unique_ptr<TBitmap> held;
}  // namespace

bool MatchPaused() { return paused; }

void PauseMatch(const TBitmap* shown) {
    if (paused) return;
    paused = true;
    pausedAt = TickCount();
    held.reset();
    if (shown) {
        held = std::make_unique<TBitmap>(shown->Width(), shown->Height(), pf16bit);
        held->Canvas().Draw(0, 0, *shown);
    }
}

void ResumeMatch() {
    if (!paused) return;
    MatchClockHeld += uint32_t(TickDiff(TickCount(), pausedAt));
    paused = false;
    held.reset();
}

void ForgetPause() {
    paused = false;
    held.reset();
    MatchClockHeld = 0;
}

bool IsPauseInput(const tinput& in) {
    if (!IsPress(in)) return false;
    if (in.command == tcommand::Pause) return true;
    if (in.source == tsource::Keyboard && in.command == tcommand::ChangeSide) return true;
    return in.source == tsource::Pad && in.command == tcommand::Confirm;
}

void DrawPausedPicture(TBitmap& picture, TCanvas& canvas) {
    if (held) picture.Canvas().Draw(0, 0, *held);
    DimPicture(picture);
    DrawPauseOverlay(canvas);
}
