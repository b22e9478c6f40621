// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The picture menus and the mode description (the menus' own unit).
#include <cstdint>
#include <string>

#include "content/modes.h"
#include "gfx/surface.h"
#include "platform/input.h"
#include "platform/onebased.h"

// ---- Menus -----------------------------------------------------------------

// One menu: its action numbers in order (0 is a gap), how many, and which
// one is highlighted (1-based position).
struct tmenu {
    OneBased<int32_t, 20> items;
    int32_t count = 0;
    int32_t selected = 0;
};
inline OneBased<tmenu, 4> Menus;

// Loads every menu picture, builds the four menus and the room lists and
// opens the main menu. Throws DataFileError naming a missing or damaged picture.
void LoadMenus();
// Builds the four menus and the room lists without any picture (tests).
void BuildMenus();

// The whole menu screen of CurrentMenu; zoom 1.0 still, below 1 while fading.
void DrawMainMenu(TCanvas& canvas, double zoom);
// Arrows move the highlight, Enter chooses, Esc chooses the last item;
// the chosen action lands in MenuResult (0: nothing chosen).
void MenuKey(const tinput& in);
// The description of GameMode, on TextCanvas.
void DrawModeIntro();
