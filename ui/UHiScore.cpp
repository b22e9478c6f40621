// SPDX-License-Identifier: GPL-3.0-or-later
// UHiScore, the high-score unit: the store of best results and top tens,
// filing a finished match, and the scrambled hsc.tab file.
#include "ui/UHiScore.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <type_traits>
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

// The path of a damaged store found at start: it is kept aside, not
// overwritten, when the store is next saved.
std::string damagedPath;

void FileMatchResult() {
    TakeMatchResult();
    if (MatchResult.count > 0)
        StoreHighScore();
    else
        NewBest = false;
}

bool AllZero(const tresult& r) { return r.time == 0 && r.count == 0; }

// The file holds the table mode by mode, room by room, team size by team
// size, place by place: the order of the nested arrays in memory, so the
// table is copied whole.
static_assert(sizeof(HiScoreTable) == TableBytes && std::is_trivially_copyable_v<decltype(HiScoreTable)>);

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
uint32_t ScrambleWord() { return uint32_t(Random(ScrambleBound)); }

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
std::string DropImpossible(std::vector<tscoreentry>& entries, std::vector<int32_t>& table) {
    std::vector<int32_t> newWord(entries.size() + 1, 0);
    std::vector<tscoreentry> kept;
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

void StoreHighScore() {
    const int32_t m = GameMode, r = RoomNo;
    int32_t p = 0;
    std::string key;
    BuildPlayersKey(p, key);
    if (m < 1 || m > ModeCount || r < 1 || r > RoomAnswerCount) return;
    // A team key may read like a single name that holds a "+"; an entry is
    // therefore found by its key and its number of players together.
    int found = -1;
    for (size_t i = 0; i < HiScoreNames.size(); ++i) {
        if (HiScoreNames[i].score.players == p && SameKey(HiScoreNames[i].key, key)) {
            found = int(i);
            break;
        }
    }
    if (found < 0) {
        tscoreentry e;
        e.key = key;
        e.score.players = p;
        HiScoreNames.push_back(e);
        found = int(HiScoreNames.size()) - 1;
    }
    HiScoreIndex = found;
    tresult& own = HiScoreNames[size_t(found)].score.results[m][r];
    NewBest = CompareResults(MatchResult, own) > 0;
    if (!NewBest) return;
    own = MatchResult;
    if (p < 1 || p > SlotCount) return;
    int32_t rank = 0;
    for (const tscoreentry& e : HiScoreNames)
        if (e.score.players == p && CompareResults(MatchResult, e.score.results[m][r]) <= 0) ++rank;
    if (rank < 1 || rank > TopPlaces) return;
    auto& list = HiScoreTable[m][r][p];
    // The key leaves its old place (the places below move up) and takes its
    // new one (the places from there move down). Done in two steps, so a
    // list read from a file that had it placed above its rank cannot end up
    // naming it twice.
    for (int k = 1; k <= TopPlaces; ++k)
        if (list[k] == HiScoreIndex + 1) {
            for (int j = k; j < TopPlaces; ++j) list[j] = list[j + 1];
            list[TopPlaces] = 0;
            break;
        }
    for (int k = TopPlaces; k > rank; --k) list[k] = list[k - 1];
    list[rank] = HiScoreIndex + 1;
}

void ClearHighScores() {
    HiScoreNames.clear();
    HiScoreTable = {};
}

std::string HiScoreFileBytes() {
    Randomize();
    uint32_t seed = ScrambleWord();
    std::string out;
    PutLE32(out, seed);
    RandSeed = seed;
    std::vector<int32_t> table(TableWords);
    std::memcpy(table.data(), &HiScoreTable, TableBytes);
    out.resize(4 + TableBytes);
    for (size_t i = 0; i < TableWords; ++i) SetLE32(out, 4 + 4 * i, uint32_t(table[i]) ^ ScrambleWord());
    std::string block;
    for (const tscoreentry& e : HiScoreNames) block += e.key + "\r\n";
    PutLE32(out, uint32_t(block.size()));
    size_t words = block.size() / 4;
    for (size_t i = 0; i < words; ++i) PutLE32(out, GetLE32(block, 4 * i) ^ ScrambleWord());
    out.append(block, 4 * words, std::string::npos);
    int32_t w[RecordWords];
    for (const tscoreentry& e : HiScoreNames) {
        RecordToWords(e.score, w);
        for (size_t i = 0; i < RecordWords; ++i) PutLE32(out, uint32_t(w[i]) ^ ScrambleWord());
    }
    return out;
}

std::string ParseHiScoreFile(const std::string& bytes, std::string* dropped) {
    if (dropped) dropped->clear();
    ClearHighScores();
    if (bytes.size() < HeaderBytes) return "the file is too short";
    uint32_t length = GetLE32(bytes, 4 + TableBytes);
    if (length > bytes.size() - HeaderBytes) return "the name block runs past the end of the file";
    size_t recordsAt = HeaderBytes + length;
    size_t recordBytes = bytes.size() - recordsAt;
    RandSeed = GetLE32(bytes, 0);
    std::vector<int32_t> table(TableWords);
    for (size_t i = 0; i < TableWords; ++i) table[i] = int32_t(GetLE32(bytes, 4 + 4 * i) ^ ScrambleWord());
    std::string block = bytes.substr(HeaderBytes, length);
    for (size_t i = 0; i < length / 4; ++i) {
        SetLE32(block, 4 * i, GetLE32(block, 4 * i) ^ ScrambleWord());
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
        for (size_t i = 0; i < RecordWords; ++i)
            w[i] = int32_t(GetLE32(bytes, recordsAt + k * RecordBytes + 4 * i) ^ ScrambleWord());
        entries[k].key = std::move(keys[k]);
        WordsToRecord(w, entries[k].score);
    }
    for (int32_t v : table)
        if (v < 0 || size_t(v) > entries.size()) return "the table points past the list of names";
    const std::string drops = DropImpossible(entries, table);
    if (dropped) *dropped = drops;
    HiScoreNames = std::move(entries);
    std::memcpy(static_cast<void*>(&HiScoreTable), table.data(), TableBytes);
    return {};
}

void InstallHighScoreHooks() { FileMatchResultHook = FileMatchResult; }

void LoadHighScores(const std::string& path) {
    ClearHighScores();
    damagedPath.clear();
    RemoveStaleTempFiles(path);
    std::string bytes;
    std::string complaint, dropped;
    const tReadStatus read = ReadFileLimited(path, bytes, MaxHiScoreBytes);
    if (read == tReadStatus::missing) return;
    if (read != tReadStatus::ok)
        complaint = ReadProblem(read, MaxHiScoreBytes);
    else
        complaint = ParseHiScoreFile(bytes, &dropped);
    if (!dropped.empty()) {
        // The file as found is kept aside at the next save: what was dropped
        // is not ours to throw away.
        damagedPath = path;
        std::fprintf(stderr, "hlidka: %s: dropped %s; kept the rest\n", path.c_str(), dropped.c_str());
    }
    if (complaint.empty()) return;
    damagedPath = path;
    ClearHighScores();
    std::fprintf(stderr, "hlidka: %s is damaged (%s); the high scores start empty\n", path.c_str(),
                 complaint.c_str());
}

namespace {
// Copies the damaged store to the first free name of hsc.tab.damaged,
// hsc.tab.damaged.1, ...: a copy kept before is never overwritten.
bool KeepAside(const std::string& path, std::string& error) {
    for (int n = 0; n < MaxKeptAside; ++n) {
        const std::string aside = path + ".damaged" + (n == 0 ? std::string() : "." + std::to_string(n));
        std::error_code ec;
        if (std::filesystem::symlink_status(aside, ec).type() != std::filesystem::file_type::not_found) continue;
        if (std::filesystem::copy_file(path, aside, std::filesystem::copy_options::none, ec)) return true;
        if (ec == std::errc::file_exists) continue;
        error = aside + ": " + ec.message();
        return false;
    }
    error = "every name up to " + path + ".damaged." + std::to_string(MaxKeptAside - 1) + " is taken";
    return false;
}
}  // namespace

bool SaveHighScores(const std::string& path) {
    std::string bytes = HiScoreFileBytes();
    if (damagedPath == path) {
        // Whatever is left of a damaged store is not ours to throw away.
        std::string error;
        if (!KeepAside(path, error)) {
            // Without the copy, saving would be the end of the old file.
            std::fprintf(stderr, "hlidka: %s was not replaced: it could not be kept aside (%s)\n", path.c_str(),
                         error.c_str());
            return false;
        }
        damagedPath.clear();
    }
    std::string error;
    if (WriteFileAtomically(path, bytes, &error)) return true;
    std::fprintf(stderr, "hlidka: the high scores could not be saved to %s: %s\n", path.c_str(), error.c_str());
    return false;
}
