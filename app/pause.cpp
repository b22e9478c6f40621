// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/pause.h"

#include <memory>
#include <string>

#include "app/UZobr.h"
#include "app/netgame.h"
#include "app/watch.h"
#include "content/roster.h"
#include "content/screens.h"
#include "content/settings.h"
#include "content/lang.h"

#include "platform/clock.h"
#include "ui/pause.h"
#include "world/session.h"

namespace {
bool paused = false;
uint32_t pausedAt = 0;
std::unique_ptr<TBitmap> held;
// The slots whose phones the match waits for.
OneBased<bool, SlotCount> waitingFor{};

bool WaitingForPhones() {
    for (int s = 1; s <= SlotCount; ++s)
        if (waitingFor[s]) return true;
    return false;
}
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
    // The clock's edge moves on by the time held: the next timer event finds
    // the gap it would have found without the pause, so nothing is caught up
    // and nothing is lost.
    SettleClock(MatchClockEdge().last + uint32_t(TickDiff(TickCount(), pausedAt)));
    paused = false;
    held.reset();
    waitingFor = {};
}

void RestoreHeldPicture(TBitmap* picture) {
    if (paused && held && picture && picture->Width() == held->Width() && picture->Height() == held->Height())
        picture->Canvas().Draw(0, 0, *held);
}

void ForgetPause() {
    waitingFor = {};
    paused = false;
    held.reset();
}

bool IsPauseInput(const tinput& in) {
    if (!IsPress(in)) return false;
    if (in.command == tcommand::Pause) return true;
    if (in.source == tsource::Keyboard && in.command == tcommand::ChangeSide) return true;
    return in.source == tsource::Pad && in.command == tcommand::Confirm;
}

void PhoneDroppedInMatch(int slot) {
    if (slot < 1 || slot > SlotCount || Screen != ScrMatch || Watching()) return;
    if (!EffectiveSettings().pauseOnPhoneDrop || !PlayerDefs[slot].active) return;
    if (!paused) PauseMatch(BackBitmap);
    waitingFor[slot] = true;
}

void PhoneBackInMatch(int slot) {
    if (slot < 1 || slot > SlotCount || !waitingFor[slot]) return;
    waitingFor[slot] = false;
    if (paused && !WaitingForPhones()) ResumeMatch();
}

void DrawPausedPicture(TBitmap& picture, TCanvas& canvas) {
    if (held) picture.Canvas().Draw(0, 0, *held);
    DimPicture(picture);
    std::string waiting;
    for (int s = 1; s <= SlotCount; ++s)
        if (waitingFor[s]) waiting += (waiting.empty() ? "" : ", ") + std::to_string(s);
    std::string note = waiting.empty() ? std::string() : Fill(Tr("Waiting for the phone of player {slots}"), {{"slots", waiting}});
    // Over the network the host ends a held match; a guest may only leave.
    if (note.empty() && NetMatchLive())
        note = NetHosting() ? Tr("Held on every PC.") : Tr("The host ends it; ESC leaves the network game.");
    DrawPauseOverlay(canvas, note);
}
