// SPDX-License-Identifier: GPL-3.0-or-later
// The replays the game keeps: names a person can tell apart, only the last
// 30, two matches of one second both kept, and a folder that cannot be
// written costing one line and nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "app/replays.h"
#include "content/roster.h"

namespace fs = std::filesystem;

namespace {

struct ReplaysTest : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("hlidka-replays-" + std::to_string(::getpid()));
    void SetUp() override {
        fs::remove_all(dir);
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override { fs::remove_all(dir); }

    static treplay Match(int64_t at, int32_t mode, int32_t room, bool tour = false) {
        treplay r;
        r.gameVersion = GameVersion();
        r.recordedAt = at;
        r.mode = mode;
        r.room = room;
        r.tour = tour;
        for (int i = 1; i <= SlotCount; ++i) r.slots[i] = {i <= 2, "Hrac", 1, PlayerColours[i]};
        r.commands = {{.gapMs = 50, .steps = 1}};
        return r;
    }
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(ReplaysTest, NamesSayWhenWhatAndWhere) {
    const struct {
        int64_t at;
        int32_t mode, room;
        bool tour;
        const char* name;
    } cases[] = {
        {1765832673, 9, 2, false, "2025-12-15_21-04-33_kral-baru_hospoda.vhr"},
        {0, 1, 1, false, "1970-01-01_00-00-00_nejiste-kroky_telocvicna.vhr"},
        {1765832673, 13, 1, true, "2025-12-15_21-04-33_boj-o-zivot-spoluprace_telocvicna-hospoda.vhr"},
    };
    for (const auto& c : cases) EXPECT_EQ(ReplayFileName(Match(c.at, c.mode, c.room, c.tour)), c.name);
}

TEST_F(ReplaysTest, OnlyTheLastThirtyStayAndNothingElseIsTouched) {
    fs::create_directories(dir);
    std::ofstream(dir / "notes.txt") << "mine";
    for (int i = 0; i < KeptReplays + 3; ++i) ASSERT_TRUE(KeepReplay(Match(1765800000 + i * 600, 6, 1), dir.string() + "/"));
    // Two matches ended within the same second.
    ASSERT_TRUE(KeepReplay(Match(1765800000 + 40 * 600, 6, 1), dir.string() + "/"));
    ASSERT_TRUE(KeepReplay(Match(1765800000 + 40 * 600, 6, 1), dir.string() + "/"));
    const auto names = Files();
    ASSERT_EQ(names.size(), size_t(KeptReplays) + 1);
    EXPECT_EQ(names.back(), "notes.txt");
    EXPECT_EQ(names.front(), ReplayFileName(Match(1765800000 + 5 * 600, 6, 1))) << "the oldest go first";
    treplay back;
    std::string why;
    EXPECT_EQ(LoadReplay((dir / names.front()).string(), back, why), treplayread::ok) << why;
}

TEST_F(ReplaysTest, AFolderThatCannotBeWrittenCostsOneLine) {
    std::ofstream(dir.string()) << "a file where the folder should be";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(KeepReplay(Match(1765800000, 6, 1), dir.string() + "/replays/"));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("replay is not kept"), std::string::npos) << said;
    fs::remove(dir);
}

}  // namespace
