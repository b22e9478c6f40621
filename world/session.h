// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one way a match is driven, for the game, watching, the export, the
// headless runner, the benchmarks and play over the network.
//
// A match advances only by commands (`tticcmd`), one per timer event: the
// presses since the timer event before, in the order they came, Esc, and
// the number of world steps the clock asks for. The clock is read by the
// caller, at the edge (`tstepclock` turns its readings into steps); the
// match itself never reads it. What a step wants done outside the world
// (sounds, pictures, the decision, the end) comes back as events, which the
// caller carries out after the step (`CarryOutEvents`).
//
// The match is one value (world/state.h): `MatchSaveTo` and `MatchLoadFrom`
// copy it in about a microsecond, and `MatchChecksum` says whether two runs
// came to the same match. Going back a few steps and running them again
// from their commands gives the same match and the same events, with the
// same sequence numbers, so each event is carried out once.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "world/replay.h"
#include "world/state.h"

struct tticcmd {
    std::span<const uint8_t> presses;  // slots 1 to 10
    bool abort = false;                // Esc after the presses: the match ends
    int32_t steps = 0;                 // steps of this timer event (none with Esc)
    uint32_t gapMs = 0;                // since the timer event before: the log's pace only
};

// ---- Setting a match up ----------------------------------------------------
// A match of GameMode in RoomNo (TourBothRooms: the gym, then the pub) with
// the roster's line-up, seeded from the program's generator; `now` is the
// clock at the set-up. It is recorded.
void BeginMatch(uint32_t now);
// The match of a replay: its line-up and names into the roster (where the
// screens find them), its set-up into the match. Not recorded.
void BeginReplayedMatch(const treplay& r);

// ---- The game's own way in ---------------------------------------------------
// A press acts the moment it comes (the world does nothing else between
// timer events, so the match is the same) and goes into the next command.
void PressNow(int32_t slot);
// Esc: the presses so far and the end of the match, as one command.
void AbortNow(uint32_t now);
// The timer event at clock `now`: its command is finished with the steps the
// clock asks for and run (its presses have acted already).
void TimerNow(uint32_t now);
// After the timer event's events were carried out (a decided match's pause,
// an error box): the clock is reckoned from here, so no pause is caught up.
void SettleClock(uint32_t now);

// ---- Any other way in ----------------------------------------------------------
// Runs a whole command: its presses, then Esc or the timer event's rules and
// steps. A replay, a network peer or a re-run after going back uses this.
void RunTic(const tticcmd& cmd);
// The same for a command run once more after going back (a rollback, the
// sync test): nothing is recorded, the program's generator is left alone,
// and its events are carried out only where they were not already.
// `acted`: how many of its first presses acted already (PressAhead).
void RunTicAgain(const tticcmd& cmd, size_t acted = 0);
// A press that acts now as the first presses of a command run later with
// RunTicAgain (a network PC's own press, felt at once): as PressNow's, but
// nothing is recorded. `first`: the command's first press. False when the
// match has ended and it cannot act.
bool PressAhead(int32_t slot, bool first);

// ---- The match as a value ------------------------------------------------------
// Only the used part of each list is copied (and compared): a list's entries
// beyond its count are not the match's.
void MatchSaveTo(tmatch& to);
void MatchLoadFrom(const tmatch& from);
uint64_t MatchChecksum();
uint64_t MatchChecksumOf(const tmatch& m);
// The used parts of a match as one run of bytes, to hand it to another PC.
std::vector<uint8_t> MatchBytes(const tmatch& m);
// A match from such bytes that came from outside: false, and `to` left as
// it was, unless they are exactly one match's used parts and every count
// and every index the rules follow lies in its range.
bool MatchFromBytes(std::span<const uint8_t> bytes, tmatch& to);

// ---- The clock's edge ------------------------------------------------------------
// Turns the clock into steps: the first timer event of a match takes one
// step; after that a gap g since the timer event before takes none up to
// 40 ms, one up to 95 ms, and one more for every further 55 ms. No backlog
// is carried over from one event to the next.
struct tstepclock {
    uint32_t last = 0;     // the clock at the set-up, later at the last timer event
    bool started = false;  // a timer event has come
    int32_t StepsAt(uint32_t now) const;
    int32_t GapAt(uint32_t now) const;
};
// The edge of the match this PC plays (TimerNow and SettleClock move it).
const tstepclock& MatchClockEdge();

// The match as it stood when its rules last decided it, before it ended or a
// tour went on into the pub: the picture the decision is announced over.
const tmatch& MatchAtDecision();

// ---- The log of commands ------------------------------------------------------------
// The match being recorded as far as it has come, or the last one ended.
const treplay& RecordingSoFar();
// The recording of the last match that ended (no commands when none).
const treplay& LastReplay();
// Handed each finished recording (the game keeps it as a file).
inline void (*ReplayRecordedHook)(const treplay& r) = nullptr;
// A replay's command k as a tticcmd (its presses point into the replay).
tticcmd ReplayCommand(const treplay& r, size_t k);

// ---- Events ---------------------------------------------------------------------------
// What the caller does with each kind of event; an empty entry drops it.
struct teventcalls {
    void (*sound)(const std::string& name, int volume) = nullptr;
    void (*palettes)(int32_t index, int32_t kind, TColor colour) = nullptr;
    void (*roomPictures)(const std::string& name, bool pub) = nullptr;
    void (*decided)(bool victory) = nullptr;
    void (*filed)() = nullptr;
    void (*ended)() = nullptr;
    void (*leftOut)(tleftout what) = nullptr;
    void (*error)(const std::string& text) = nullptr;
};
// The game's: the sound system, the hooks of world/hooks.h, the error box,
// a line on standard error for what a full list left out.
teventcalls GameEventCalls();
// Carries out the events of the match not carried out yet, in order.
void CarryOutEvents(const teventcalls& calls);
// Forgets the events left so far without carrying them out (a match run
// through unseen).
void DropEvents();
