// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The replays the game keeps: every match played is written into the
// `replays` folder beside hsc.tab, named by its date, time, mode and room,
// and only the last 30 of those stay (files of other names are the
// player's, and left alone). Writing happens beside the game on a thread of
// its own, so a slow or full disk never holds a match up; a replay that
// cannot be written is one line on standard error.
#include <string>

#include "world/replay.h"

constexpr int KeptReplays = 30;

// The folder, ending with '/'.
std::string ReplayFolder();
// "2026-12-15_21-04-33_kral-baru_hospoda.vhr" for a match recorded then.
std::string ReplayFileName(const treplay& r);
// Writes the replay into the folder and removes the oldest beyond
// KeptReplays. False, with the line said on standard error, when it could not.
// The replay's file, when it was written, goes into *path; the clips beside
// a replay removed go with it.
bool KeepReplay(const treplay& r, const std::string& folder, std::string* path = nullptr);
// Handed the file of every replay kept (on the writer's thread).
inline void (*ReplayKeptHook)(const std::string& path) = nullptr;

// What the world hands over at a match's end: written in the background.
void KeepReplayInBackground(const treplay& r);
// Waits for a replay still being written (before the program ends).
void FinishKeepingReplays();
