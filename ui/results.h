// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The screens after a match: the top ten of training and co-operation, and
// the winners of a versus match written over its last frame.
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/surface.h"

void DrawResults(TCanvas& canvas, int mode, int room, int players);
void DrawVersusResults(TCanvas& canvas);
// The hint line of both screens, drawn once a key leads back to the menu;
// watchAgain names R as well.
void DrawResultsHint(TCanvas& canvas, bool watchAgain = false);
// "Victory!" or "Defeat!" in the player's language, centred on the screen, written over the frozen
// last frame of a match while its decision sounds.
void DrawDecisionBanner(TCanvas& canvas, bool victory);

// A key (a name, or a team's names joined by "+") as the top ten shows it:
// one line at the usual size when it fits before the count, else its names
// wrapped whole at the largest size whose lines stay within the place's 40
// pixels, drawn `pitch` apart from `top` below the place's y. Measured on
// TextCanvas.
struct tkeylines {
    int size = 14, pitch = 0, top = 0;
    std::vector<std::string> lines;
};
tkeylines KeyLines(const std::string& key);

// The header line of the top-ten screen, e.g. "Zátah, Hospoda, 3 hráči:".
std::string ResultsHeader(int mode, int room, int players);
// The versus lines for GameMode, each ended by CR; empty when there are none.
// Lists of names wrap onto further lines, measured at `size` points on
// TextCanvas, so that every name is shown whole and no line reaches the
// player panels.
std::string VersusResultText(int size);
std::string VersusResultText();  // at the usual size
