// hsc.tab: read the store, show the top-ten lists it fills, file a new
// result, then save and read it back: the second reading must be sound and
// give the same store. An input with an odd first byte holds plain words and
// is scrambled into a file first; one with an even first byte is the file.
#include <cstring>
#include <filesystem>

#include "content/roster.h"
#include "fuzz/fuzz_files.h"
#include "fuzz/hsc_scramble.h"
#include "platform/paths.h"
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TBitmap picture(800, 600, pf16bit);
    const std::string path = FuzzDir() + "hsc.tab";
    // Damaged stores are kept aside at every save; start each input clean.
    for (const auto& e : std::filesystem::directory_iterator(FuzzDir())) std::filesystem::remove(e.path());
    if (size > 0 && (data[0] & 1)) {
        const std::string file = HscScramble(std::string(reinterpret_cast<const char*>(data), size));
        FuzzWrite(path, reinterpret_cast<const uint8_t*>(file.data()), file.size());
    } else {
        FuzzWrite(path, data, size);
    }
    LoadHighScores(path);

    // Every place shown names an entry of its own team size with no result below zero.
    int shown = 0;
    for (int m = 1; m <= ModeCount; ++m)
        for (int r = 1; r <= 3; ++r)
            for (int p = 1; p <= 10; ++p)
                for (int k = 1; k <= 10; ++k) {
                    const int32_t word = HiScoreTable[m][r][p][k];
                    if (word == 0) continue;
                    FUZZ_CHECK(word > 0 && size_t(word) <= HiScoreNames.size());
                    const tscoreentry& e = HiScoreNames[size_t(word) - 1];
                    FUZZ_CHECK(e.score.players == p);
                    FUZZ_CHECK(e.score.results[m][r].time >= 0 && e.score.results[m][r].count >= 0);
                    for (int j = 1; j < k; ++j) FUZZ_CHECK(HiScoreTable[m][r][p][j] != word);
                    // Drawing text is slow: a few lists per input show enough.
                    if (k == 1 && shown++ < 3) DrawResults(picture.Canvas(), m, r, p);
                }

    // A match as the game files it: the store grows and stays sound.
    InitRoster();
    GameMode = 1 + int32_t(size % ModeCount);
    RoomNo = 1 + int32_t(size % 3);
    PlayerDefs[1].active = PlayerDefs[2].active = true;
    MatchResult = {int32_t(size % 5000), int32_t(size % 7)};
    StoreHighScore();

    const auto names = HiScoreNames;
    const auto table = HiScoreTable;
    FUZZ_CHECK(SaveHighScores(path));
    LoadHighScores(path);
    FUZZ_CHECK(SameStore(names, table));
    return 0;
}
