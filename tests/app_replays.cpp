// SPDX-License-Identifier: GPL-3.0-or-later
// The replays the game keeps: names a person can tell apart, only the last
// 30, two matches of one second both kept, and a folder that cannot be
// written costing one line and nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/clips.h"
#include "app/replays.h"
#include "content/roster.h"

namespace fs = std::filesystem;

namespace {

// Runs the keeping of replays against real files in a temporary folder named after the process,
// cleared before and after each test. SetUp leaves the folder missing, so a test that needs it
// there makes it first. Match builds a small replay whose time goes into its file name, KeepReplay
// writes it and clears out the surplus in the same call, and the checks then look at what is left
// in the folder.
struct ReplaysTest : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("hlidka-replays-" + std::to_string(::getpid()));
    void SetUp() override {
        fs::remove_all(dir);
        // File names carry a clock time, so the zone is pinned: 1765832673 is 21:04:33 in UTC and
        // would be named differently elsewhere. tzset makes the C library take up the changed
        // variable.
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
        // Slots count from 1, so the loop runs to SlotCount inclusive; slots 1 and 2 get true in
        // their first field, the others false.
        for (int i = 1; i <= SlotCount; ++i) r.slots[i] = {i <= 2, "Hrac", 1, PlayerColours[i]};
        r.commands = {{.gapMs = 50, .steps = 1}};
        return r;
    }
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        // A directory walk has no defined order, hence the sort below. Replay names begin with the
        // date, so among them the first is the oldest.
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
    // Underscores part date, time, mode and room, while hyphens stay inside a part: the tour in
    // the third case joins two rooms as telocvicna-hospoda and still has one room part.
    for (const auto& c : cases) EXPECT_EQ(ReplayFileName(Match(c.at, c.mode, c.room, c.tour)), c.name);
}

TEST_F(ReplaysTest, OnlyTheLastThirtyStayAndNothingElseIsTouched) {
    fs::create_directories(dir);
    std::ofstream(dir / "notes.txt") << "mine";
    // Ten minutes lie between two matches, so these 33 names all differ without help.
    for (int i = 0; i < KeptReplays + 3; ++i) ASSERT_TRUE(KeepReplay(Match(1765800000 + i * 600, 6, 1), dir.string() + "/"));
    // Two matches ended within the same second.
    ASSERT_TRUE(KeepReplay(Match(1765800000 + 40 * 600, 6, 1), dir.string() + "/"));
    // Same time, mode and room give the same plain name, so the second replay must get another one
    // instead of overwriting the first.
    ASSERT_TRUE(KeepReplay(Match(1765800000 + 40 * 600, 6, 1), dir.string() + "/"));
    const auto names = Files();
    ASSERT_EQ(names.size(), size_t(KeptReplays) + 1);
    EXPECT_EQ(names.back(), "notes.txt");
    // 33 + 2 replays make 35, so the five oldest (i = 0 to 4) go and i = 5 leads. Had the second
    // match of that second overwritten the first, only four would have gone and i = 4 would stand
    // here; the count above would not have shown it.
    EXPECT_EQ(names.front(), ReplayFileName(Match(1765800000 + 5 * 600, 6, 1))) << "the oldest go first";
    treplay back;
    std::string why;
    // A name in the folder is not enough: the oldest replay kept must still read back whole.
    EXPECT_EQ(LoadReplay((dir / names.front()).string(), back, why), treplayread::ok) << why;
}

TEST_F(ReplaysTest, ClipsGoWithTheirReplay) {
    fs::create_directories(dir);
    std::vector<std::string> paths;
    // Of these 32 saves the last two already push out replays 0 and 1, whose clips were written in
    // their own rounds and so are there to be removed.
    for (int i = 0; i < KeptReplays + 2; ++i) {
        std::string path;
        ASSERT_TRUE(KeepReplay(Match(1765800000 + i * 600, 6, 1), dir.string() + "/", &path));
        ASSERT_EQ(fs::path(path).parent_path(), dir);
        paths.push_back(path);
        // The third has only its last moments.
        if (i < 3) std::ofstream(ClipFileOf(path, tclipkind::last)) << "clip";
        if (i < 2) std::ofstream(ClipFileOf(path, tclipkind::whole)) << "clip";
    }
    // A player's own video named like a clip of a replay still kept stays.
    std::ofstream(ClipFileOf(paths[5], tclipkind::whole)) << "mine";
    std::string path;
    // The next save pushes out replay 2, the one with a last-moments clip and no whole one: a
    // missing clip must not stop the clearing.
    ASSERT_TRUE(KeepReplay(Match(1765800000 + 99 * 600, 6, 1), dir.string() + "/", &path));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(fs::exists(paths[size_t(i)])) << i;
        EXPECT_FALSE(fs::exists(ClipFileOf(paths[size_t(i)], tclipkind::last))) << i;
        EXPECT_FALSE(fs::exists(ClipFileOf(paths[size_t(i)], tclipkind::whole))) << i;
    }
    EXPECT_TRUE(fs::exists(ClipFileOf(paths[5], tclipkind::whole)));
    // Clip names come from the replay's path alone: the ending .vhr gives way to .last.mp4 or .mp4
    // and the folder stays.
    EXPECT_EQ(ClipFileOf("/a/b/2026-12-15_21-04-33_x_y.vhr", tclipkind::last), "/a/b/2026-12-15_21-04-33_x_y.last.mp4");
    EXPECT_EQ(ClipFileOf("/a/b/2026-12-15_21-04-33_x_y.vhr", tclipkind::whole), "/a/b/2026-12-15_21-04-33_x_y.mp4");
}

