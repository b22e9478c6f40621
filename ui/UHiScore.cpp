// SPDX-License-Identifier: GPL-3.0-or-later
// UHiScore, the high-score unit: the store of best results and top tens,
// filing a finished match, and the scrambled hsc.tab file.
#include "ui/UHiScore.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "content/modes.h"
#include "content/roster.h"
#include "platform/bytes.h"
#include "platform/clock.h"
#include "platform/cp1250.h"
#include "platform/paths.h"
#include "platform/random.h"
#include "world/hooks.h"
#include "world/match.h"

namespace {
// The scrambler draws Random(ScrambleBound); reading and writing must agree.
constexpr int32_t ScrambleBound = 0x7FFFFFFF;
constexpr size_t TableWords = size_t(ModeCount) * RoomAnswerCount * SlotCount * TopPlaces;
constexpr size_t TableBytes = TableWords * 4;
constexpr size_t HeaderBytes = 4 + TableBytes + 4;  // seed, table, name block length
constexpr size_t RecordWords = 1 + size_t(ModeCount) * RoomAnswerCount * 2;
constexpr size_t RecordBytes = RecordWords * 4;

void FileMatchResult() {
    TakeMatchResult();
    if (MatchResult.count > 0)
        StoreHighScore();
    else
        NewBest = false;
    // Only a new best changes the store.
    if (NewBest && HighScoresChangedHook) HighScoresChangedHook();
}

bool AllZero(const tresult& r) { return r.time == 0 && r.count == 0; }

// The file holds the table mode by mode, room by room, team size by team
// size, place by place: the order of the nested arrays in memory, so the
// table is copied whole.
static_assert(sizeof(thiscoretable) == TableBytes && std::is_trivially_copyable_v<thiscoretable>);

// The 79 words of a record, in file order: players, then mode-major pairs.
void RecordToWords(const thiscore& s, int32_t* w) {
    *w++ = s.players;
    for (int m = 1; m <= ModeCount; ++m)
        for (int r = 1; r <= RoomAnswerCount; ++r) {
            *w++ = s.results[m][r].time;
            *w++ = s.results[m][r].count;
        }
}

void WordsToRecord(const int32_t* w, thiscore& s) {
    s.players = *w++;
    for (int m = 1; m <= ModeCount; ++m)
        for (int r = 1; r <= RoomAnswerCount; ++r) {
            s.results[m][r].time = *w++;
            s.results[m][r].count = *w++;
        }
}

// The next word of the scrambling stream that hides the file's numbers.
uint32_t ScrambleWord(trandom& gen) { return uint32_t(gen.Random(ScrambleBound)); }

// n numbers to file words, each XORed with the next word of the stream.
void ScrambleWords(const int32_t* words, size_t n, uint8_t* out, trandom& gen) {
    for (size_t i = 0; i < n; ++i) SetLE32(out + 4 * i, uint32_t(words[i]) ^ ScrambleWord(gen));
}

// n file words back to their numbers.
void UnscrambleWords(const uint8_t* in, size_t n, int32_t* words, trandom& gen) {
    for (size_t i = 0; i < n; ++i) words[i] = int32_t(GetLE32(in + 4 * i) ^ ScrambleWord(gen));
}

// Letter case of Windows-1250 text, folded for comparing keys.
uint8_t FoldCase(uint8_t c) {
    uint32_t u = Cp1250ToUnicode(c);
    uint32_t l = u;
    if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7))
        l = u + 32;
    else if (u >= 0x100 && u <= 0x17F) {
        // Latin Extended-A pairs upper and lower case, the upper one first,
        // except in the two runs where the upper one is odd.
        bool oddUpper = (u >= 0x139 && u <= 0x148) || (u >= 0x179 && u <= 0x17E);
        bool single = u == 0x138 || u == 0x149 || u == 0x178 || u == 0x17F;
        if (!single && (oddUpper ? (u % 2 == 1) : (u % 2 == 0))) l = u + 1;
    }
    int b = UnicodeToCp1250(l);
    return b >= 0 ? uint8_t(b) : c;
}

