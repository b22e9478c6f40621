// SPDX-License-Identifier: GPL-3.0-or-later
// The clips made in the background: the last moments of every match before
// any whole one, the progress the export reports, a failure told apart from
// a clip made, and the game's end stopping a clip at once.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "app/clips.h"

namespace fs = std::filesystem;

namespace {

// Each test gets an empty scratch folder and a shell script in place of the real export program. A
// test queues replays by name alone, the script picks its behaviour from words in that name, and
// the test polls the clip's status until it settles. The log shows in which order the clips were
// made.
struct ClipsTest : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("hlidka-clips-" + std::to_string(::getpid()));
    fs::path log = dir / "made.log";
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Stands in for the export: says its progress, writes the clip (the
        // argument after the replay), and fails for a replay named "bad".
        const fs::path script = dir / "export.sh";
        // The temporary stream closes at the end of this statement, so the script is complete and
        // no longer open for writing when it is first run. After the shifts $2 is the replay and
        // $3 the clip. The 0.2 s pause holds the progress at 50 % long enough to be polled, and
        // the log line is written before the clip. Replay names must avoid "bad" and "long" unless
        // a test wants that behaviour.
        std::ofstream(script) << "#!/bin/sh\n"
                                 "while [ \"$1\" != --export ]; do shift; done\n"
                                 "case \"$2\" in *bad*) echo 'hlidka: cannot export' >&2; exit 1;; esac\n"
                                 "case \"$2\" in *long*) sleep 30;; esac\n"
                                 "echo \"hlidka: exporting  50 % (1.0 of 2.0 s)\" >&2\n"
                                 "sleep 0.2\n"
                                 "echo \"hlidka: exporting 100 % (2.0 of 2.0 s)\" >&2\n"
                                 "echo \"$3\" >>'" + log.string() + "'\n"
                                 "echo clip >\"$3\"\n";
        fs::permissions(script, fs::perms::owner_all);
        ClipProgram = script.string();
    }
    void TearDown() override {
        // The jobs must stop first: a script still running could write into the folder while it is
        // being removed, and matches left in the list would show up in the next test.
        StopClipJobs();
        ClipProgram = "/proc/self/exe";
        fs::remove_all(dir);
    }
    std::string Replay(const std::string& name) { return (dir / (name + ".vhr")).string(); }
    // Waits until the clip is no longer waiting or being made.
    tclipstatus Settled(const std::string& replay, tclipkind kind) {
        // Gives up after 200 waits of 25 ms, about 5 s, and returns the last status seen, so a
        // stuck clip fails the caller's check instead of hanging the test.
        tclipstatus s;
        for (int i = 0; i < 200; ++i) {
            if (!ClipStatus(replay, kind, s)) return s;
            if (s.state == tclipstatus::ready || s.state == tclipstatus::failed) return s;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return s;
    }
};

TEST_F(ClipsTest, LastMomentsOfEveryMatchComeFirst) {
    const std::string a = Replay("a"), b = Replay("b");
    // The script's pause leaves time to queue b before a's first clip ends; otherwise a's whole
    // clip could start ahead of b's last moments.
    MakeClipsInBackground(a);
    MakeClipsInBackground(b);
    EXPECT_EQ(ClipMatches(), (std::vector<std::string>{a, b}));
    for (const std::string& r : {a, b})
        for (tclipkind kind : {tclipkind::last, tclipkind::whole}) {
            const tclipstatus s = Settled(r, kind);
            EXPECT_EQ(s.state, tclipstatus::ready) << r;
            EXPECT_EQ(s.percent, 100);
            EXPECT_EQ(s.file, ClipFileOf(r, kind));
            EXPECT_TRUE(fs::exists(s.file));
        }
    // Read only now that all four clips have settled, so each has its line in the log.
    std::ifstream in(log);
    std::stringstream order;
    order << in.rdbuf();
    EXPECT_EQ(order.str(), ClipFileOf(a, tclipkind::last) + "\n" + ClipFileOf(b, tclipkind::last) + "\n" +
                               ClipFileOf(a, tclipkind::whole) + "\n" + ClipFileOf(b, tclipkind::whole) + "\n");
    tclipstatus none;
    EXPECT_FALSE(ClipStatus(Replay("c"), tclipkind::last, none));

    // As the phones are offered them: by match, each clip's file and size.
    fs::remove(ClipFileOf(b, tclipkind::whole));
    const tcliplist offers = ClipOffers();
    ASSERT_EQ(offers.matches.size(), 2u);
    EXPECT_EQ(offers.matches[0].first.state, tclipoffer::ready);
    EXPECT_EQ(offers.matches[0].first.file, ClipFileOf(a, tclipkind::last));
    EXPECT_EQ(offers.matches[0].first.size, 5u);  // "clip\n"
    EXPECT_EQ(offers.matches[1].first.file, ClipFileOf(b, tclipkind::last));
    // A clip whose file went since is not offered.
    EXPECT_EQ(offers.matches[1].second.state, tclipoffer::failed);
    EXPECT_TRUE(offers.matches[1].second.file.empty());
}

TEST_F(ClipsTest, ProgressAndFailureAreTold) {
    const std::string bad = Replay("bad");
    MakeClipsInBackground(bad);
    EXPECT_EQ(Settled(bad, tclipkind::last).state, tclipstatus::failed);
    EXPECT_EQ(Settled(bad, tclipkind::whole).state, tclipstatus::failed);

    const std::string good = Replay("good");
    MakeClipsInBackground(good);
    // Half way, the export says so.
    tclipstatus s;
    bool sawHalf = false;
    // The half-way state lasts about 200 ms, so a poll every 10 ms has some 20 chances to see it.
    for (int i = 0; i < 200 && !sawHalf; ++i) {
        ASSERT_TRUE(ClipStatus(good, tclipkind::last, s));
        sawHalf = s.state == tclipstatus::making && s.percent == 50;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(sawHalf);
    EXPECT_EQ(Settled(good, tclipkind::last).state, tclipstatus::ready);
}

TEST_F(ClipsTest, TheGamesEndStopsAClipAtOnce) {
    const std::string r = Replay("long");
    MakeClipsInBackground(r);
    tclipstatus s;
    for (int i = 0; i < 200 && !(ClipStatus(r, tclipkind::last, s) && s.state == tclipstatus::making); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(s.state, tclipstatus::making);
    const auto start = std::chrono::steady_clock::now();
    StopClipJobs();
    // The script would sleep for 30 s, so returning within 5 s shows that the running export was
    // stopped and not waited for.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(ClipMatches().empty());
    EXPECT_FALSE(fs::exists(ClipFileOf(r, tclipkind::last)));
}

TEST(ClipArguments, TheExportOfEachClip) {
    const auto last = ClipArguments("/r/x.vhr", tclipkind::last);
    const auto whole = ClipArguments("/r/x.vhr", tclipkind::whole);
    // Returns the argument that follows the given one, or an empty string when that one is missing
    // or last. It works for the replay's path too, since the clip's path comes right behind it.
    auto after = [](const std::vector<std::string>& a, const std::string& option) {
        for (size_t i = 0; i + 1 < a.size(); ++i)
            if (a[i] == option) return a[i + 1];
        return std::string();
    };
    EXPECT_EQ(after(last, "--export"), "/r/x.vhr");
    EXPECT_EQ(after(last, "/r/x.vhr"), "/r/x.last.mp4");
    EXPECT_EQ(after(last, "--last"), "15");
    EXPECT_EQ(after(whole, "/r/x.vhr"), "/r/x.mp4");
    EXPECT_EQ(after(whole, "--last"), "");
    EXPECT_GE(std::stoi(after(whole, "--threads")), 1);
}

}  // namespace
