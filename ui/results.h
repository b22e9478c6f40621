// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The screens after a match: the top ten of training and co-operation, and
// the winners of a versus match written over its last frame.
#include <cstdint>
#include <string>

#include "gfx/surface.h"

void DrawResults(TCanvas& canvas, int mode, int room, int players);
void DrawVersusResults(TCanvas& canvas);
// "Vítězství!" or "Prohra!" centred on the screen, written over the frozen
// last frame of a match while its decision sounds.
void DrawDecisionBanner(TCanvas& canvas, bool victory);

// The header line of the top-ten screen, e.g. "Zátah, Hospoda, 3 hráči:" (Windows-1250).
std::string ResultsHeader(int mode, int room, int players);
// The versus lines for GameMode, each ended by CR; empty when there are none.
// Lists of names are shortened, measured on TextCanvas, so that no line
// reaches the player panels.
std::string VersusResultText();
