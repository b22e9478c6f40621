// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A replay written as a video clip to send to friends: the match's pictures
// as the game draws them and its sounds mixed by the game's own mixer,
// played through as fast as the machine can, with the progress on the
// terminal.
#include <cstdint>
#include <string>

#include "platform/video.h"
#include "world/replay.h"

struct texportoptions {
    int32_t scale = 1;      // the 800 x 600 picture enlarged this many times
    // Pictures a second: the game's own pace where the display does not say;
    // above the 20 steps a second the match is drawn between its steps.
    int32_t frameRate = 60;
    int32_t threads = 0;     // encoder threads; 0: every core
    bool progress = true;    // a line on standard error that counts up
    std::string replayFile;  // the replay's file, when it came from one: never written over
    // `high`: the pictures as sharp as the encoder makes them, big (about
    // 3 Mbit/s); `share`: as sharp to the eye at about a quarter of that, and
    // never more than ShareBytesPerMinute, so it goes through a chat.
    enum class tquality { high, share } quality = tquality::high;
    int64_t sizeLimit = 0;  // bytes the clip stays under; 0: as `quality` says
    // The part of the match, in milliseconds from its start; toMs < 0: to its end.
    double fromMs = 0, toMs = -1;
    // Only the last this many milliseconds up to where the match was decided
    // or given up, and the pause after (0: the whole).
    double lastMs = 0;
};

// A shared clip's bound, and the least any clip is held to: a clip of the
// match's last moments is never squeezed.
constexpr int64_t ShareBytesPerMinute = 5'000'000;
constexpr int64_t ShareLeastBytes = 8'000'000;

// The encoder's settings for `o` and a clip `durationMs` long. False, with
// the reason, when the size asked for cannot hold a clip that long.
bool ClipVideoSettings(const texportoptions& o, double durationMs, tvideosettings& out, std::string& error);

// Writes the match of `r` into `mp4` (app/clipfile.h says which names are
// taken and how). False with the reason in `error`, with nothing changed on
// the disk. Needs the game's data (LoadSprites).
bool ExportReplay(const treplay& r, const std::string& mp4, const texportoptions& options, std::string& error);

// `hlidka --export FILE MP4`: reads the replay, exports it, says how it went.
// Returns the exit code: 0 done, 1 failed.
int RunExport(const std::string& replayPath, const std::string& mp4, const texportoptions& options);
