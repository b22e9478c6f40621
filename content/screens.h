// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The screen on show: exactly one at any time. The screen flow (app/UZobr)
// owns it; a screen hands over to the next one where it ends itself (the
// help back to the menu, the name box back to its caller). The world never
// switches screens: it tells the flow through its hooks.
#include <cstdint>

enum tscreen : uint8_t {
    ScrLoading,      // the title, until the first key
    ScrMainMenu,     // one of the four picture menus, CurrentMenu
    ScrFadeOut,      // the menu fading away towards NextMenu
    ScrFadeIn,       // and the new one fading in
    ScrHelp,
    ScrModeIntro,    // the description of the chosen mode
    ScrNameEntry,    // the name box, over the set-up or before a training match
    ScrPlayerSetup,
    ScrRoomChoice,   // the room carousel
    ScrMatch,
    ScrResults,
    ScrSettings,     // what the group sets once: volume, screen, colours, keys' help, phones
    ScrNetJoin,      // the address and code of a network game to join, and the local network's games
};
constexpr int ScreenCount = ScrNetJoin + 1;

inline tscreen Screen = ScrLoading;

inline int32_t CurrentMenu = 1;   // 1 main, 2 training, 3 co-operation, 4 versus
inline int32_t NextMenu = 0;      // 0: the program is to end
inline uint32_t FadeDeadline = 0;
inline int32_t MenuResult = 0;
inline int32_t HelpPage = 1;
