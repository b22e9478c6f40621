#pragma once
// The few places where the world reaches out to code it does not link:
// the graphics fill in the room pictures and the figures' palettes, the
// high-score store files a finished match. Every hook may stay empty, so the
// world runs headless in tests and the match runner.
#include <string>

struct tchar;

// Loads the pictures of a room ("tel" gym, "hos" pub) when it is built.
inline void (*LoadRoomGraphicsHook)(const std::string& name, bool pub) = nullptr;
// Fills ch.standPal and ch.fallPal from ch.kind and ch.colour.
inline void (*TintCharacterPalettesHook)(tchar& ch) = nullptr;
// Takes the result of the match that just ended and files it in the store.
inline void (*FileMatchResultHook)() = nullptr;
// The match has just been decided (won or lost) and the game freezes on its
// last frame while the sound plays; the screen announces the outcome.
inline void (*MatchDecidedHook)(bool victory) = nullptr;
