// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// When the own files are saved: the players' line-up as soon as the set-up
// or the name entry is left, the high scores as soon as a finished match has
// changed them, and both at the end. The writing is done on the file thread
// (platform/filejobs.h), so a slow disk never holds up a frame. A save that
// fails is told once in the game's box, in Czech, and the game goes on; the
// terminal gets the precise English line every time.
#include <string>

#include "platform/paths.h"

enum class townfile { scores, players };

// A copy of the store is handed to the file thread at once.
void SaveScoresSoon();
// Only when the line-up differs from the one last handed over.
void SaveRosterSoon();
// At the end of the game: both files, waited for. False when one failed.
bool SaveOwnFilesNow();
// Between screens, on the main thread: the box for each failed save not
// told yet. A file is told again only after it has been saved meanwhile.
void ShowSaveTroubles();
// The box's text for a file that could not be saved, in the player's language.
std::string SaveTroubleText(townfile file, tFileTrouble trouble, const std::string& path);
// Tests: forget the failures seen and the line-up last handed over.
void ResetSaveState();
