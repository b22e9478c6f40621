// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The high-score store: every key (the single player's name, or a team's
// names joined by "+") keeps its best result per mode and room, and a top-ten
// list per mode, room and number of players ranks the keys. Kept in "hsc.tab".
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "content/modes.h"
#include "content/roster.h"
#include "platform/onebased.h"

// Places in each top-ten list.
constexpr int TopPlaces = 10;

struct tresult {
    int32_t time = 0;   // world ticks, 18 per second
    int32_t count = 0;  // waypoints reached or figures knocked down
};

struct thiscore {
    int32_t players = 0;  // 1 for a single player, else the team's size
    OneBased<OneBased<tresult, RoomAnswerCount>, ModeCount> results;  // [mode][room]; all zero: no result
};

// One key of the store with its own record. Entries are only ever appended,
// so a position in HiScoreNames identifies an entry for good.
struct tscoreentry {
    std::string key;  // Windows-1250
    thiscore score;
};

inline std::vector<tscoreentry> HiScoreNames;
// [mode][room][players][rank]: 0 for an empty place, else 1 + a position in HiScoreNames.
inline OneBased<OneBased<OneBased<OneBased<int32_t, TopPlaces>, SlotCount>, RoomAnswerCount>, ModeCount> HiScoreTable;
inline tresult MatchResult;
inline int32_t HiScoreIndex = 0;  // position of the last match's key in HiScoreNames
inline bool NewBest = false;      // the last match improved its key's own best

void TakeMatchResult();
void StoreHighScore();
// 1 if a is better than b, 0 if equal, -1 if worse.
int CompareResults(const tresult& a, const tresult& b);
void BuildPlayersKey(int32_t& players, std::string& key);
// Empties the store.
void ClearHighScores();
// Has every finished match filed in the store (the world's FileMatchResultHook).
void InstallHighScoreHooks();

// hsc.tab grows by one short record per team; anything larger is not ours.
constexpr size_t MaxHiScoreBytes = size_t(16) << 20;
// Damaged stores kept aside: hsc.tab.damaged, then .damaged.1 up to this.
constexpr int MaxKeptAside = 100;

// A missing file gives an empty store quietly; a damaged one (or one that is
// not a regular file, or larger than MaxHiScoreBytes) gives an empty store and
// one line on standard error, and is kept aside when next saved, under the
// first free name of hsc.tab.damaged, hsc.tab.damaged.1, ... Entries that
// cannot be right are dropped with one line, the rest kept, and the file as
// found is kept aside as well. Also removes the temporary files of saves a
// killed game left behind.
void LoadHighScores(const std::string& path = "hsc.tab");
// Writes through a new file renamed over the old one; false (with a line on
// standard error) when that failed, the old file then stays as it was.
bool SaveHighScores(const std::string& path = "hsc.tab");

// The exact bytes of a store file, and their reading, apart from the files.
std::string HiScoreFileBytes();
// Replaces the store from file bytes; returns the complaint, empty when sound.
// A damaged file leaves the store empty. Entries with a result below zero or
// a team size outside 1..10 are dropped, and so are top-ten places naming an
// entry of another team size or one listed twice; `dropped` then says what.
std::string ParseHiScoreFile(const std::string& bytes, std::string* dropped = nullptr);
