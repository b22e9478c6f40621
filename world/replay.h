// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A match kept for watching again: how it was set up (mode, room, line-up,
// the random state) and the log of its commands, one per timer event: the
// presses that came before it, Esc, and how many world steps it took. The
// world is deterministic, so these are enough to play it again exactly.
// Each command also keeps how long after the one before it came, so the
// match is watched at the pace it was played.
//
// Replays are sent from one player to another, so a replay file is outside
// input: the reader checks every field and the checksum before anything is
// used, and refuses another format version with a message that says so.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/onebased.h"

// "VHRP", the format version, the game version, then the match.
inline constexpr char ReplayMagic[4] = {'V', 'H', 'R', 'P'};
inline constexpr uint16_t ReplayFormat = 2;
// A ten-player evening match is a few kilobytes; this is hours of play.
inline constexpr size_t MaxReplayBytes = size_t(1) << 20;
inline constexpr size_t MaxGameVersionBytes = 32;
// A match spans at most this long, and one timer event catches up at most
// this many steps (a stall of an hour and a half): what a hostile file
// could ask the world to run stays bounded.
inline constexpr uint32_t MaxReplaySpanMs = 6u * 60 * 60 * 1000;
inline constexpr uint32_t MaxStepsPerCommand = 100000;
inline constexpr uint32_t MaxReplaySteps = MaxReplaySpanMs / 40;

struct treplaycommand {
    uint32_t gapMs = 0;       // since the timer event before (the first: since the set-up)
    uint32_t firstPress = 0;  // its presses in treplay::presses
    uint32_t pressCount = 0;
    uint32_t steps = 0;       // world steps the clock asked for (none with Esc)
    bool abort = false;       // Esc after the presses: the match ends here
};

struct treplayslot {
    bool active = false;
    std::string name;  // Windows-1250
    uint8_t side = 1;
    uint32_t colour = 0;
};

struct treplay {
    std::string gameVersion;
    int64_t recordedAt = 0;  // seconds since 1970, UTC
    int32_t mode = 1;
    int32_t room = 1;        // the room it started in
    bool tour = false;
    OneBased<treplayslot, 10> slots;
    std::string soloName;
    uint32_t randSeed = 0;
    std::vector<treplaycommand> commands;
    std::vector<uint8_t> presses;  // slots 1 to 10, in the order they came
};

// The version this game writes into its replays and requires of the ones it plays.
const char* GameVersion();

// The file's bytes.
std::string ReplayBytes(const treplay& r);
// The checksum that ends the file: CRC-32 of the bytes before it.
uint32_t ReplayChecksum(const std::string& bytes, size_t count);
enum class treplayread { ok, damaged, otherVersion };
// Reads a replay's bytes; on failure `why` says what is wrong in plain words
// (for a player: which version made it, when that is the trouble).
treplayread ParseReplay(const std::string& bytes, treplay& out, std::string& why);
// Reads a replay file: regular files of at most MaxReplayBytes only. `why`
// names the file.
treplayread LoadReplay(const std::string& path, treplay& out, std::string& why);

