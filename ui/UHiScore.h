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
#include "platform/paths.h"
#include "platform/random.h"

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

// [mode][room][players][rank]: 0 for an empty place, else 1 + a position in the list of names.
using thiscoretable = OneBased<OneBased<OneBased<OneBased<int32_t, TopPlaces>, SlotCount>, RoomAnswerCount>, ModeCount>;

inline std::vector<tscoreentry> HiScoreNames;
inline thiscoretable HiScoreTable;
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
// Called when a finished match has changed the store, so it can be saved now.
inline void (*HighScoresChangedHook)() = nullptr;

// hsc.tab grows by one short record per team; anything larger is not ours.
constexpr size_t MaxHiScoreBytes = size_t(16) << 20;

// A missing file gives an empty store quietly; a damaged one (or one that is
// not a regular file, or larger than MaxHiScoreBytes) gives an empty store and
// one line on standard error. Entries that cannot be right are dropped with
// one line, the rest kept. The file itself is left for the next save to keep
// aside. Also removes the temporary files of saves a killed game left behind.
void LoadHighScores(const std::string& path = "hsc.tab");
// Saves the store now (see SaveStoreFile); false (with a line on standard
// error) when that failed, the old file then stays as it was.
bool SaveHighScores(const std::string& path = "hsc.tab");

// A whole store apart from the game's: a copy to be saved, or a file's content.
struct tscorestore {
    std::vector<tscoreentry> names;
    thiscoretable table;
};
tscorestore HiScoreSnapshot();
// Files a result of the key with that many players for mode m and room r, as
// a finished match is filed; index gets the key's position. True when it was
// a new best for the key.
bool FileResultInto(tscorestore& store, const std::string& key, int32_t players, int32_t m, int32_t r,
                    const tresult& result, int32_t& index);
// Adds what ours holds to base: keys base lacks are appended in our order,
// then every result of ours is filed as a finished match is, our top-ten
// places first. Each key keeps the better of the two results, and base's
// results rank ahead of ours when they are equal, as earlier filings do.
void MergeStores(tscorestore& base, const tscorestore& ours);
// Saves a store to path on any thread, touching no global: under the folder's
// lock it reads the store another copy of the game may have saved meanwhile,
// merges ours into it and writes the result. A damaged, huge or odd file is
// moved aside (a partly damaged store also gives what is left of it to the
// merge). Says on standard error what it kept aside or why it failed.
tsaveresult SaveStoreFile(const tscorestore& store, const std::string& path);

// The exact bytes of a store file, and their reading, apart from the files.
// The game's generator is seeded from the clock and left after the draws, as
// a save leaves it.
std::string HiScoreFileBytes();
// The bytes of store, scrambled from seed with a generator of their own.
std::string StoreFileBytes(const tscorestore& store, uint32_t seed);
// Replaces the store from file bytes; returns the complaint, empty when sound.
// A damaged file leaves the store empty. Entries with a result below zero or
// a team size outside 1..10 are dropped, and so are top-ten places naming an
// entry of another team size or one listed twice; `dropped` then says what.
// The game's generator is left after the draws, as the file's reading leaves it.
std::string ParseHiScoreFile(const std::string& bytes, std::string* dropped = nullptr);
// The same into store, drawing from gen (seeded from the file once the file
// is long enough to hold a seed).
std::string ParseStoreFile(const std::string& bytes, tscorestore& store, std::string* dropped, trandom& gen);
