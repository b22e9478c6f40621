// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

// The language asked for on the command line whose texts are damaged; the
// game tells it in a box once its window is open.
inline std::string LanguageRefused;

// The program from start to end: modules up, own files read, window made,
// the event loop, files written, modules down. Returns the exit code.
// With a replay file the game opens by playing it, then shows its results.
int RunGame(const std::string& replayFile = "");

// Lets the game draw a message box itself where the system's cannot show;
// it needs no data files.
void InstallMessagePainter();
