// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the world's steps leave for their driver: each call appends an event
// to the match's list (world/state.h); the driver carries them out after the
// step (world/session.h). Nothing here plays, shows or loads anything.
#include <cstdint>
#include <string_view>

#include "platform/colour.h"
#include "world/state.h"

// A sound effect by name; a name ending in "?N" has its variant drawn here,
// from the match's generator, as the effect is asked for.
void EmitSound(std::string_view name, int32_t volume);
void EmitPalettes(const tchar& ch);
void EmitRoomPictures(std::string_view name, bool pub);
void EmitDecided(bool victory);
void EmitFiled();
void EmitEnded();
// What a full list left out during play; each kind is said once per match
// (on standard error, never in a box).
void NoteLeftOut(tleftout what);
// A full list refused an item; the box shows the text.
void EmitError(std::string_view text);

// The event's text as a string view.
inline std::string_view EventText(const tevent& e) { return std::string_view(e.text); }
