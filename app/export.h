// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A replay written as a video clip to send to friends: the match's pictures
// as the game draws them and its sounds mixed by the game's own mixer,
// played through as fast as the machine can, with the progress on the
// terminal.
#include <cstdint>
#include <string>

#include "world/replay.h"

struct texportoptions {
    int32_t scale = 1;      // the 800 x 600 picture enlarged this many times
    // Pictures a second: the game's own pace where the display does not say;
    // above the 20 steps a second the match is drawn between its steps.
    int32_t frameRate = 60;
    int32_t threads = 0;     // encoder threads; 0: every core
    bool progress = true;    // a line on standard error that counts up
    std::string replayFile;  // the replay's file, when it came from one: never written over
};

// Writes the match of `r` into `mp4` (app/clipfile.h says which names are
// taken and how). False with the reason in `error`, with nothing changed on
// the disk. Needs the game's data (LoadSprites).
bool ExportReplay(const treplay& r, const std::string& mp4, const texportoptions& options, std::string& error);

// `hlidka --export FILE MP4`: reads the replay, exports it, says how it went.
// Returns the exit code: 0 done, 1 failed.
int RunExport(const std::string& replayPath, const std::string& mp4, const texportoptions& options);