bool SameKey(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldCase(uint8_t(a[i])) != FoldCase(uint8_t(b[i]))) return false;
    return true;
}

bool PossibleEntry(const tscoreentry& e) {
    if (e.score.players < 1 || e.score.players > SlotCount) return false;
    for (int m = 1; m <= ModeCount; ++m)
        for (int r = 1; r <= RoomAnswerCount; ++r)
            if (e.score.results[m][r].time < 0 || e.score.results[m][r].count < 0) return false;
    return true;
}

// Entries no game could have written (a result below zero, a team of no one)
// are dropped, and so are the places of a top-ten list that name an entry of
// another team size or one already listed higher up. What is left is
// renumbered; the rest of the store stands. Says what went, or nothing.
std::string DropImpossible(std::vector<tscoreentry>& entries, int32_t* table) {
    std::vector<int32_t> newWord(entries.size() + 1, 0);
    std::vector<tscoreentry> kept;
    kept.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        if (PossibleEntry(entries[i])) {
            kept.push_back(std::move(entries[i]));
            newWord[i + 1] = int32_t(kept.size());
        }
    const size_t droppedEntries = entries.size() - kept.size();
    size_t droppedPlaces = 0;
    for (size_t list = 0; list < TableWords; list += TopPlaces) {
        const int32_t players = int32_t(list / TopPlaces % SlotCount) + 1;
        for (size_t k = list; k < list + TopPlaces; ++k) {
            const int32_t v = table[k];
            if (v == 0) continue;
            bool keep = newWord[size_t(v)] != 0 && kept[size_t(newWord[size_t(v)]) - 1].score.players == players;
            for (size_t j = list; keep && j < k; ++j) keep = table[j] != newWord[size_t(v)];
            if (!keep) ++droppedPlaces;
            table[k] = keep ? newWord[size_t(v)] : 0;
        }
    }
    entries = std::move(kept);
    if (droppedEntries == 0 && droppedPlaces == 0) return {};
    std::string what;
    if (droppedEntries > 0) what = std::to_string(droppedEntries) + " entries with a result below zero or no players";
    if (droppedPlaces > 0) {
        if (!what.empty()) what += ", ";
        what += std::to_string(droppedPlaces) + " top-ten places of the wrong team size or listed twice";
    }
    return what;
}
}  // namespace

void TakeMatchResult() {
    const tmoderule& rule = ModeRule(GameMode);
    MatchResult = tresult{};
    if (rule.recordsTime) MatchResult.time = MatchTicks + (rule.timeWithPenalty ? PenaltyTicks : 0);
    if (rule.counted == CountsDowned)
        MatchResult.count = DownedCount;
    else if (rule.counted == CountsBottles)
        MatchResult.count = WaypointNo - 1;
}

int CompareResults(const tresult& a, const tresult& b) {
    if (AllZero(a)) return -1;
    if (AllZero(b)) return 1;
    if (a.count != b.count) return a.count > b.count ? 1 : -1;
    if (a.time != b.time) return a.time < b.time ? 1 : -1;
    return 0;
}

void BuildPlayersKey(int32_t& players, std::string& key) {
    if (IsTrainingMode(GameMode)) {
        players = 1;
        key = SoloName;
        return;
    }
    std::vector<std::string> names;
    for (int i = 1; i <= SlotCount; ++i)
        if (PlayerDefs[i].active) names.push_back(PlayerDefs[i].name);
    // Plain byte order; equal names keep their slot order. The same team
    // gives the same key whatever slots its members took.
    std::stable_sort(names.begin(), names.end());
    players = int32_t(names.size());
    key.clear();
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) key += '+';
        key += names[i];
    }
}

namespace {
// The entry of a key and team size, or -1. A team key may read like a single
// name that holds a "+"; an entry is therefore found by both together.
int FindEntry(const std::vector<tscoreentry>& names, const std::string& key, int32_t players) {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i].score.players == players && SameKey(names[i].key, key)) return int(i);
    return -1;
}

