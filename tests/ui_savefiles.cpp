// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "content/roster.h"
#include "platform/cp1250.h"
#include "platform/paths.h"
#include "ui/UHiScore.h"

namespace fs = std::filesystem;

// What a save finds where its file should be, for both own files: what it
// moves aside, what it writes, and what it says when it cannot.
namespace {
// A full disk and a read-only one are real when the test may make them: as
// root, in a mount namespace of its own, a tiny tmpfs. Elsewhere the full
// disk is a file size limit, and the read-only folder a folder without write
// permission (which root does not notice, so there it is left out).
bool ownMounts = false;

struct SaveConditions : ::testing::Test {
    static void SetUpTestSuite() {
        ownMounts = ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
                    ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        if (!ownMounts) std::printf("no mounts of its own: a full disk is a size limit here\n");
    }
    void SetUp() override {
        root = fs::temp_directory_path() / ("savefiles_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override {
        for (const std::string& m : mounts) ::umount2(m.c_str(), MNT_DETACH);
        std::error_code ec;
        for (const auto& e : fs::recursive_directory_iterator(root, ec))
            fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root, ec);
    }
    bool MountSmall(const std::string& dir, const char* options) {
        if (!ownMounts) return false;
        if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, options) != 0) return false;
        mounts.push_back(dir);
        return true;
    }
    fs::path root;
    std::vector<std::string> mounts;
};

struct townfilekind {
    const char* name;
    std::string content;  // what this save writes
    std::string older;    // a sound file of another copy, found where the save is to fail
    std::function<tsaveresult(const std::string& path)> save;
};

std::vector<townfilekind> Kinds() {
    tscorestore store;
    int32_t index = 0;
    FileResultInto(store, W("Žofie"), 1, 3, 1, {300, 3}, index);
    FileResultInto(store, "Jana+Petr", 2, 12, 2, {777, 4}, index);
    InitRoster();
    SoloName = "Solo";
    PlayerDefs[2].active = true;
    const std::string roster = RosterText();
    tscorestore other;
    FileResultInto(other, "Eva", 1, 1, 1, {50, 2}, index);
    SoloName = "Eva";
    const std::string otherRoster = RosterText();
    return {
        {"hsc.tab", StoreFileBytes(store, 12345), StoreFileBytes(other, 54321),
         [store](const std::string& path) { return SaveStoreFile(store, path); }},
        {"players.cfg", roster, otherRoster,
         [roster](const std::string& path) { return SaveRosterText(roster, path); }},
    };
}

// The saved file holds the same store (scrambled afresh) or the same text.
bool Holds(const std::string& path, const std::string& expected) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return false;
    if (fs::path(path).filename() != "hsc.tab") return bytes == expected;
    tscorestore a, b;
    trandom gen;
    if (!ParseStoreFile(bytes, a, nullptr, gen).empty() || !ParseStoreFile(expected, b, nullptr, gen).empty())
        return false;
    return StoreFileBytes(a, 1) == StoreFileBytes(b, 1);
}

ino_t Inode(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Fills the file system of path's folder to the last byte.
void FillUp(const std::string& folder) {
    const int fd = ::open((folder + "/filler").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'x');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    while (::write(fd, block.data(), 1) > 0) {
    }
    ::close(fd);
}
}  // namespace

