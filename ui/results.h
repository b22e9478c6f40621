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

// What the players may do once the results take keys, in the order shown.
enum class tresultchoice : uint8_t { Rematch, WatchAgain, Menu };
struct tresultchoices {
    bool rematch = false;     // the same mode, room and players again
    bool watchAgain = false;  // the match just seen, once more
    tresultchoice chosen = tresultchoice::Menu;
};
// The row of choices at the foot of both screens, the chosen one framed.
void DrawResultsChoices(TCanvas& canvas, const tresultchoices& choices);
// The choice beside `from` in direction `step` (-1 left, 1 right) among those
// offered; `from` itself at either end.
tresultchoice NextResultChoice(const tresultchoices& choices, int step);

// The versus results stand over the match's last frame dimmed, so nobody
// takes them for the match going on: KeepResultsBackdrop keeps a dimmed copy
// of the frame, DrawResultsBackdrop puts it back under each new picture.
constexpr int ResultsBackdropPercent = 40;
void KeepResultsBackdrop(const TBitmap& lastFrame);
void DrawResultsBackdrop(TCanvas& canvas);
// A 16-bit picture made darker, each of its pixels to `percent` of its light.
void DimPicture(TBitmap& picture, int percent);
// "Victory!" or "Defeat!" in the player's language, centred on the screen, written over the frozen
// last frame of a match while its decision sounds.
void DrawDecisionBanner(TCanvas& canvas, bool victory);

// A key (a name, or a team's names joined by "+") as the top ten shows it:
// one line at the usual size when it fits before the count, else its names
// wrapped whole at the largest size whose lines stay within the place's 40
// pixels, two lines at the most, drawn `pitch` apart from `top` below the
// place's y. A team too big for two lines shows its first names whole and
// ends with MoreNames(the rest); shownNames says how many are whole.
// Measured on TextCanvas.
struct tkeylines {
    int size = 14, pitch = 0, top = 0;
    int shownNames = 0;
    std::vector<std::string> lines;
};
tkeylines KeyLines(const std::string& key);
// " a další 3": the end of a team's key that names only its first members.
std::string MoreNames(int n);

// The header line of the top-ten screen, e.g. "Zátah, Hospoda, 3 hráči:".
std::string ResultsHeader(int mode, int room, int players);
// The versus lines for GameMode, each ended by CR; empty when there are none.
// Lists of names wrap onto further lines, measured at `size` points on
// TextCanvas, so that every name is shown whole and no line reaches the
// player panels.
std::string VersusResultText(int size);
std::string VersusResultText();  // at the usual size
