// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/phones.h"

#include <cstdio>
#include <vector>

#include "app/UZobr.h"
#include "app/pause.h"
#include "content/modes.h"
#include "content/roster.h"
#include "content/screens.h"
#include "phones/seated.h"
#include "phones/server.h"
#include "ui/padname.h"
#include "ui/setup.h"
#include "world/chars.h"
#include "world/match.h"

namespace {
PhoneScreen ScreenNow() {
    switch (Screen) {
    case ScrMatch: return PhoneScreen::Match;
    case ScrResults: return PhoneScreen::Results;
    case ScrPlayerSetup: return PhoneScreen::Setup;
    default: return PhoneScreen::Menus;
    }
}

enum class tfigures { Standing, Lying, Out };

// Whether a slot's figures stand, lie and will get up, or are out for good.
tfigures SlotFigures(int slot) {
    const tmoderule& rule = ModeRule(GameMode);
    bool rises = false;
    for (int i = 1; i <= charCount; ++i) {
        const tchar& c = chars[i];
        if (c.player != slot) continue;
        if (c.active) return tfigures::Standing;
        if (c.downTimer > 0 && (rule.comesBack || (rule.threeLives && MatchSlots[slot].lives > 1))) rises = true;
    }
    return rises ? tfigures::Lying : tfigures::Out;
}

tphoneview ViewNow() {
    tphoneview v;
    v.screen = ScreenNow();
    v.sides = Screen == ScrPlayerSetup && IsVersusMode(GameMode);
    for (int s = 1; s <= SlotCount; ++s) {
        v.use.padHeld[s] = PadHoldingSlot(s) != 0;
        v.use.switchedOn[s] = PlayerDefs[s].active && !PhoneSeats[s];
        v.active[s] = PlayerDefs[s].active;
        v.side[s] = PlayerDefs[s].side;
        v.name[s] = PlayerDefs[s].name;
        if (Screen == ScrMatch && PlayerDefs[s].active) {
            const tfigures f = SlotFigures(s);
            v.down[s] = f == tfigures::Lying;
            v.out[s] = f == tfigures::Out;
        }
    }
    return v;
}

// Rounds left in the pistols of a slot's standing figures: each shot fired takes one.
int32_t SlotAmmo(int slot) {
    int32_t n = 0;
    for (int i = 1; i <= charCount; ++i)
        if (chars[i].active && chars[i].player == slot) n += chars[i].ammo;
    return n;
}

bool ValidSlot(int s) { return s >= 1 && s <= SlotCount; }

// The line-up is fixed once a match runs and stays the finished match's on
// its results: a phone joining or leaving then only changes who holds the slot.
bool LineUpOpen() { return Screen != ScrMatch && Screen != ScrResults; }

// The seats of the phones last closed: opened again (T, T), each phone that
// comes back with its key within the grace gets its slot and name back.
tseats returningSeats;
}  // namespace

bool StartPhones() {
    std::string error;
    if (OpenPhones(&error, &returningSeats)) {
        returningSeats = {};
        return true;
    }
    std::fprintf(stderr, "hlidka: the phones cannot be opened: %s\n", error.c_str());
    return false;
}

void StopPhones() {
    const bool wasOpen = PhonesOpen();
    tseats kept;
    ClosePhones(&kept);
    PhoneQueue().Clear();
    for (int s = 1; s <= SlotCount; ++s) {
        // Nobody plays a closed phone's slot any more.
        if (PhoneSeats[s] && LineUpOpen()) PlayerDefs[s].active = false;
        PhoneSeats[s] = PhoneAway[s] = false;
    }
    if (wasOpen) returningSeats = kept;
}

void TogglePhones() {
    if (PhonesOpen()) StopPhones();
    else StartPhones();
}

void HandlePhoneAsk(const tphoneask& ask) {
    if (!ValidSlot(ask.slot)) return;
    tplayerdef& p = PlayerDefs[ask.slot];
    const bool lineUpOpen = LineUpOpen();
    switch (ask.what) {
    case PhoneAsk::Join:
        PhoneSeats[ask.slot] = true;
        PhoneAway[ask.slot] = false;
        PhoneBackInMatch(ask.slot);
        if (!lineUpOpen) break;
        p.active = true;
        // A new phone is a new player: the name of whoever played the slot
        // before is not his.
        if (!ask.name.empty()) p.name = ask.name;
        else if (!ask.returning) p.name = DefaultSlotName(ask.slot);
        break;
    case PhoneAsk::Leave:
        // Only the phone the game knows in the slot: a seat kept from phones
        // closed before runs out without touching whoever plays it now.
        if (!PhoneSeats[ask.slot]) break;
        PhoneSeats[ask.slot] = PhoneAway[ask.slot] = false;
        if (lineUpOpen) p.active = false;
        break;
    case PhoneAsk::Away:
        if (PhoneSeats[ask.slot]) PhoneAway[ask.slot] = true;
        PhoneDroppedInMatch(ask.slot);
        break;
    case PhoneAsk::Name:
        // The name box open on the same slot has the last word.
        if (lineUpOpen && !(Screen == ScrNameEntry && NameSlot == ask.slot)) p.name = ask.name;
        break;
    case PhoneAsk::Side:
        if (Screen == ScrPlayerSetup && IsVersusMode(GameMode)) p.side = uint8_t(3 - p.side);
        break;
    }
}

void FormInputAnsweringPhones(const tinput& in) {
    // Only a shot is answered: the pause button leaves no touch to answer for.
    if (in.source != tsource::Phone || !IsPress(in) || in.command != tcommand::None) {
        FormInput(in);
        return;
    }
    const int32_t before = SlotAmmo(in.slot);
    FormInput(in);
    const double carriedOut = WallClockMs();
    AnswerPhonePress(in.device, carriedOut, before - SlotAmmo(in.slot));
}

void ServePhones() {
    if (!PhonesOpen()) return;
    static std::vector<tphoneask> asks;
    if (PhoneQueue().TakeAll(asks))
        for (const tphoneask& a : asks) HandlePhoneAsk(a);
    const tphoneview view = ViewNow();
    static PhoneScreen last = PhoneScreen::Menus;
    if (view.screen != last && last == PhoneScreen::Match) ForgetPhonePresses();
    last = view.screen;
    PublishPhoneView(view);
}