TEST_F(SaveConditions, WhatStandsInTheWayIsMovedAsideOrTheSaveSaysWhy) {
    enum tplace { nothing, keptAside, leftAsItWas };
    struct tcase {
        const char* what;
        // Makes the condition at path; false when it cannot be made here.
        std::function<bool(SaveConditions&, const std::string& path, const std::string& good)> make;
        tplace old;                // what becomes of what stood at the path
        bool written;              // the new file is in place
        tFileTrouble trouble;
        const char* says;          // part of the English line, if it fails
    };
    auto writeFile = [](const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
        return true;
    };
    const tcase cases[] = {
        {"damaged", [&](SaveConditions&, const std::string& p, const std::string&) { return writeFile(p, "\x01 not ours\r\n"); },
         keptAside, true, tFileTrouble::none, ""},
        {"2 GB, sparse",
         [](SaveConditions&, const std::string& p, const std::string&) {
             std::ofstream(p, std::ios::binary) << "x";
             fs::resize_file(p, uintmax_t(2) << 30);
             return true;
         },
         keptAside, true, tFileTrouble::none, ""},
        {"a named pipe", [](SaveConditions&, const std::string& p, const std::string&) { return ::mkfifo(p.c_str(), 0600) == 0; },
         keptAside, true, tFileTrouble::none, ""},
        {"a link to itself", [](SaveConditions&, const std::string& p, const std::string&) { return ::symlink(p.c_str(), p.c_str()) == 0; },
         keptAside, true, tFileTrouble::none, ""},
        {"a link to a device", [](SaveConditions&, const std::string& p, const std::string&) { return ::symlink("/dev/zero", p.c_str()) == 0; },
         keptAside, true, tFileTrouble::none, ""},
        {"a folder with a file in it",
         [&](SaveConditions&, const std::string& p, const std::string&) { return fs::create_directory(p) && writeFile(p + "/mine", "mine"); },
         keptAside, true, tFileTrouble::none, ""},
        {"a read-only disk",
         [&](SaveConditions& t, const std::string& p, const std::string& good) {
             const std::string folder = fs::path(p).parent_path();
             if (t.MountSmall(folder, "size=256k")) {
                 writeFile(p, good);
                 return ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
             }
             if (::geteuid() == 0) return false;
             writeFile(p, good);
             fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
             return true;
         },
         leftAsItWas, false, ownMounts || ::geteuid() == 0 ? tFileTrouble::readOnly : tFileTrouble::noPermission, ""},
        {"a full disk",
         [&](SaveConditions& t, const std::string& p, const std::string& good) {
             const std::string folder = fs::path(p).parent_path();
             if (!t.MountSmall(folder, "size=64k")) return false;
             writeFile(p, good);
             FillUp(folder);
             return true;
         },
         leftAsItWas, false, tFileTrouble::diskFull, "No space left on device"},
        {"a folder path running through a file",
         [&](SaveConditions&, const std::string& p, const std::string&) {
             return writeFile(fs::path(p).parent_path().parent_path() / "afile", "");
         },
         nothing, false, tFileTrouble::notAFolder, "afile: not a folder"},
    };
    for (const townfilekind& kind : Kinds()) {
        for (const tcase& c : cases) {
            SCOPED_TRACE(std::string(kind.name) + ", " + c.what);
            const fs::path folder = root / (std::string(kind.name) + "-" + std::to_string(&c - cases));
            fs::create_directories(folder);
            std::string path = (folder / kind.name).string();
            if (c.trouble == tFileTrouble::notAFolder) path = (folder / "afile" / kind.name).string();
            // Where the save is to fail, a sound file of another copy
            // stands there; it must come out unchanged.
            if (!c.make(*this, path, kind.older)) {
                std::printf("not tried here: %s, %s\n", kind.name, c.what);
                continue;
            }
            const ino_t before = Inode(path);
            std::string oldBytes;
            const bool oldReadable = c.old == leftAsItWas && ReadWholeFile(path, oldBytes);
            ::testing::internal::CaptureStderr();
            const tsaveresult res = kind.save(path);
            const std::string err = ::testing::internal::GetCapturedStderr();
            EXPECT_EQ(int(res.trouble), int(c.trouble)) << res.error;
            if (*c.says) {
                EXPECT_NE(res.error.find(c.says), std::string::npos) << res.error;
            }
            if (c.trouble != tFileTrouble::none) {
                EXPECT_NE(err.find(res.error), std::string::npos) << err;
            }
            if (c.old == keptAside) {
                EXPECT_EQ(res.keptAside, path + ".damaged");
                EXPECT_EQ(Inode(path + ".damaged"), before) << "moved by its name, not copied";
                EXPECT_NE(err.find("kept as"), std::string::npos) << err;
            } else {
                EXPECT_FALSE(fs::exists(fs::symlink_status(path + ".damaged")));
            }
            if (c.old == leftAsItWas) {
                EXPECT_EQ(Inode(path), before);
                std::string now;
                EXPECT_TRUE(oldReadable && ReadWholeFile(path, now) && now == oldBytes);
            }
            EXPECT_EQ(c.written, Holds(path, kind.content));
            // A failed save leaves no temporary file behind.
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(fs::path(path).parent_path(), ec))
                EXPECT_EQ(e.path().filename().string().find(".new-"), std::string::npos) << e.path();
        }
    }
}

// Without a tiny file system of its own, a size limit stops the write as a
// full disk does: the save says so and the old file stays.
TEST_F(SaveConditions, AWriteCutShortLeavesTheOldFile) {
    for (const townfilekind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        const std::string path = (root / kind.name).string();
        ASSERT_TRUE(WriteFileAtomically(path, kind.content, nullptr));
        rlimit old{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
        auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        small.rlim_cur = 10;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        ::testing::internal::CaptureStderr();
        const tsaveresult res = kind.save(path);
        ::testing::internal::GetCapturedStderr();
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldSignal);
        EXPECT_EQ(int(res.trouble), int(tFileTrouble::diskFull)) << res.error;
        EXPECT_TRUE(Holds(path, kind.content));
    }
}