TEST_F(ReplaysTest, OnlyTheGamesOwnNamesAreCountedOrCleared) {
    fs::create_directories(dir);
    // What a player may have put there himself, each kept whatever happens.
    const std::string own = ReplayFileName(Match(1765700000, 6, 1));
    // The names come close to the game's own pattern without being its files. 00-favourite.vhr
    // sorts before any dated name, and the two from 2024 are older than the replays saved below,
    // so clearing by order or age alone would take them first.
    struct tcase {
        std::string name;
        const char* what;
    } cases[] = {
        {"00-favourite.vhr", "file"},
        {"pepa.vhr", "file"},
        {"2025-12-15_21-04-33_kral-baru.vhr", "file"},          // no room
        {"2025-12-15_21-04-33_Kral_hospoda.vhr", "file"},       // capitals
        {"2025-12-15_21-04-33_kral-baru_hospoda.vhr.bak", "file"},
        {"2024-01-01_00-00-00_kral-baru_hospoda.vhr", "link"},  // the game's shape, but a link
        {"2024-01-01_00-00-01_kral-baru_hospoda.vhr", "folder"},
    };
    std::ofstream(dir / "target.txt") << "what the link points to";
    for (const tcase& c : cases) {
        if (std::string(c.what) == "file") std::ofstream(dir / c.name) << "mine";
        else if (std::string(c.what) == "link") fs::create_symlink("target.txt", dir / c.name);
        else fs::create_directory(dir / c.name);
    }
    for (int i = 0; i < KeptReplays + 3; ++i) ASSERT_TRUE(KeepReplay(Match(1765800000 + i * 600, 6, 1), dir.string() + "/"));
    const auto names = Files();
    for (const tcase& c : cases)
        EXPECT_NE(std::find(names.begin(), names.end(), c.name), names.end()) << c.name << " was removed";
    EXPECT_TRUE(fs::exists(dir / "target.txt"));
    EXPECT_EQ(std::find(names.begin(), names.end(), own), names.end());
    // Thirty of the game's own: none of the player's files took a place among them.
    const size_t ours = names.size() - std::size(cases) - 1;
    EXPECT_EQ(ours, size_t(KeptReplays));
    // Of 33 saves, 0 to 2 are gone, so number 3 is the oldest that must remain.
    EXPECT_NE(std::find(names.begin(), names.end(), ReplayFileName(Match(1765800000 + 3 * 600, 6, 1))), names.end());
}

TEST_F(ReplaysTest, AFolderThatCannotBeMadeSaysWhy) {
    // A folder the game may not write into: as root, the test's own
    // process may write anywhere, so a child that is nobody tries.
    fs::create_directories(dir);
    // Others may read and enter the folder but not write, which is what stops the child once it
    // has given up root.
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    // The child's messages go to a file beside the folder, since nothing can be written inside it.
    const fs::path said = fs::temp_directory_path() / ("hlidka-replays-said-" + std::to_string(::getpid()));
    // Without root there is no user to change to, so the owner's own write permission is taken
    // away instead.
    if (::geteuid() != 0) fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Opened before the change of user, so stderr stays writable afterwards whatever the new
        // user may do.
        const int fd = ::open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        ::dup2(fd, 2);
        // Exit 3 tells a failed change of user from a kept replay (1); both fail the check for 0
        // below. _exit leaves without running the test program's own clean-up a second time in the
        // child.
        if (::geteuid() == 0 && ::setuid(65534) != 0) ::_exit(3);
        ::_exit(KeepReplay(Match(1765800000, 6, 1), dir.string() + "/replays/") ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit code means something only if the child ended by itself and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the replay was kept where it could not be";
    std::ifstream in(said);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("cannot make the folder"), std::string::npos) << text;
    EXPECT_NE(text.find("Permission denied"), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    // Gives the owner full rights again before TearDown clears the folder.
    fs::permissions(dir, fs::perms::owner_all);
    fs::remove(said);
}

TEST_F(ReplaysTest, AFolderThatCannotBeWrittenCostsOneLine) {
    // SetUp removed the folder, so its path is free for a plain file; a folder below a file cannot
    // be made, even by root.
    std::ofstream(dir.string()) << "a file where the folder should be";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(KeepReplay(Match(1765800000, 6, 1), dir.string() + "/replays/"));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("replay is not kept"), std::string::npos) << said;
    fs::remove(dir);
}

}  // namespace