int FindOrAddEntry(std::vector<tscoreentry>& names, const std::string& key, int32_t players) {
    const int found = FindEntry(names, key, players);
    if (found >= 0) return found;
    tscoreentry e;
    e.key = key;
    e.score.players = players;
    names.push_back(e);
    return int(names.size()) - 1;
}
}  // namespace

namespace {
// Files a result for the entry at index, as a finished match is filed.
bool FileResultAt(tscorestore& store, int32_t index, int32_t m, int32_t r, const tresult& result) {
    const int32_t p = store.names[size_t(index)].score.players;
    tresult& own = store.names[size_t(index)].score.results[m][r];
    if (CompareResults(result, own) <= 0) return false;
    own = result;
    if (p < 1 || p > SlotCount) return true;
    int32_t rank = 0;
    for (const tscoreentry& e : store.names)
        if (e.score.players == p && CompareResults(result, e.score.results[m][r]) <= 0) ++rank;
    if (rank < 1 || rank > TopPlaces) return true;
    auto& list = store.table[m][r][p];
    // The key leaves its old place (the places below move up) and takes its
    // new one (the places from there move down). Done in two steps, so a
    // list read from a file that had it placed above its rank cannot end up
    // naming it twice.
    for (int k = 1; k <= TopPlaces; ++k)
        if (list[k] == index + 1) {
            for (int j = k; j < TopPlaces; ++j) list[j] = list[j + 1];
            list[TopPlaces] = 0;
            break;
        }
    for (int k = TopPlaces; k > rank; --k) list[k] = list[k - 1];
    list[rank] = index + 1;
    return true;
}

// A key as entries are matched: team size and letters without their case.
std::string MatchingKey(const tscoreentry& e) {
    std::string k = std::to_string(e.score.players) + '/';
    for (char c : e.key) k += char(FoldCase(uint8_t(c)));
    return k;
}
}  // namespace

bool FileResultInto(tscorestore& store, const std::string& key, int32_t p, int32_t m, int32_t r,
                    const tresult& result, int32_t& index) {
    index = FindOrAddEntry(store.names, key, p);
    return FileResultAt(store, index, m, r, result);
}

void StoreHighScore() {
    const int32_t m = GameMode, r = RoomNo;
    int32_t p = 0;
    std::string key;
    BuildPlayersKey(p, key);
    if (m < 1 || m > ModeCount || r < 1 || r > RoomAnswerCount) return;
    // Filed in place: the store is the game's own, lent for the filing.
    tscorestore store{std::move(HiScoreNames), HiScoreTable};
    NewBest = FileResultInto(store, key, p, m, r, MatchResult, HiScoreIndex);
    HiScoreNames = std::move(store.names);
    HiScoreTable = store.table;
}

void ClearHighScores() {
    HiScoreNames.clear();
    HiScoreTable = {};
}

tscorestore HiScoreSnapshot() { return tscorestore{HiScoreNames, HiScoreTable}; }

namespace {
// The file of a store scrambled from gen's seed, written in place; gen ends
// after the last word it scrambled.
std::string WriteStoreFile(const std::vector<tscoreentry>& names, const thiscoretable& table, trandom& gen) {
    size_t blockBytes = 0;
    for (const tscoreentry& e : names) blockBytes += e.key.size() + 2;
    std::string out(HeaderBytes + blockBytes + names.size() * RecordBytes, '\0');
    uint8_t* const file = reinterpret_cast<uint8_t*>(out.data());
    SetLE32(file, gen.seed);
    // The table's numbers are put in the file's place first and scrambled
    // there, word by word.
    uint8_t* at = file + 4;
    std::memcpy(at, &table, TableBytes);
    for (size_t i = 0; i < TableWords; ++i, at += 4) {
        int32_t v;
        std::memcpy(&v, at, 4);
        SetLE32(at, uint32_t(v) ^ ScrambleWord(gen));
    }
    SetLE32(at, uint32_t(blockBytes));
    at += 4;
    uint8_t* const block = at;
    for (const tscoreentry& e : names) {
        std::memcpy(at, e.key.data(), e.key.size());
        at += e.key.size();
        *at++ = '\r';
        *at++ = '\n';
    }
    // The block's whole words are scrambled, its last few bytes stay plain.
    for (size_t i = 0; i < blockBytes / 4; ++i) SetLE32(block + 4 * i, GetLE32(block + 4 * i) ^ ScrambleWord(gen));
    int32_t words[RecordWords];
    for (const tscoreentry& e : names) {
        RecordToWords(e.score, words);
        ScrambleWords(words, RecordWords, at, gen);
        at += RecordBytes;
    }
    return out;
}
}  // namespace

