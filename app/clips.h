// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The clips of the matches played this run, made in the background for the
// phones to take home: the last moments (the last 15 seconds up to the
// decision or Esc, and the pause after) and the whole match, each an export
// of the kept replay into a file beside it. The game's own executable does
// the work in a process of its own, scheduled only when the game leaves a
// core idle, so the picture keeps its pace; one clip at a time, the last
// moments of every match before any whole one. A clip goes with its replay.
#include <cstdint>
#include <string>
#include <vector>

#include "phones/clipanswer.h"

enum class tclipkind : uint8_t { last, whole };
constexpr double LastMomentsMs = 15000;

struct tclipstatus {
    enum tstate : uint8_t { waiting, making, ready, failed } state = waiting;
    int32_t percent = 0;  // of the clip being made
    std::string file;     // where it is (or will be)
};

// "...x.vhr" -> "...x.last.mp4" (the last moments) or "...x.mp4".
std::string ClipFileOf(const std::string& replayPath, tclipkind kind);

// Queues both clips of a replay just kept (any thread).
void MakeClipsInBackground(const std::string& replayPath);
// The matches of this run whose clips were asked for, oldest first.
std::vector<std::string> ClipMatches();
// How a clip of one of them stands; false for a replay not among them.
bool ClipStatus(const std::string& replayPath, tclipkind kind, tclipstatus& out);
// All of them as the phones are offered them (any thread): a ready clip
// with its file's size.
tcliplist ClipOffers();
// Ends the clip being made and forgets the rest (the game ends): an
// unfinished file never stays behind.
void StopClipJobs();

// What the worker runs for one clip: the program and its arguments (tests
// put another program in).
inline std::string ClipProgram = "/proc/self/exe";
std::vector<std::string> ClipArguments(const std::string& replayPath, tclipkind kind);
