// SPDX-License-Identifier: GPL-3.0-or-later
// hsc.tab: read the store, show the top-ten lists it fills, file a new
// result, then save it and read the saved bytes back: the second reading must
// be sound, drop nothing and give the same store. An input with an odd first
// byte holds plain words and is scrambled into a file first; one with an even
// first byte is the file.
#include <cstring>

#include "content/roster.h"
#include "fuzz/fuzz_files.h"
#include "fuzz/hsc_scramble.h"
#include "ui/UHiScore.h"
#include "ui/results.h"
#include "world/match.h"

namespace {
bool SameStore(const std::vector<tscoreentry>& names, const decltype(HiScoreTable)& table) {
    if (names.size() != HiScoreNames.size()) return false;
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i].key != HiScoreNames[i].key || names[i].score.players != HiScoreNames[i].score.players)
            return false;
        for (int m = 1; m <= ModeCount; ++m)
            for (int r = 1; r <= 3; ++r)
                if (names[i].score.results[m][r].time != HiScoreNames[i].score.results[m][r].time ||
                    names[i].score.results[m][r].count != HiScoreNames[i].score.results[m][r].count)
                    return false;
    }
    return std::memcmp(&table, &HiScoreTable, sizeof table) == 0;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The team of the match filed for every input: nothing changes it.
    InitRoster();
    PlayerDefs[1].active = PlayerDefs[2].active = true;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TBitmap picture(800, 600, pf16bit);
    if (size > MaxHiScoreBytes) return 0;  // the game refuses such a file unread
    std::string file = FuzzBytes(data, size);
    if (size > 0 && (data[0] & 1)) file = HscScramble(std::move(file));
    std::string dropped;
    if (!ParseHiScoreFile(file, &dropped).empty())
        FUZZ_CHECK(HiScoreNames.empty() && dropped.empty());

    // Every place shown names an entry of its own team size with no result
    // below zero.
    struct tlist {
        int m, r, p;
    };
    std::vector<tlist> filled;
    for (int m = 1; m <= ModeCount; ++m)
        for (int r = 1; r <= 3; ++r)
            for (int p = 1; p <= 10; ++p) {
                // Places 1 to 10 at 0 to 9: the checked index of the lists
                // would cost more than the check (3,900 places an input).
                const auto& list = HiScoreTable[m][r][p].item;
                for (size_t k = 0; k < list.size(); ++k) {
                    const int32_t word = list[k];
                    if (word == 0) continue;
                    FUZZ_CHECK(word > 0 && size_t(word) <= HiScoreNames.size());
                    const tscoreentry& e = HiScoreNames[size_t(word) - 1];
                    FUZZ_CHECK(e.score.players == p);
                    FUZZ_CHECK(e.score.results[m][r].time >= 0 && e.score.results[m][r].count >= 0);
                    for (size_t j = 0; j < k; ++j) FUZZ_CHECK(list[j] != word);
                    if (k == 0) filled.push_back({m, r, p});
                }
            }
    // Drawing a list costs more than reading the whole file: one filled list
    // is drawn per input, another one for inputs of other sizes, so a run
    // shows every list a store fills.
    if (!filled.empty()) {
        const tlist& l = filled[size % filled.size()];
        DrawResults(picture.Canvas(), l.m, l.r, l.p);
    }

    // A match as the game files it: the store grows and stays sound.
    GameMode = 1 + int32_t(size % ModeCount);
    RoomNo = 1 + int32_t(size % 3);
    MatchResult = {int32_t(size % 5000), int32_t(size % 7)};
    StoreHighScore();

    const auto names = HiScoreNames;
    const auto table = HiScoreTable;
    FUZZ_CHECK(ParseHiScoreFile(HiScoreFileBytes(), &dropped).empty());
    FUZZ_CHECK(dropped.empty());
    FUZZ_CHECK(SameStore(names, table));
    // The store goes with the input: memory an input leaves behind makes
    // libFuzzer search the whole heap for a leak.
    ClearHighScores();
    std::vector<tscoreentry>().swap(HiScoreNames);
    return 0;
}