std::string StoreFileBytes(const tscorestore& store, uint32_t seed) {
    trandom gen{seed};
    return WriteStoreFile(store.names, store.table, gen);
}

std::string HiScoreFileBytes() {
    Randomize();
    trandom gen{uint32_t(Random(ScrambleBound))};
    std::string out = WriteStoreFile(HiScoreNames, HiScoreTable, gen);
    // The game's generator ends where the scrambling ended.
    RandSeed = gen.seed;
    return out;
}

std::string ParseStoreFile(const std::string& bytes, tscorestore& store, std::string* dropped, trandom& gen) {
    if (dropped) dropped->clear();
    store.names = {};
    store.table = {};
    if (bytes.size() < HeaderBytes) return "the file is too short";
    const uint8_t* const file = reinterpret_cast<const uint8_t*>(bytes.data());
    uint32_t length = GetLE32(file + 4 + TableBytes);
    if (length > bytes.size() - HeaderBytes) return "the name block runs past the end of the file";
    size_t recordsAt = HeaderBytes + length;
    size_t recordBytes = bytes.size() - recordsAt;
    gen.seed = GetLE32(file);
    std::array<int32_t, TableWords> table;  // every word is filled from the file next
    UnscrambleWords(file + 4, TableWords, table.data(), gen);
    std::string block = bytes.substr(HeaderBytes, length);
    for (size_t i = 0; i < length / 4; ++i) {
        SetLE32(block, 4 * i, GetLE32(block, 4 * i) ^ ScrambleWord(gen));
    }
    // Keys end with CR LF; a lone CR or LF belongs to the key.
    std::vector<std::string> keys;
    size_t at = 0;
    while (at < block.size()) {
        size_t end = block.find("\r\n", at);
        if (end == std::string::npos) return "the name block does not end with a line end";
        keys.push_back(block.substr(at, end - at));
        at = end + 2;
    }
    if (recordBytes != keys.size() * RecordBytes) return "the names and the records that follow them do not match";
    std::vector<tscoreentry> entries(keys.size());
    int32_t w[RecordWords];
    for (size_t k = 0; k < keys.size(); ++k) {
        UnscrambleWords(file + recordsAt + k * RecordBytes, RecordWords, w, gen);
        entries[k].key = std::move(keys[k]);
        WordsToRecord(w, entries[k].score);
    }
    for (int32_t v : table)
        if (v < 0 || size_t(v) > entries.size()) return "the table points past the list of names";
    const std::string drops = DropImpossible(entries, table.data());
    if (dropped) *dropped = drops;
    store.names = std::move(entries);
    std::memcpy(static_cast<void*>(&store.table), table.data(), TableBytes);
    return {};
}

std::string ParseHiScoreFile(const std::string& bytes, std::string* dropped) {
    trandom gen{RandSeed};
    tscorestore store;
    const std::string complaint = ParseStoreFile(bytes, store, dropped, gen);
    RandSeed = gen.seed;
    if (!complaint.empty()) {
        ClearHighScores();
        return complaint;
    }
    HiScoreNames = std::move(store.names);
    HiScoreTable = store.table;
    return {};
}

