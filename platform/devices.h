// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Opening the display and the sound output on whatever machine the game
// finds itself: a desktop, a text console, an ssh session with no screen.
#include <string>

// Starts SDL's video with a driver that can really show a window. Unless the
// player named a driver himself (SDL_VIDEODRIVER), the drivers that draw
// into nothing (offscreen, dummy) are never taken, so a machine without a
// screen fails here instead of running on invisibly. On failure returns
// false with the reason in *reason (UTF-8) and leaves video shut down.
bool StartVideo(std::string* reason);

// The sound library prints its own complaints on standard error when there
// is no sound card; the game says it once in its own words instead.
void QuietenAudioLibrary();
// Says once per run, on standard error, that the game plays silent and why.
void ReportNoSoundDevice();
