// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The help: the seven pages of texts, shading from green to orange, and
// after the second of them a page of the controls.
#include <cstdint>

#include "content/modes.h"
#include "gfx/surface.h"
#include "platform/input.h"

constexpr int HelpPages = HelpPageCount + 1;

void DrawHelp(TCanvas& canvas);
// The text and shadow colours of text page p (1 to 7).
void HelpColours(int p, TColor& text, TColor& shadow);
// Turns the page, or goes back to the main menu itself.
void HelpKey(const tinput& in);
