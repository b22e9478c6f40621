// SPDX-License-Identifier: GPL-3.0-or-later
// The headless runner plays whole matches from the command line.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {
struct SimRun {
    // Stays -1 when the runner could not be started.
    int status = -1;
    std::string out;
};

// Runs the tool through the shell and collects its standard output only; messages on the error
// stream are dropped. The arguments go into the command line as they are, so the shell splits them
// at spaces.
SimRun Simulate(const std::string& args) {
    SimRun r;
    std::string cmd = std::string(TOOLS_DIR) + "/simulate " + args + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    // The output has been read to its end by now, so the child cannot be stuck on a full pipe
    // while pclose waits for it.
    int st = pclose(p);
    // Anything but a normal exit counts as -1, which matches neither the 0 nor the 2 the tests
    // expect.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// A plain text search: pieces must be spelled as the runner prints them, without spaces, and the
// quotes around a key keep it from matching the tail of a longer name.
bool Has(const std::string& json, const std::string& piece) { return json.find(piece) != std::string::npos; }

TEST(Runner, PlaysAWholeWaypointMatchToVictory) {
    SimRun r = Simulate("--mode 1 --room 1 --seed 7 --until-end --press 5:SPACE --press 40:F1");
    ASSERT_EQ(r.status, 0);
    // These numbers belong to this seed and these two presses. A change in the rules or in the
    // order of random draws can move them.
    for (const char* piece : {"\"ended\":true", "\"MatchOver\":true", "\"WaypointNo\":7", "\"wallCount\":24",
                              "\"AreaCounts\":[4,7,0,0,0]", "\"Victory\":1", "\"WPReached\":5",
                              "\"count\":6", "\"ShotFire\":2", "\"errors\":[]", "\"name\":\"Hráč 1\""})
        EXPECT_TRUE(Has(r.out, piece)) << piece << "\n" << r.out.substr(0, 400);
    // The same seed and script give the same match.
    EXPECT_EQ(Simulate("--mode 1 --room 1 --seed 7 --until-end --press 5:SPACE --press 40:F1").out, r.out);
}

TEST(Runner, EscEndsATourInTheGymAndTheStoreSurvivesBetweenRuns) {
    std::string file = (std::filesystem::temp_directory_path() / ("sim-hsc-" + std::to_string(getpid()))).string();
    // A table left by an earlier process with the same number could already hold this result, and
    // the first run would then report no new best.
    std::filesystem::remove(file);
    // A seed in which the team knocks somebody down, so the result is offered to the table.
    const std::string coop = "--mode 12 --room 1 --players 2,5 --seed 2 --until-end --hiscore " + file;
    SimRun first = Simulate(coop);
    ASSERT_EQ(first.status, 0);
    EXPECT_TRUE(Has(first.out, "\"ended\":true"));
    EXPECT_TRUE(Has(first.out, "\"NewBest\":true"));
    // The same match again only equals the stored best, which the store remembers.
    SimRun again = Simulate(coop);
    EXPECT_TRUE(Has(again.out, "\"NewBest\":false"));

    // Room 3 stands for the tour of both rooms. Esc comes at tick 10 of 100, while the tour is
    // still in its first room, hence RoomNo 1 below.
    SimRun esc = Simulate("--mode 3 --room 3 --seed 3 --ticks 100 --press 10:ESC");
    EXPECT_TRUE(Has(esc.out, "\"MatchAborted\":true"));
    EXPECT_TRUE(Has(esc.out, "\"RoomNo\":1"));
    EXPECT_TRUE(Has(esc.out, "\"ended\":true"));
    std::filesystem::remove(file);
}

TEST(Runner, PicturesBetweenStepsLeaveTheMatchAsItWas) {
    const std::string dir = (std::filesystem::temp_directory_path() / ("sim-between-" + std::to_string(getpid()))).string();
    // Computer figures that shoot and fall, players who fire, bottles: every
    // kind of thing drawn between steps, in both rooms.
    for (const char* match : {"--mode 13 --room 3 --players 1,2,3 --seed 9 --ticks 150 --press 4:F1 --press 30:Q",
                              "--mode 9 --room 2 --players 1,2,3,4,5,6,7,8,9,10 --seed 4 --ticks 150 --press 3:F1 "
                              "--press 3:SPACE --press 20:N --press 21:LMB"}) {
        SCOPED_TRACE(match);
        const SimRun plain = Simulate(match);
        ASSERT_EQ(plain.status, 0);
        // Cleared before each match, so pictures of the first match cannot satisfy the file check
        // for the second.
        std::filesystem::remove_all(dir);
        const SimRun between =
            Simulate(std::string(match) + " --data " + GAME_DIR + " --frames " + dir + " --every 25 --between 3");
        ASSERT_EQ(between.status, 0);
        // The whole printed world is compared, so drawing that changed anything in it, even late
        // in the match, would show.
        EXPECT_EQ(between.out, plain.out);
        // Proves that pictures were really drawn; without them the equal output above would mean
        // nothing.
        EXPECT_TRUE(std::filesystem::exists(dir + "/frame-000025-02.bmp"));
    }
    std::filesystem::remove_all(dir);
    EXPECT_EQ(Simulate("--mode 1 --room 1 --ticks 5 --frames x --between 0").status, 2);
}

TEST(Runner, RefusesBadOptions) {
    // Apart from the empty line, each has one thing wrong: a mode above 13, a room above 3, a slot
    // above 10, one side for two players, a word in place of the tick, an unknown option. Asking
    // for exactly 2 tells a refusal from a runner that is missing or crashed.
    for (const char* bad : {"", "--mode 14 --room 1", "--mode 1 --room 4", "--mode 6 --room 1 --players 1,11",
                            "--mode 6 --room 1 --players 1,2 --sides 1", "--mode 1 --room 1 --press x:1",
                            "--mode 1 --room 1 --frobnicate"})
        EXPECT_EQ(Simulate(bad).status, 2) << bad;
}
}  // namespace
