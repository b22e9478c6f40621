#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "content/roster.h"
#include "content/screens.h"
#include "platform/cp1250.h"
#include "platform/paths.h"
#include "platform/random.h"
#include "ui/UHiScore.h"
#include "world/hooks.h"
#include "world/match.h"

namespace {
struct HiScores : ::testing::Test {
    void SetUp() override {
        ClearHighScores();
        InitRoster();
        GameMode = 3;
        RoomNo = 1;
        NewBest = false;
        HiScoreIndex = 0;
    }
    // Files a result for the single player of that name.
    void File(const std::string& name, int32_t count, int32_t time) {
        SoloName = W(name);
        MatchResult = {time, count};
        StoreHighScore();
    }
    std::vector<std::string> List(int m = 3, int r = 1, int p = 1) {
        std::vector<std::string> out;
        for (int k = 1; k <= 10; ++k) {
            int32_t w = HiScoreTable[m][r][p][k];
            out.push_back(w == 0 ? "" : ToUtf8(HiScoreNames[size_t(w - 1)].key));
        }
        while (!out.empty() && out.back().empty()) out.pop_back();
        return out;
    }
};

TEST_F(HiScores, ResultsCompareByCountThenTime) {
    struct {
        tresult a, b;
        int expected;
    } cases[] = {
        {{0, 0}, {0, 0}, -1}, {{0, 0}, {10, 1}, -1}, {{10, 1}, {0, 0}, 1},  {{99, 2}, {10, 1}, 1},
        {{10, 1}, {99, 2}, -1}, {{10, 2}, {20, 2}, 1}, {{20, 2}, {10, 2}, -1}, {{20, 2}, {20, 2}, 0},
    };
    for (auto c : cases)
        EXPECT_EQ(CompareResults(c.a, c.b), c.expected) << c.a.count << "/" << c.a.time << " vs " << c.b.count;
}

TEST_F(HiScores, ResultsOfTheMatchByMode) {
    struct {
        int mode;
        int32_t ticks, penalty, downed, waypoint;
        tresult expected;
    } cases[] = {
        {1, 500, 0, 0, 4, {500, 3}},   {2, 500, 90, 0, 3, {590, 2}}, {3, 500, 0, 7, 0, {500, 7}},
        {4, 500, 0, 6, 0, {500, 6}},   {5, 500, 0, 9, 0, {0, 9}},    {7, 500, 0, 9, 0, {0, 0}},
        {11, 500, 0, 8, 0, {500, 8}},  {12, 500, 0, 8, 0, {500, 8}}, {13, 500, 0, 8, 0, {0, 8}},
    };
    for (auto c : cases) {
        GameMode = c.mode;
        MatchTicks = c.ticks;
        PenaltyTicks = c.penalty;
        DownedCount = c.downed;
        WaypointNo = c.waypoint;
        TakeMatchResult();
        EXPECT_EQ(MatchResult.time, c.expected.time) << c.mode;
        EXPECT_EQ(MatchResult.count, c.expected.count) << c.mode;
    }
}

TEST_F(HiScores, TeamKeysSortTheNamesWhateverTheSlots) {
    GameMode = 11;
    PlayerDefs[1].active = true;
    PlayerDefs[1].name = "Petr";
    PlayerDefs[7].active = true;
    PlayerDefs[7].name = "Jana";
    int32_t players = 0;
    std::string key;
    BuildPlayersKey(players, key);
    EXPECT_EQ(players, 2);
    EXPECT_EQ(key, "Jana+Petr");
    // Byte order of Windows-1250: "Č" sorts after every plain letter.
    PlayerDefs[3].active = true;
    PlayerDefs[3].name = W("Čeněk");
    BuildPlayersKey(players, key);
    EXPECT_EQ(ToUtf8(key), "Jana+Petr+Čeněk");
    GameMode = 2;
    SoloName = "Solo";
    BuildPlayersKey(players, key);
    EXPECT_EQ(players, 1);
    EXPECT_EQ(key, "Solo");
}

TEST_F(HiScores, AKeyIsFoundWithoutRegardToLetterCase) {
    File("Čeněk", 1, 100);
    File("čeNĚK", 2, 100);
    ASSERT_EQ(HiScoreNames.size(), 1u);
    EXPECT_TRUE(NewBest);
    EXPECT_EQ(HiScoreNames[0].score.results[3][1].count, 2);
}

TEST_F(HiScores, ATeamKeyNeverSharesAnEntryWithASingleName) {
    File("Jana+Petr", 3, 100);
    GameMode = 11;
    PlayerDefs[1].active = PlayerDefs[2].active = true;
    PlayerDefs[1].name = "Petr";
    PlayerDefs[2].name = "Jana";
    MatchResult = {200, 1};
    StoreHighScore();
    ASSERT_EQ(HiScoreNames.size(), 2u);
    EXPECT_EQ(HiScoreIndex, 1);
    EXPECT_EQ(HiScoreTable[11][1][2][1], 2);
}

TEST_F(HiScores, RankingRules) {
    File("A", 5, 100);
    EXPECT_TRUE(NewBest) << "a new key's first counted result is always a best";
    EXPECT_EQ(List(), (std::vector<std::string>{"A"}));
    File("B", 5, 100);
    EXPECT_EQ(List(), (std::vector<std::string>{"A", "B"})) << "an equal result ranks behind";
    File("B", 5, 100);
    EXPECT_FALSE(NewBest) << "equalling one's own best changes nothing";
    File("C", 6, 100);
    EXPECT_EQ(List(), (std::vector<std::string>{"C", "A", "B"}));
    File("A", 4, 10);
    EXPECT_FALSE(NewBest);
    EXPECT_EQ(HiScoreNames[0].score.results[3][1].count, 5) << "a worse match keeps the stored best";
}

TEST_F(HiScores, AnImproverMovesUpAndANewcomerPushesTheTenthOut) {
    for (int i = 0; i < 10; ++i) File(std::string(1, char('A' + i)), 20 - i, 100);
    EXPECT_EQ(List(), (std::vector<std::string>{"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"}));
    File("G", 19, 50);  // from place 7 to place 2
    EXPECT_EQ(List(), (std::vector<std::string>{"A", "G", "B", "C", "D", "E", "F", "H", "I", "J"}));
    File("X", 19, 60);  // a new key ranked 3rd
    EXPECT_EQ(List(), (std::vector<std::string>{"A", "G", "X", "B", "C", "D", "E", "F", "H", "I"}));
    File("Y", 1, 1);  // eleventh: stored in its own record only
    EXPECT_TRUE(NewBest);
    EXPECT_EQ(List().back(), "I");
    EXPECT_EQ(HiScoreNames.back().score.results[3][1].count, 1);
}

TEST_F(HiScores, ListsAreKeptPerModeRoomAndPlayerCount) {
    File("A", 5, 100);
    RoomNo = 2;
    File("B", 5, 100);
    GameMode = 4;
    File("C", 5, 100);
    EXPECT_EQ(List(3, 1), (std::vector<std::string>{"A"}));
    EXPECT_EQ(List(3, 2), (std::vector<std::string>{"B"}));
    EXPECT_EQ(List(4, 2), (std::vector<std::string>{"C"}));
}

TEST_F(HiScores, TheEndOfAMatchFilesOnlyCountedResults) {
    ASSERT_NE(FileMatchResultHook, nullptr);
    ScrMatch = true;
    GameMode = 1;
    RoomNo = 1;
    TourBothRooms = false;
    MatchAborted = true;
    WaypointNo = 1;  // no marker taken
    NewBest = true;
    EndMatch();
    EXPECT_TRUE(ScrResults);
    EXPECT_FALSE(NewBest);
    EXPECT_TRUE(HiScoreNames.empty()) << "not even the key is added";
    WaypointNo = 3;
    MatchTicks = 400;
    EndMatch();
    EXPECT_TRUE(NewBest);
    EXPECT_EQ(HiScoreNames.size(), 1u);
    EXPECT_EQ(HiScoreTable[1][1][1][1], 1);
}

struct HiScoreFile : HiScores {
    std::string path;
    void SetUp() override {
        HiScores::SetUp();
        path = (std::filesystem::temp_directory_path() /
                ("hsc-test-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".tab"))
                   .string();
        std::filesystem::remove(path);
        std::filesystem::remove(path + ".damaged");
    }
    void TearDown() override {
        std::filesystem::remove(path);
        std::filesystem::remove(path + ".damaged");
    }
    void Fill() {
        File("Hráč", 3, 400);
        File("Žofie", 3, 300);
        File("abc", 1, 9);  // a 3-byte key: the name block has plain tail bytes
        GameMode = 12;
        RoomNo = 2;
        PlayerDefs[1].active = PlayerDefs[4].active = true;
        MatchResult = {777, 4};
        StoreHighScore();
    }
};

TEST_F(HiScoreFile, WhatIsSavedReadsBackTheSameAndEverySaveIsScrambledAfresh) {
    Fill();
    auto names = HiScoreNames;
    auto table = HiScoreTable;
    ASSERT_TRUE(SaveHighScores(path));
    std::string first;
    ASSERT_TRUE(ReadWholeFile(path, first));
    // seed, table, length, names with CR LF, one record of 316 bytes per key
    size_t block = 0;
    for (const auto& e : names) block += e.key.size() + 2;
    EXPECT_EQ(first.size(), 4 + 15600 + 4 + block + 316 * names.size());

    ClearHighScores();
    LoadHighScores(path);
    ASSERT_EQ(HiScoreNames.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(HiScoreNames[i].key, names[i].key);
        EXPECT_EQ(HiScoreNames[i].score.players, names[i].score.players);
        for (int m = 1; m <= 13; ++m)
            for (int r = 1; r <= 3; ++r) {
                EXPECT_EQ(HiScoreNames[i].score.results[m][r].time, names[i].score.results[m][r].time);
                EXPECT_EQ(HiScoreNames[i].score.results[m][r].count, names[i].score.results[m][r].count);
            }
    }
    EXPECT_EQ(std::memcmp(&HiScoreTable, &table, sizeof table), 0);

    ASSERT_TRUE(SaveHighScores(path));
    std::string second;
    ASSERT_TRUE(ReadWholeFile(path, second));
    EXPECT_EQ(first.size(), second.size());
    EXPECT_NE(first.substr(0, 4), second.substr(0, 4));
    EXPECT_NE(first, second);
}

TEST_F(HiScoreFile, TheScramblingFollowsTheGeneratorFromTheStoredSeed) {
    File("abcd", 1, 1);
    std::string bytes = HiScoreFileBytes();
    auto word = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
               uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
    };
    RandSeed = word(0);
    // The table's first word holds entry 1 at mode 3, room 1, one player, rank 1.
    for (size_t i = 0; i < 3900; ++i) {
        uint32_t plain = word(4 + 4 * i) ^ uint32_t(Random(0x7FFFFFFF));
        EXPECT_EQ(plain, i == 600 ? 1u : 0u) << i;
    }
    EXPECT_EQ(word(15604), 6u) << "the name block's length is stored plain";
    uint32_t name = word(15608) ^ uint32_t(Random(0x7FFFFFFF));
    EXPECT_EQ(name, uint32_t('a' | 'b' << 8 | 'c' << 16 | 'd' << 24));
    EXPECT_EQ(bytes.substr(15612, 2), "\r\n") << "the tail of the block is plain";
    EXPECT_EQ(word(15614) ^ uint32_t(Random(0x7FFFFFFF)), 1u) << "players";
}

TEST_F(HiScoreFile, AMissingFileIsAnEmptyStore) {
    Fill();
    testing::internal::CaptureStderr();
    LoadHighScores(path);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(HiScoreNames.empty());
}

TEST_F(HiScoreFile, DamagedFilesGiveAnEmptyStoreAndAreKeptAside) {
    Fill();
    std::string good = HiScoreFileBytes();
    auto withWord = [&](std::string b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (8 * i));
        return b;
    };
    // A table word pointing past the list: scramble a 99 in with the file's own seed.
    std::string pastList = good;
    {
        RandSeed = uint32_t(uint8_t(good[0])) | uint32_t(uint8_t(good[1])) << 8 | uint32_t(uint8_t(good[2])) << 16 |
                   uint32_t(uint8_t(good[3])) << 24;
        uint32_t draw = uint32_t(Random(0x7FFFFFFF));
        pastList = withWord(good, 4, 99u ^ draw);
    }
    struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"cut inside the table", good.substr(0, 1000)},
        {"cut inside the records", good.substr(0, good.size() - 5)},
        {"a record too many", good + std::string(316, '\0')},
        {"name block longer than the file", withWord(good, 15604, 0x7FFFFFF0)},
        {"negative name block length", withWord(good, 15604, 0xFFFFFFFF)},
        {"name block one byte short", withWord(good, 15604, uint32_t(good.size()))},
        {"table word past the list", pastList},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::ofstream f(path, std::ios::binary);
            f << c.bytes;
        }
        Fill();
        testing::internal::CaptureStderr();
        LoadHighScores(path);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(HiScoreNames.empty());
        EXPECT_EQ(HiScoreTable[3][1][1][1], 0);
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        std::string now;
        ASSERT_TRUE(ReadWholeFile(path, now));
        EXPECT_EQ(now, c.bytes) << "left untouched";
        File("New", 1, 1);
        ASSERT_TRUE(SaveHighScores(path));
        std::string kept;
        ASSERT_TRUE(ReadWholeFile(path + ".damaged", kept));
        EXPECT_EQ(kept, c.bytes);
        LoadHighScores(path);
        EXPECT_EQ(HiScoreNames.size(), 1u);
    }
}

