// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The few places where the world reaches out to code it does not link:
// the graphics fill in the room pictures and the figures' palettes, the
// high-score store files a finished match, the screen flow hears that a
// match was decided and that it ended. Every hook may stay empty, so the
// world runs headless in tests and the match runner.
#include <string>

struct tchar;

// Loads the pictures of a room ("tel" gym, "hos" pub) when it is built.
inline void (*LoadRoomGraphicsHook)(const std::string& name, bool pub) = nullptr;
// Fills ch.standPal and ch.fallPal from ch.kind and ch.colour.
inline void (*TintCharacterPalettesHook)(tchar& ch) = nullptr;
// Takes the result of the match that just ended and files it in the store.
inline void (*FileMatchResultHook)() = nullptr;
// The match has just been decided (won or lost) and its sound plays; the
// flow announces the outcome over the last frame and holds it there. When
// the hook returns, the match ends (or a tour goes on into its next room).
inline void (*MatchDecidedHook)(bool victory) = nullptr;
// The match is over, decided or given up, and its result filed; the flow
// decides what comes on screen next. Not called when a tour goes on.
inline void (*MatchEndedHook)() = nullptr;
