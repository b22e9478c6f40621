// SPDX-License-Identifier: GPL-3.0-or-later
// Where an exported clip may go: every kind of name a player (or a script)
// may give, each either refused with a reason or written safely, and nothing
// else on the disk touched, a failed export included.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "Draw/UPic.h"
#include "app/clipfile.h"
#include "app/export.h"
#include "content/roster.h"
#include "gfx/scene.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/random.h"
#include "world/session.h"
#include "tests/recorded_match.h"
#include "world/replay.h"
#include "world/rules.h"

namespace fs = std::filesystem;

namespace {
std::string Read(const fs::path& p) {
    // A file that cannot be opened reads as an empty string, with no error of its own.
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

void Write(const fs::path& p, const std::string& bytes) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f << bytes;
}

// A second of a two-player match, ended with Esc.
const treplay& ShortMatch() {
    // Recorded on the first call and shared by the later ones, so the reference stays valid for
    // the whole run.
    static const treplay r = RecordShortMatch({1, 2}, {2}, 1, 4242, 20, 4, 2);
    return r;
}

// Every name in the folder, with what each is and holds.
std::map<std::string, std::string> Listing(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string what;
        // The link test must come first, because is_directory and is_fifo follow links and a link
        // would be listed as whatever it points to. A pipe is named without being read, since
        // opening one that has no writer would block.
        if (e.is_symlink()) what = "link to " + fs::read_symlink(e.path()).string();
        else if (e.is_directory()) what = "folder";
        else if (e.is_fifo()) what = "fifo";
        else what = "file " + Read(e.path());
        out[e.path().filename().string()] = what;
    }
    return out;
}

// Gives each test an empty folder of its own under the temporary directory. The process number in
// its name keeps test programs running side by side apart, and SetUp clears what an earlier run
// with the same number may have left.
class ClipFile : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("hlidka-clipfile-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // Gives the owner full rights again first, since a folder without write permission could
        // not be emptied.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
    }
    // Runs the whole export of the short match. replayFile is the name the replay is said to have
    // come from, which the target is checked against; left empty, there is no such file.
    bool Export(const std::string& target, std::string& error, const std::string& replayFile = {}) {
        texportoptions o;
        o.progress = false;
        o.frameRate = 20;
        o.replayFile = replayFile;
        return ExportReplay(ShortMatch(), target, o, error);
    }
};
}  // namespace

