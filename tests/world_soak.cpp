// SPDX-License-Identifier: GPL-3.0-or-later
// Soak: every mode in every room it is offered in, with one player and with
// ten, a few thousand timer events of random presses (Esc among them)
// through the headless runner, which checks the world after every event
// (figures and things inside the room, no count below zero, angles within a
// turn). Under the sanitizers this also finds any bad memory use on the way.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {
struct tsoakrun {
    std::string args;
    int status = -1;
    std::string out, err;
};

std::string Slurp(const std::string& file) {
    std::string s;
    if (FILE* f = std::fopen(file.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
        std::fclose(f);
    }
    return s;
}

// Every mode with the rooms the room choice offers it: the versus modes
// have no tour, mode 9 is played in the pub only.
std::vector<std::string> Matches() {
    std::vector<std::string> all;
    const std::string ten = "1,2,3,4,5,6,7,8,9,10", sides = "1,2,1,2,1,2,1,2,1,2";
    for (int mode = 1; mode <= 13; ++mode) {
        bool versus = mode >= 6 && mode <= 10;
        for (int room = 1; room <= 3; ++room) {
            if ((versus && room == 3) || (mode == 9 && room != 2)) continue;
            std::string base = "--mode " + std::to_string(mode) + " --room " + std::to_string(room);
            uint32_t seed = uint32_t(mode * 100 + room * 10);
            if (mode <= 5) {
                all.push_back(base + " --seed " + std::to_string(seed + 1));
                continue;
            }
            all.push_back(base + " --players 1 --seed " + std::to_string(seed + 1));
            // Two teams need players on both sides to play at all.
            all.push_back(base + " --players " + ten + (versus ? " --sides " + sides : "") + " --seed " +
                          std::to_string(seed + 2));
        }
    }
    return all;
}

TEST(Soak, EveryModeInEveryRoomKeepsTheWorldSound) {
    const std::string errFile = testing::TempDir() + "soak-stderr.txt";
    int played = 0;
    for (const std::string& args : Matches()) {
        std::string cmd = std::string(TOOLS_DIR) + "/simulate " + args + " --soak --ticks 4000 2>" + errFile;
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string out;
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        int st = pclose(p);
        int status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        EXPECT_EQ(status, 0) << args << "\n" << Slurp(errFile);
        EXPECT_NE(out.find("\"errors\":[]"), std::string::npos) << args << ": an error box would have shown\n"
                                                                << out.substr(out.find("\"errors\""));
        played += out.find("\"MatchTicks\":0,") == std::string::npos;
    }
    // Versus with a single player is decided at once; everything else plays.
    EXPECT_GE(played, int(Matches().size()) - 4);
    std::remove(errFile.c_str());
}
}  // namespace