void MergeStores(tscorestore& base, const tscorestore& ours) {
    // Our entries find theirs by key and team size; a file that holds a key
    // twice pairs its first with our first, its second with our second.
    std::unordered_map<std::string, std::vector<int32_t>> theirs;
    for (size_t i = 0; i < base.names.size(); ++i) theirs[MatchingKey(base.names[i])].push_back(int32_t(i));
    std::unordered_map<std::string, size_t> seen;
    std::vector<int32_t> at(ours.names.size());
    for (size_t i = 0; i < ours.names.size(); ++i) {
        const std::string k = MatchingKey(ours.names[i]);
        const size_t n = seen[k]++;
        const auto found = theirs.find(k);
        if (found != theirs.end() && n < found->second.size()) {
            at[i] = found->second[n];
            continue;
        }
        tscoreentry e;
        e.key = ours.names[i].key;
        e.score.players = ours.names[i].score.players;
        base.names.push_back(e);
        at[i] = int32_t(base.names.size()) - 1;
    }
    auto file = [&](size_t i, int m, int r) {
        const tresult& result = ours.names[i].score.results[m][r];
        if (!AllZero(result)) FileResultAt(base, at[i], m, r, result);
    };
    // Our places in the order of our lists, so that equal results of ours
    // keep the order they have here; a result filed again is no better than
    // itself and changes nothing.
    for (int m = 1; m <= ModeCount; ++m)
        for (int r = 1; r <= RoomAnswerCount; ++r)
            for (int p = 1; p <= SlotCount; ++p)
                for (int k = 1; k <= TopPlaces; ++k)
                    if (const int32_t w = ours.table[m][r][p][k]; w > 0 && size_t(w) <= ours.names.size())
                        file(size_t(w) - 1, m, r);
    for (size_t i = 0; i < ours.names.size(); ++i)
        for (int m = 1; m <= ModeCount; ++m)
            for (int r = 1; r <= RoomAnswerCount; ++r) file(i, m, r);
}

void InstallHighScoreHooks() { FileMatchResultHook = FileMatchResult; }

void LoadHighScores(const std::string& path) {
    ClearHighScores();
    RemoveStaleTempFiles(path);
    std::string bytes;
    std::string complaint, dropped;
    const tReadStatus read = ReadFileLimited(path, bytes, MaxHiScoreBytes);
    if (read == tReadStatus::missing) return;
    if (read == tReadStatus::notAFolder) {
        // Nothing is damaged: the folder itself cannot be there.
        std::fprintf(stderr, "hlidka: %s cannot be read (%s); the high scores start empty\n", path.c_str(),
                     PathProblem(path).c_str());
        return;
    }
    if (read != tReadStatus::ok)
        complaint = ReadProblem(read, MaxHiScoreBytes);
    else
        complaint = ParseHiScoreFile(bytes, &dropped);
    // What was dropped is not ours to throw away: the next save keeps the
    // file as found aside.
    if (!dropped.empty())
        std::fprintf(stderr, "hlidka: %s: dropped %s; kept the rest\n", path.c_str(), dropped.c_str());
    if (complaint.empty()) return;
    ClearHighScores();
    std::fprintf(stderr, "hlidka: %s is damaged (%s); the high scores start empty\n", path.c_str(),
                 complaint.c_str());
}

tsaveresult SaveStoreFile(const tscorestore& ours, const std::string& path) {
    tsaveresult res = SaveOwnFile(path, MaxHiScoreBytes, [&ours](const std::string* old, std::string& content) {
        tscorestore merged;
        bool damaged = false;
        if (old) {
            trandom gen;
            std::string dropped;
            damaged = !ParseStoreFile(*old, merged, &dropped, gen).empty() || !dropped.empty();
        }
        trandom seeder{ClockSeed()};
        const uint32_t seed = uint32_t(seeder.Random(ScrambleBound));
        if (merged.names.empty()) {
            // Nothing to merge with: the store is written as it stands.
            content = StoreFileBytes(ours, seed);
        } else {
            MergeStores(merged, ours);
            content = StoreFileBytes(merged, seed);
        }
        return damaged;
    });
    if (res.ok() && !res.keptAside.empty())
        std::fprintf(stderr, "hlidka: %s was damaged; it is kept as %s\n", path.c_str(), res.keptAside.c_str());
    if (!res.ok())
        std::fprintf(stderr, "hlidka: the high scores could not be saved to %s: %s\n", path.c_str(),
                     res.error.c_str());
    return res;
}

bool SaveHighScores(const std::string& path) { return SaveStoreFile(HiScoreSnapshot(), path).ok(); }
