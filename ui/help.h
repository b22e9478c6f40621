// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The seven help pages, shading from green to orange.
#include <cstdint>

#include "gfx/surface.h"
#include "platform/input.h"

void DrawHelp(TCanvas& canvas);
// The text and shadow colours of page p.
void HelpColours(int p, TColor& text, TColor& shadow);
// Turns the page, or goes back to the main menu itself.
void HelpKey(const tinput& in);
