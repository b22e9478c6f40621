// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What stands over a held match and over the main menu when Esc would leave
// the game: the picture beneath dimmed, the question or the pause in words,
// and the keys that answer.
#include "gfx/surface.h"

// The 16-bit picture at half its brightness.
void DimPicture(TBitmap& picture);
// Over a match picture (already dimmed): "paused", and the keys to go on or to end.
void DrawPauseOverlay(TCanvas& canvas);
// Over the main menu: Esc once more leaves the game, any other key stays.
void DrawQuitQuestion(TCanvas& canvas);
