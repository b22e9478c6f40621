// SPDX-License-Identifier: GPL-3.0-or-later
#include "world/events.h"

#include <algorithm>
#include <string>

#include "sound/sound.h"

namespace {
// Every Emit function gets its event here: a slot is taken, reset and numbered, and the caller
// fills in the fields of its kind. Null means the list is full, so callers test it or ignore it,
// and the event is dropped without using up a sequence number.
tevent* Append(teventkind kind) {
    // Sounds hit their limit first, so a burst of them still leaves slots for the other kinds.
    const int limit = kind == teventkind::sound ? MaxMatchEvents - EventsKeptForNonSounds : MaxMatchEvents;
    if (Match.eventCount >= limit) return nullptr;
    // Pre-increment: events occupy 1..eventCount.
    tevent& e = Match.events[++Match.eventCount];
    e = tevent{};
    e.seq = ++Match.eventSeq;
    e.kind = kind;
    return &e;
}

// Writes no terminator; it relies on Append having just cleared the event, and cuts longer text to
// leave the last byte zero.
void SetText(tevent& e, std::string_view text) {
    const size_t n = std::min(text.size(), sizeof e.text - 1);
    std::copy_n(text.data(), n, e.text);
}
}  // namespace

void EmitSound(std::string_view name, int32_t volume) {
    // The variant is drawn even when the list is full: the generator's
    // sequence must not depend on how many sounds fit.
    const std::string resolved = ResolveSoundName(std::string(name), Match.rng);
    if (tevent* e = Append(teventkind::sound)) {
        SetText(*e, resolved);
        e->a = volume;
    }
}

void EmitPalettes(const tchar& ch) {
    // Copies the values now, so later changes to the figure don't alter the event.
    if (tevent* e = Append(teventkind::palettes)) {
        e->a = ch.index;
        e->b = ch.kind;
        e->colour = ch.colour;
    }
}

void EmitRoomPictures(std::string_view name, bool pub) {
    if (tevent* e = Append(teventkind::roomPictures)) {
        SetText(*e, name);
        e->a = pub ? 1 : 0;
    }
}

void EmitDecided(bool victory) {
    if (tevent* e = Append(teventkind::decided)) e->a = victory ? 1 : 0;
}

void EmitFiled() { Append(teventkind::filed); }

void EmitEnded() { Append(teventkind::ended); }

void NoteLeftOut(tleftout what) {
    if (Match.leftOutSaid[what]) return;
    // Set before appending, so a kind counts as said even when the list has no room.
    Match.leftOutSaid[what] = true;
    if (tevent* e = Append(teventkind::leftOut)) e->a = what;
}

void EmitError(std::string_view text) {
    if (tevent* e = Append(teventkind::error)) SetText(*e, text);
}