TEST_F(ClipFile, EveryKindOfNameIsRefusedOrWrittenSafely) {
    struct tcase {
        const char* what;
        std::function<std::string(const fs::path&)> make;  // makes what stands there; returns the name to give
        bool written;
        const char* reason;  // a part of the error
    } cases[] = {
        {"a new file", [](const fs::path& d) { return (d / "clip.mp4").string(); }, true, ""},
        {"an existing clip", [](const fs::path& d) { Write(d / "clip.mp4", "old"); return (d / "clip.mp4").string(); },
         true, ""},
        {"an empty folder", [](const fs::path& d) { fs::create_directory(d / "clips"); return (d / "clips").string(); },
         false, "is a folder"},
        {"a folder's name with a slash", [](const fs::path& d) { return (d / "").string(); }, false, "names no file"},
        {"a pipe", [](const fs::path& d) { mkfifo((d / "pipe").c_str(), 0644); return (d / "pipe").string(); },
         false, "pipe"},
        {"a link to a file",
         [](const fs::path& d) {
             // The link's target is relative and so lies in the same folder: writing through the
             // link would change the text Listing shows for precious.txt.
             Write(d / "precious.txt", "keep me");
             fs::create_symlink("precious.txt", d / "clip.mp4");
             return (d / "clip.mp4").string();
         },
         false, "symbolic link"},
        {"a dangling link",
         [](const fs::path& d) { fs::create_symlink("nowhere.mp4", d / "clip.mp4"); return (d / "clip.mp4").string(); },
         false, "symbolic link"},
        {"a read-only file",
         [](const fs::path& d) {
             Write(d / "clip.mp4", "theirs");
             // Only the file loses its write bits. The folder stays writable, so renaming a new
             // clip over this one would still work, and the refusal has to come from looking at
             // the file itself.
             fs::permissions(d / "clip.mp4", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
             return (d / "clip.mp4").string();
         },
         false, "read-only"},
        {"its own input",
         [](const fs::path& d) { Write(d / "own.vhr", ReplayBytes(ShortMatch())); return (d / "own.vhr").string(); },
         false, "the replay being exported"},
        {"its own input by another way",
         [](const fs::path& d) {
             Write(d / "own.vhr", ReplayBytes(ShortMatch()));
             // The path keeps its "." and so differs as text from the replayFile given below,
             // though both lead to the same file. Comparing the two strings would miss it.
             return (d / "." / "own.vhr").string();
         },
         false, "the replay being exported"},
        {"a folder that is not there", [](const fs::path& d) { return (d / "none" / "clip.mp4").string(); }, false,
         "No such file or directory"},
        {"a network address", [](const fs::path&) { return std::string("tcp://127.0.0.1:9/clip.mp4"); }, false,
         "network address"},
        {"standard output", [](const fs::path&) { return std::string("pipe:1"); }, false, "network address"},
        {"a file: name", [](const fs::path&) { return std::string("file:clip.mp4"); }, false, "network address"},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty folder. Without this the clip.mp4 of one case would still
        // stand when a later one calls create_symlink for that name, which throws.
        TearDown();
        SetUp();
        const std::string target = c.make(dir);
        // Taken after make has run, so what the case itself laid out counts as already there.
        const auto before = Listing(dir);
        std::string error;
        // Every case names own.vhr as the replay's file, but only the two "own input" cases create
        // it.
        const bool ok = Export(target, error, (dir / "own.vhr").string());
        EXPECT_EQ(ok, c.written) << error;
        const auto after = Listing(dir);
        if (c.written) {
            // An MP4 begins with a four-byte box size and then the box type, here "ftyp". Had the
            // three bytes "old" been left in place, substr(4, 4) would throw and fail the test.
            EXPECT_EQ(Read(target).substr(4, 4), "ftyp") << "an MP4 stands at the name given";
            auto expected = before;
            // The clip's own entry is taken from the new listing, so the comparison covers
            // everything else: a temporary file left behind would show up as an extra name.
            expected[fs::path(target).filename().string()] = after.at(fs::path(target).filename().string());
            EXPECT_EQ(after, expected) << "nothing else in the folder changed";
        } else {
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
            EXPECT_EQ(after, before) << "nothing in the folder changed";
        }
    }
}

TEST_F(ClipFile, DevicesAreNeverTouched) {
    for (const char* device : {"/dev/null", "/dev/full"}) {
        SCOPED_TRACE(device);
        struct stat before{}, after{};
        ASSERT_EQ(stat(device, &before), 0);
        std::string error;
        EXPECT_FALSE(Export(device, error));
        EXPECT_NE(error.find("is a device"), std::string::npos) << error;
        ASSERT_EQ(stat(device, &after), 0) << "the device is gone";
        EXPECT_TRUE(S_ISCHR(after.st_mode));
        // The same inode and device number show that the node itself survived. A file renamed over
        // it would have another inode, which can happen when the tests run as root.
        EXPECT_EQ(before.st_ino, after.st_ino);
        EXPECT_EQ(before.st_rdev, after.st_rdev);
    }
    // Nor anything beside them.
    for (const auto& e : fs::directory_iterator("/dev")) EXPECT_EQ(e.path().string().find(".part"), std::string::npos);
}

TEST_F(ClipFile, AFullDiskLeavesTheOldClipAndNoPartOfTheNewOne) {
    Write(dir / "clip.mp4", "the clip of last week");
    // A file may grow only so far: the writes fail as on a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Only the soft limit drops, to 16384 bytes; the hard limit stays, so the process may raise it
    // again below. With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of ending
    // the process.
    small.rlim_cur = 16 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    const bool ok = Export((dir / "clip.mp4").string(), error);
    // Restored before the first check, because the limit covers every file the process writes, the
    // test's own output included.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find("File too large"), std::string::npos) << error;
    EXPECT_NE(error.find("clip.mp4"), std::string::npos) << "the error names the clip: " << error;
    // Comparing the whole folder proves both halves at once: the old bytes are intact and no
    // unfinished file lies beside them.
    EXPECT_EQ(Listing(dir), (std::map<std::string, std::string>{{"clip.mp4", "file the clip of last week"}}));
}

TEST_F(ClipFile, AFailedExportRemovesOnlyItsOwnFile) {
    // The unfinished file swapped for somebody else's stays theirs.
    tclipfile clip;
    std::string error;
    ASSERT_TRUE(OpenClipFile((dir / "clip.mp4").string(), {}, clip, error)) << error;
    // The unfinished file has to share the target's folder, since a rename cannot cross file
    // systems.
    EXPECT_EQ(fs::path(clip.temp).parent_path(), dir);
    fs::rename(clip.temp, dir / "mine.part");
    // The name in clip.temp now leads to a different file from the one OpenClipFile made, so
    // KeepClipFile can neither move it to the target nor delete it.
    Write(clip.temp, "somebody else's");
    EXPECT_FALSE(KeepClipFile(clip, error));
    EXPECT_NE(error.find("was replaced"), std::string::npos) << error;
    EXPECT_EQ(Read(clip.temp), "somebody else's");
    EXPECT_FALSE(fs::exists(dir / "clip.mp4"));
    // And a folder put at the target meanwhile is not replaced.
    ASSERT_TRUE(OpenClipFile((dir / "late.mp4").string(), {}, clip, error)) << error;
    // Made only after OpenClipFile has accepted the name, so it is KeepClipFile that has to cope
    // with the folder.
    fs::create_directory(dir / "late.mp4");
    EXPECT_FALSE(KeepClipFile(clip, error));
    EXPECT_TRUE(fs::is_directory(dir / "late.mp4"));
    // This time the temporary file is still the export's own, so the failure removes it, unlike
    // the swapped one above.
    EXPECT_FALSE(fs::exists(clip.temp));
}
