// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The headless match runner: its options and the few places where other
// files of the runner (the frame writer) join in without touching main.cpp.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct tsimoptions {
    int32_t mode = 1;
    int32_t room = 1;  // 1 gym, 2 pub, 3 both in one match
    std::vector<int32_t> players;  // active slots (modes 6 to 13)
    std::vector<int32_t> sides;    // their sides, in the same order
    uint32_t seed = 1;
    int64_t ticks = 0;             // timer events to run
    bool untilEnd = false;
    std::vector<std::pair<int64_t, uint16_t>> presses;  // before timer event T, key KEY
    std::string hiscore;           // store file loaded before and saved after
    std::string record;            // the match's replay is written here
    std::string replay;            // the match is played from this replay instead
    bool bench = false;
};

inline tsimoptions SimOptions;

// An option main.cpp does not know is offered here first: args[at] is the
// option; return how many arguments it took (0: not known here either).
inline int (*SimExtraOption)(const std::vector<std::string>& args, size_t at) = nullptr;
// After the options are read and before the match starts (data, hooks).
inline void (*SimBeforeMatch)() = nullptr;
// After every timer event of the match, numbered from 1.
inline void (*SimOnFrame)(int64_t tick) = nullptr;
// Replaces the match run altogether when set and returning true (e.g. a
// drawing benchmark); its return code ends the runner.
inline bool (*SimRunInstead)(int& exitCode) = nullptr;
// One line of help per option added, printed under main's own.
inline const char* SimExtraUsage = nullptr;

// Plays timer events of the match on the fake clock: every event moves it
// 50 ms and advances the match. Returns the number of events run.
int64_t RunMatchEvents(const tsimoptions& o);

// --contacts: sampled after every world step, printed as one more JSON line.
inline bool contactStats = false;
void SampleContacts();
void PrintContacts(int64_t ticks);
