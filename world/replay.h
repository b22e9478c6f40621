// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A match kept for watching again: how it was set up (mode, room, line-up,
// the random state) and everything that reached it in order: the clock as
// the world read it at each timer event, every slot's shot and Esc. The
// world is deterministic, so these are enough to play it again exactly.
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
inline constexpr uint16_t ReplayFormat = 1;
// A ten-player evening match is a few kilobytes; this is hours of play.
inline constexpr size_t MaxReplayBytes = size_t(1) << 20;
// Clock readings of one timer event: a handful, unless the game stalled
// and the world caught up many steps at once.
inline constexpr uint32_t MaxReadingsPerTimer = 100000;
inline constexpr size_t MaxGameVersionBytes = 32;
// The clock never runs backwards, and a match spans at most this long: what
// a hostile file could ask the world to catch up on stays bounded.
inline constexpr uint32_t MaxReplaySpanMs = 6u * 60 * 60 * 1000;

enum class treplayeventkind : uint8_t { timer, fire, abort };

struct treplayevent {
    treplayeventkind kind = treplayeventkind::timer;
    uint8_t slot = 0;       // fire: 1 to 10
    uint32_t first = 0;     // timer: index of its first reading
    uint32_t count = 0;     // timer: readings it holds; 0 means "every reading is readings[first]"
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
    uint32_t startClock = 0;  // the clock when the match was set up
    std::vector<treplayevent> events;
    std::vector<uint32_t> readings;  // absolute clock values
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

// --- Recording -------------------------------------------------------------
// Every match started afresh is recorded in memory; when it ends,
// ReplayRecordedHook (if set) is handed the finished recording.
inline void (*ReplayRecordedHook)(const treplay& r) = nullptr;
// The recording of the last match that ended (empty events when none).
const treplay& LastReplay();
// The match being recorded as far as it has come, or the last one ended.
const treplay& RecordingSoFar();

// The clock as the world reads it in a match: the real one, written into the
// recording; while a replay plays, the recorded readings instead.
uint32_t MatchClock();
// How long the match being played has stood paused: the world's real clock
// leaves it out, so after a pause the world neither catches up on the time
// it stood nor shows it in the recording. The flow that pauses keeps it.
inline uint32_t MatchClockHeld = 0;

// Called by the world itself.
void ReplayMatchStarted();             // a match is set up afresh
void ReplayTimerBegins();
void ReplayTimerEnds();
void ReplayFired(int32_t slot);
void ReplayAborted();
void ReplayMatchEnded();               // the last room of the match has ended

// --- Playing back ------------------------------------------------------------
// Sets the world up as the recording was and starts the match; from here the
// world reads its clock from the recording and nothing is recorded.
void StartReplay(const treplay& r);
enum class treplaystep { timer, press, end };
// Hands the next recorded event to the match. A press (shot or Esc) reaches
// the match at once; for a timer event the clock readings are made ready and
// the caller runs its timer (AdvanceMatch, or the game's own timer handler).
// `gapMs`, when given, is the recorded time since the previous timer event.
treplaystep ReplayNext(int32_t* gapMs = nullptr);
bool ReplayPlaying();
// When the next timer event is due, in milliseconds from the recording's
// start; -1 when no timer event is left.
int64_t ReplayNextTimerAt();
// False when the world asked for other clock readings than the recording
// holds, or the recording went on after the match had ended: a file made by
// different rules than this game's.
bool ReplayFitted();
// Back to the real clock and recording.
void StopReplay();
