// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the game does with the events a match leaves (world/session.h
// GameEventCalls): the graphics fill in the room pictures and the figures'
// palettes, the high-score store files a finished match, the screen flow
// hears that a match was decided and that it ended. The world itself never
// calls them. Every hook may stay empty, so a match runs headless.
#include <cstdint>
#include <string>

#include "platform/colour.h"

// Loads the pictures of a room ("tel" gym, "hos" pub) when it is built.
inline void (*LoadRoomGraphicsHook)(const std::string& name, bool pub) = nullptr;
// Gives figure `index` the palettes of his kind in his colour.
inline void (*TintCharacterPalettesHook)(int32_t index, int32_t kind, TColor colour) = nullptr;
// Takes the result of the match that just ended and files it in the store.
inline void (*FileMatchResultHook)() = nullptr;
// The match has just been decided (won or lost) and its sound plays; the
// flow announces the outcome over the last frame and holds it there. When
// the hook returns, the match's end (or a tour's next room) is carried out.
inline void (*MatchDecidedHook)(bool victory) = nullptr;
// The match is over, decided or given up, and its result filed; the flow
// decides what comes on screen next. Not called when a tour goes on.
inline void (*MatchEndedHook)() = nullptr;
