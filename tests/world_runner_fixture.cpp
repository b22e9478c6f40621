// SPDX-License-Identifier: GPL-3.0-or-later
// The headless runner's world after a fixed set of seeded matches is kept
// in tests/fixtures/runner.json, byte for byte, so a change meant to leave
// the game alone shows at once if it did not. Every mode is played in the
// gym, in the pub (mode 9 only there) and in the tour of both rooms, ten
// players where the mode has players, with key presses drawn from the seed.
//
// When the game is meant to change, write the file anew and read its diff:
//
//     UPDATE_RUNNER_FIXTURE=1 ctest -R world_runner_fixture
//
// (or run the test program itself with that variable set).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "content/roster.h"

namespace {
constexpr int Ticks = 300;
constexpr uint32_t Seed = 11;
const std::string FixturePath = std::string(SOURCE_DIR) + "/tests/fixtures/runner.json";

struct tfixturematch {
    int mode, room;
};

std::vector<tfixturematch> Matches() {
    std::vector<tfixturematch> out;
    for (int mode = 1; mode <= 13; ++mode)
        for (int room = 1; room <= 3; ++room)
            if (mode != 9 || room == 2) out.push_back({mode, room});
    return out;
}

// The presses of one match: in training the one player now and then, in the
// other modes each of the ten players' keys about once a second. Drawn from
// a generator of the test's own, so the runner's generator is left alone.
std::string Presses(uint32_t seed, int mode) {
    uint32_t state = seed;
    auto next = [&state](uint32_t n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 16) % n;
    };
    std::string out;
    for (int t = 1; t <= Ticks; ++t) {
        if (mode <= 5) {
            if (next(10) == 0) out += " --press " + std::to_string(t) + ":SPACE";
        } else {
            for (int slot = 1; slot <= SlotCount; ++slot)
                if (next(20) == 0) out += " --press " + std::to_string(t) + ":" + std::to_string(PlayerKeys[slot]);
        }
    }
    return out;
}

bool RunSimulate(const std::string& args, std::string& out) {
    std::string cmd = std::string(TOOLS_DIR) + "/simulate " + args + " --data " + GAME_DIR + "/ 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return false;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int st = pclose(p);
    return WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

std::vector<std::string> SplitAtNewlines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(RunnerFixture, SeededMatchesPrintTheStoredWorld) {
    std::string actual;
    for (const tfixturematch& m : Matches()) {
        const uint32_t seed = Seed * 100 + uint32_t(m.mode * 3 + m.room);
        const std::string name =
            "mode " + std::to_string(m.mode) + " room " + std::to_string(m.room) + " seed " + std::to_string(seed);
        std::string args = "--mode " + std::to_string(m.mode) + " --room " + std::to_string(m.room) + " --seed " +
                           std::to_string(seed) + " --ticks " + std::to_string(Ticks);
        if (m.mode >= 6) args += " --players 1,2,3,4,5,6,7,8,9,10";
        args += Presses(seed, m.mode);
        std::string world;
        ASSERT_TRUE(RunSimulate(args, world)) << name;
        ASSERT_FALSE(world.empty()) << name;
        if (world.back() == '\n') world.pop_back();
        actual += "{\"match\":\"" + name + "\",\"world\":" + world + "}\n";
    }

    if (const char* update = std::getenv("UPDATE_RUNNER_FIXTURE"); update && *update && std::string(update) != "0") {
        std::filesystem::create_directories(std::filesystem::path(FixturePath).parent_path());
        std::ofstream(FixturePath, std::ios::binary) << actual;
        GTEST_SKIP() << "wrote " << FixturePath;
    }

    std::ifstream file(FixturePath, std::ios::binary);
    ASSERT_TRUE(file) << "no " << FixturePath << "; UPDATE_RUNNER_FIXTURE=1 writes it";
    std::string expected((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (actual == expected) return;
    // Tell which matches went another way; the first differing byte of each
    // points at the field.
    const std::vector<std::string> want = SplitAtNewlines(expected), got = SplitAtNewlines(actual);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        if (got[i] == want[i]) continue;
        size_t at = 0;
        while (at < got[i].size() && at < want[i].size() && got[i][at] == want[i][at]) ++at;
        const size_t from = at > 60 ? at - 60 : 0;
        ADD_FAILURE() << "line " << i + 1 << " differs at byte " << at << "\n  stored: ..."
                      << want[i].substr(from, 120) << "\n  now:    ..." << got[i].substr(from, 120);
    }
    FAIL() << "the runner's world differs from " << FixturePath;
}
}  // namespace
