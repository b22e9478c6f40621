// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What stands over a held match and over the main menu when Esc would leave
// the game: the picture beneath dimmed, the question or the pause in words,
// and the keys that answer.
#include <string>

#include "gfx/surface.h"

// The 16-bit picture at half its brightness.
void DimPicture(TBitmap& picture);
// Over a match picture (already dimmed): "paused", and the keys to go on or
// to end; `note` (Windows-1250), if any, says what the match waits for.
void DrawPauseOverlay(TCanvas& canvas, const std::string& note = {});
// Over the main menu: Esc once more leaves the game, any other key stays.
void DrawQuitQuestion(TCanvas& canvas);
