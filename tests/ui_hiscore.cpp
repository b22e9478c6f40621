// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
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
#include "world/session.h"

namespace {
struct HiScores : ::testing::Test {
    void SetUp() override {
        InstallHighScoreHooks();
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
    GameMode = 1;
    RoomNo = 1;
    TourBothRooms = false;
    MatchAborted = true;
    WaypointNo = 1;  // no marker taken
    NewBest = true;
    // The store is saved right away whenever a match has changed it.
    static int changes;
    changes = 0;
    HighScoresChangedHook = [] { ++changes; };
    EndMatch();
    CarryOutEvents(GameEventCalls());
    EXPECT_FALSE(NewBest);
    EXPECT_TRUE(HiScoreNames.empty()) << "not even the key is added";
    EXPECT_EQ(changes, 0);
    WaypointNo = 3;
    MatchTicks = 400;
    EndMatch();
    CarryOutEvents(GameEventCalls());
    EXPECT_TRUE(NewBest);
    EXPECT_EQ(HiScoreNames.size(), 1u);
    EXPECT_EQ(HiScoreTable[1][1][1][1], 1);
    EXPECT_EQ(changes, 1);
    EndMatch();  // the same result again is no new best
    CarryOutEvents(GameEventCalls());
    EXPECT_EQ(changes, 1);
    HighScoresChangedHook = nullptr;
}

struct HiScoreFile : HiScores {
    std::string path;
    void SetUp() override {
        HiScores::SetUp();
        path = (std::filesystem::temp_directory_path() /
                ("hsc-test-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".tab"))
                   .string();
        RemoveAll();
    }
    void TearDown() override { RemoveAll(); }
    // The store, its kept copies and any temporary file of a save.
    void RemoveAll() {
        const std::string name = std::filesystem::path(path).filename().string();
        for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
            if (e.path().filename().string().rfind(name, 0) == 0) std::filesystem::remove_all(e.path());
    }
    std::vector<std::string> LeftBeside() {
        std::vector<std::string> left;
        const std::string name = std::filesystem::path(path).filename().string();
        for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
            if (e.path().filename().string().rfind(name + ".new", 0) == 0) left.push_back(e.path().string());
        return left;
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
        for (int m = 1; m <= ModeCount; ++m)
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
        std::filesystem::remove(path + ".damaged");  // each case's copy is read back from there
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

TEST_F(HiScoreFile, EachDamagedStoreIsKeptAsideUnderANameOfItsOwn) {
    const std::string damaged[] = {"first damaged store", "second", "third"};
    const std::string kept[] = {path + ".damaged", path + ".damaged.1", path + ".damaged.2"};
    for (int i = 0; i < 3; ++i) {
        std::ofstream(path, std::ios::binary) << damaged[i];
        testing::internal::CaptureStderr();
        LoadHighScores(path);
        testing::internal::GetCapturedStderr();
        File("New", 1, 1);
        ASSERT_TRUE(SaveHighScores(path));
    }
    for (int i = 0; i < 3; ++i) {
        std::string bytes;
        ASSERT_TRUE(ReadWholeFile(kept[i], bytes)) << kept[i];
        EXPECT_EQ(bytes, damaged[i]);
    }
}

TEST_F(HiScoreFile, ADamagedStoreThatCannotBeKeptAsideIsNotOverwritten) {
    const std::string damaged = "not a high-score file";
    {
        std::ofstream f(path, std::ios::binary);
        f << damaged;
    }
    // Every name a copy could take is in use.
    for (int n = 0; n < MaxKeptAside; ++n)
        std::filesystem::create_directory(path + ".damaged" + (n ? "." + std::to_string(n) : ""));
    testing::internal::CaptureStderr();
    LoadHighScores(path);
    File("New", 1, 1);
    EXPECT_FALSE(SaveHighScores(path));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("not replaced"), std::string::npos) << err;
    std::string now;
    ASSERT_TRUE(ReadWholeFile(path, now));
    EXPECT_EQ(now, damaged);
    std::filesystem::remove(path + ".damaged.7");
    ASSERT_TRUE(SaveHighScores(path));
    std::string kept;
    ASSERT_TRUE(ReadWholeFile(path + ".damaged.7", kept));
    EXPECT_EQ(kept, damaged);
}

TEST_F(HiScoreFile, AFailedSaveSaysSoAndLeavesTheOldFileAndNoTemporaryOne) {
    Fill();
    ASSERT_TRUE(SaveHighScores(path));
    std::string before;
    ASSERT_TRUE(ReadWholeFile(path, before));
    // A disk that fills up: no file may grow past 1000 bytes for the save.
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    testing::internal::CaptureStderr();
    const bool saved = SaveHighScores(path);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_FALSE(saved);
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    std::string after;
    ASSERT_TRUE(ReadWholeFile(path, after));
    EXPECT_EQ(before, after);
    EXPECT_EQ(LeftBeside(), std::vector<std::string>{});
}

// Only a regular file of a sane size is read as the store; anything else is
// a damaged store and the game goes on with an empty one. A folder path that
// runs through a file is no damage: the message says which part is wrong.
TEST_F(HiScoreFile, WhatIsNotAStoreFileGivesAnEmptyStore) {
    const struct {
        const char* what;
        std::function<void(const std::string&)> make;
        const char* read;  // what is read, after the store's path
        const char* says;
    } cases[] = {
        {"a link to /dev/zero", [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); }, "",
         "is damaged (not a regular file)"},
        {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); }, "",
         "is damaged (not a regular file)"},
        {"a link to itself", [](const std::string& p) { std::filesystem::create_symlink(p, p); }, "",
         "is damaged (a loop of symbolic links)"},
        {"larger than the limit",
         [](const std::string& p) {
             std::ofstream(p, std::ios::binary) << "x";
             std::filesystem::resize_file(p, MaxHiScoreBytes + 1);
         },
         "", "is damaged (larger than"},
        {"in a folder that is a file", [](const std::string& p) { std::ofstream(p) << ""; }, "/hlidka/hsc.tab",
         ".tab: not a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveAll();
        c.make(path);
        Fill();
        testing::internal::CaptureStderr();
        LoadHighScores(path + c.read);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_TRUE(HiScoreNames.empty());
    }
}

// Entries no game could have written go, with the places that name them, and
// so do places of the wrong team size or listed twice; the rest stays and
// the positions are renumbered.
TEST_F(HiScoreFile, ImpossibleEntriesAreDroppedAndTheRestKept) {
    File("Ann", 5, 100);   // entry 1
    File("Bob", 4, 100);   // entry 2
    File("Cyd", 3, 100);   // entry 3
    File("Dan", 2, 100);   // entry 4
    ASSERT_EQ(List(), (std::vector<std::string>{"Ann", "Bob", "Cyd", "Dan"}));
    const struct {
        const char* what;
        std::function<void()> spoil;
        std::vector<std::string> keys, list;
    } cases[] = {
        {"a time below zero", [] { HiScoreNames[1].score.results[7][2].time = -5; },
         {"Ann", "Cyd", "Dan"}, {"Ann", "", "Cyd", "Dan"}},
        {"a count below zero", [] { HiScoreNames[0].score.results[3][1].count = -1; },
         {"Bob", "Cyd", "Dan"}, {"", "Bob", "Cyd", "Dan"}},
        {"a team of no one", [] { HiScoreNames[3].score.players = 0; }, {"Ann", "Bob", "Cyd"}, {"Ann", "Bob", "Cyd"}},
        {"a place naming a team of two", [] { HiScoreNames[2].score.players = 2; },
         {"Ann", "Bob", "Cyd", "Dan"}, {"Ann", "Bob", "", "Dan"}},
        {"an entry listed twice", [] { HiScoreTable[3][1][1][4] = 1; },
         {"Ann", "Bob", "Cyd", "Dan"}, {"Ann", "Bob", "Cyd"}},
    };
    const auto names = HiScoreNames;
    const auto table = HiScoreTable;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HiScoreNames = names;
        HiScoreTable = table;
        c.spoil();
        std::ofstream(path, std::ios::binary) << HiScoreFileBytes();
        testing::internal::CaptureStderr();
        LoadHighScores(path);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find("dropped"), std::string::npos) << err;
        std::vector<std::string> keys;
        for (const auto& e : HiScoreNames) keys.push_back(ToUtf8(e.key));
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(List(), c.list);
        // The file as found is kept aside when the store is next saved.
        std::filesystem::remove(path + ".damaged");
        ASSERT_TRUE(SaveHighScores(path));
        EXPECT_TRUE(std::filesystem::exists(path + ".damaged"));
    }
}

// A list read from a file may place a key above the rank its result earns;
// a better result then must move it, not list it a second time.
TEST_F(HiScores, ABetterResultNeverListsAKeyTwice) {
    File("Ann", 5, 100);
    File("Bob", 4, 100);
    File("Cyd", 3, 100);
    std::swap(HiScoreTable[3][1][1][1], HiScoreTable[3][1][1][3]);  // Cyd first, Ann third
    File("Cyd", 4, 50);  // ranks second now
    EXPECT_EQ(List(), (std::vector<std::string>{"Bob", "Cyd", "Ann"}));
}

// Two copies of the game saving the same store at once: each save goes
// through a file of its own under the folder's lock, so after every round
// the store reads whole and holds what both filed.
TEST_F(HiScoreFile, TwoGamesSavingAtOnceLoseNothingOfEachOther) {
    constexpr int Rounds = 5, SavesPerRound = 10;
    std::string stores[2];
    for (int g = 0; g < 2; ++g) {
        ClearHighScores();
        File(g == 0 ? "first game" : "second game", 3, 100 + g);
        File("both", 2, 50 - g);
        stores[g] = HiScoreFileBytes();
    }
    for (int round = 0; round < Rounds; ++round) {
        SCOPED_TRACE(round);
        std::filesystem::remove(path);
        pid_t games[2];
        for (int g = 0; g < 2; ++g) {
            games[g] = ::fork();
            ASSERT_GE(games[g], 0);
            if (games[g] == 0) {
                ParseHiScoreFile(stores[g]);
                bool ok = true;
                for (int i = 0; i < SavesPerRound; ++i) ok = SaveHighScores(path) && ok;
                ::_exit(ok ? 0 : 1);
            }
        }
        for (pid_t game : games) {
            int status = 0;
            ASSERT_EQ(::waitpid(game, &status, 0), game);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed";
        }
        std::string bytes;
        ASSERT_TRUE(ReadWholeFile(path, bytes));
        EXPECT_EQ(ParseHiScoreFile(bytes), "");
        EXPECT_EQ(HiScoreNames.size(), 3u);
        EXPECT_EQ(List(), (std::vector<std::string>{"first game", "second game", "both"}));
        // "both" keeps the better of its two times.
        for (const auto& e : HiScoreNames)
            if (e.key == "both") {
                EXPECT_EQ(e.score.results[3][1].time, 49);
            }
        EXPECT_EQ(LeftBeside(), std::vector<std::string>{});
    }
}

// Another copy of the game saved while this one ran: saving merges this
// copy's results into the file, key by key, and ranks them as filing does.
TEST_F(HiScoreFile, ASaveMergesWhatAnotherCopyFiledMeanwhile) {
    // What both copies read at their start.
    File("Ann", 5, 100);
    File("Bob", 4, 100);
    ASSERT_TRUE(SaveHighScores(path));
    const tscorestore start = HiScoreSnapshot();

    // Copy B: a new best, Bob's improvement, a tie filed first, a team.
    File("Cyd", 6, 50);
    File("Bob", 5, 90);
    File("Eve", 5, 100);
    for (int i = 0; i < 10; ++i) {  // fills the list of mode 3 in the pub
        RoomNo = 2;
        File("P" + std::to_string(i), 9, 100);
    }
    RoomNo = 1;
    GameMode = 12;
    PlayerDefs[1].active = PlayerDefs[2].active = true;
    PlayerDefs[1].name = "JANA";
    PlayerDefs[2].name = "PETR";
    MatchResult = {700, 4};
    StoreHighScore();
    ASSERT_TRUE(SaveHighScores(path));

    // Copy A, started from the same file: its own results, then its save.
    HiScoreNames = start.names;
    HiScoreTable = start.table;
    GameMode = 3;
    File("Ann", 5, 80);   // better than the file's
    File("Dan", 5, 100);  // ties with Eve, who was filed first
    RoomNo = 2;
    File("Dan", 1, 100);  // eleventh in a full list: kept in the record only
    RoomNo = 1;
    GameMode = 12;
    PlayerDefs[1].name = "Jana";  // the same team in other letters
    PlayerDefs[2].name = "Petr";
    MatchResult = {600, 4};
    StoreHighScore();
    const auto ours = HiScoreSnapshot();
    ASSERT_TRUE(SaveHighScores(path));
    EXPECT_EQ(HiScoreNames.size(), ours.names.size()) << "the game's own store is left as it is";

    LoadHighScores(path);
    std::vector<std::string> keys;
    for (const auto& e : HiScoreNames) keys.push_back(ToUtf8(e.key));
    std::vector<std::string> expected = {"Ann", "Bob", "Cyd", "Eve"};
    for (int i = 0; i < 10; ++i) expected.push_back("P" + std::to_string(i));
    expected.insert(expected.end(), {"JANA+PETR", "Dan"});
    EXPECT_EQ(keys, expected) << "the file's entries first, ours after them";
    EXPECT_EQ(List(3, 1, 1), (std::vector<std::string>{"Cyd", "Ann", "Bob", "Eve", "Dan"}));
    EXPECT_EQ(HiScoreNames[0].score.results[3][1].time, 80) << "Ann keeps our better time";
    EXPECT_EQ(HiScoreNames[1].score.results[3][1].time, 90) << "Bob keeps the file's better result";
    EXPECT_EQ(List(3, 2, 1).size(), 10u);
    EXPECT_EQ(List(3, 2, 1).back(), "P9");
    EXPECT_EQ(HiScoreNames.back().score.results[3][2].count, 1) << "Dan's result in the pub is in his record";
    EXPECT_EQ(List(12, 1, 2), (std::vector<std::string>{"JANA+PETR"}));
    EXPECT_EQ(HiScoreNames[14].score.results[12][1].time, 600);

    // Saving again changes nothing: what is ours is in the file already.
    std::string once, twice;
    ASSERT_TRUE(ReadWholeFile(path, once));
    HiScoreNames = ours.names;
    HiScoreTable = ours.table;
    ASSERT_TRUE(SaveHighScores(path));
    ASSERT_TRUE(ReadWholeFile(path, twice));
    tscorestore a, b;
    trandom gen;
    ASSERT_EQ(ParseStoreFile(once, a, nullptr, gen), "");
    ASSERT_EQ(ParseStoreFile(twice, b, nullptr, gen), "");
    EXPECT_EQ(std::memcmp(&a.table, &b.table, sizeof a.table), 0);
    EXPECT_EQ(a.names.size(), b.names.size());
}

// Temporary files of saves a killed game left are removed at the next start;
// one a running game is writing, and anything not of that pattern, stay.
TEST_F(HiScoreFile, LeftoverTemporaryFilesAreRemovedAtTheNextStart) {
    const std::string stale = path + ".new-Ab12Cd", held = path + ".new-Held01";
    const std::string others[] = {path + ".new-toolong1", path + ".new-ab.123", path + ".damaged", path + "x.new-Ab12Cd"};
    for (const std::string& f : others) std::ofstream(f) << "keep";
    std::ofstream(stale) << "half a save";
    std::ofstream(held) << "being written";
    const int fd = ::open(held.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    LoadHighScores(path);
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(held));
    for (const std::string& f : others) EXPECT_TRUE(std::filesystem::exists(f)) << f;
    ::close(fd);
    LoadHighScores(path);
    EXPECT_FALSE(std::filesystem::exists(held));
    for (const std::string& f : others) std::filesystem::remove(f);
}
}  // namespace