TEST_F(HiScoreFile, ADamagedStoreThatCannotBeKeptAsideIsNotOverwritten) {
    const std::string damaged = "not a high-score file";
    {
        std::ofstream f(path, std::ios::binary);
        f << damaged;
    }
    // A folder in the way makes the copy fail.
    std::filesystem::create_directory(path + ".damaged");
    testing::internal::CaptureStderr();
    LoadHighScores(path);
    File("New", 1, 1);
    EXPECT_FALSE(SaveHighScores(path));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("not replaced"), std::string::npos) << err;
    std::string now;
    ASSERT_TRUE(ReadWholeFile(path, now));
    EXPECT_EQ(now, damaged);
    std::filesystem::remove(path + ".damaged");
    ASSERT_TRUE(SaveHighScores(path));
    std::string kept;
    ASSERT_TRUE(ReadWholeFile(path + ".damaged", kept));
    EXPECT_EQ(kept, damaged);
}

TEST_F(HiScoreFile, AFailedSaveSaysSoAndLeavesTheOldFile) {
    Fill();
    ASSERT_TRUE(SaveHighScores(path));
    std::string before;
    ASSERT_TRUE(ReadWholeFile(path, before));
    std::filesystem::create_directory(path + ".new");  // the new file cannot be made
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SaveHighScores(path));
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    std::filesystem::remove(path + ".new");
    std::string after;
    ASSERT_TRUE(ReadWholeFile(path, after));
    EXPECT_EQ(before, after);
}
}  // namespace
