// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <algorithm>
#include <fstream>
#include <functional>
#include <sys/stat.h>

#include "content/roster.h"
#include "platform/cp1250.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace {
// Each test works in a folder of its own, as the game does in its working folder.
class Roster : public ::testing::Test {
protected:
    // The process id and the test's name make the folder unique, so test programs running side by
    // side do not share a players.cfg. The roster itself is global, and InitRoster clears what the
    // test before left in it.
    void SetUp() override {
        dir = fs::temp_directory_path() / ("roster_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = (dir / "players.cfg").string();
        InitRoster();
    }
    // A folder without write permission cannot be emptied, so the owner's rights are given back
    // before the removal. With an error code both calls report failures quietly and do not throw
    // out of TearDown.
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, ec);
        fs::remove_all(dir, ec);
    }
    // ASSERT leaves only this helper, not the test that called it; a failed write is still
    // recorded as a failure, but the test runs on.
    void Write(const std::string& bytes) { ASSERT_TRUE(WriteFileAtomically(file, bytes, nullptr)); }
    static void Write0(const std::string& path) { ASSERT_TRUE(WriteFileAtomically(path, "x", nullptr)); }
    // Uses EXPECT because ASSERT returns without a value and so cannot stand in a function that
    // returns a string. After a failed read the test goes on with whatever was read.
    std::string Read() {
        std::string s;
        EXPECT_TRUE(ReadWholeFile(file, s));
        return s;
    }
    fs::path dir;
    std::string file;
};

// The exact bytes of a roster nobody has changed: the solo name, an empty line, then ten slots as
// "N", a blank and the name, which makes twelve lines. N marks a slot that is switched off.
std::string DefaultFile() {
    std::string s = W("Hráč") + "\r\n\r\n";
    for (int i = 1; i <= 10; ++i) s += "N " + W("Hráč ") + std::to_string(i) + "\r\n";
    return s;
}
}

TEST_F(Roster, DefaultsGiveEverySlotItsNameColourAndSide) {
    // Slot 3 is changed first, so the loop shows that InitRoster resets slots in use and does not
    // just find them at their starting values.
    PlayerDefs[3].side = 2;
    PlayerDefs[3].active = true;
    InitRoster();
    for (int i = 1; i <= 10; ++i) {
        EXPECT_FALSE(PlayerDefs[i].active);
        EXPECT_EQ(PlayerDefs[i].name, W("Hráč ") + std::to_string(i));
        EXPECT_EQ(PlayerDefs[i].side, 1);
        EXPECT_EQ(PlayerDefs[i].colour, PlayerColours[i]);
    }
    EXPECT_EQ(SoloName, W("Hráč"));
    // Canvas colours keep blue in the high byte.
    EXPECT_EQ(PlayerColours[1], 0xE0E040u);
    // Read as blue, green, red from the high byte down: 40, 40, FF is a strong red. Taken as the
    // usual red-green-blue order it would be blue.
    EXPECT_EQ(PlayerColours[2], 0x4040FFu);
    EXPECT_EQ(PlayerColours[12], 0x7070A0u);
    EXPECT_EQ(PlayerKeys[9], 0xFFFE);
    EXPECT_EQ(PlayerKeys[10], 0xFFFF);
    EXPECT_EQ(KeyNames[6][0], "Šipka");
    EXPECT_EQ(KeyNames[6][1], "Dolů");
}

TEST_F(Roster, SavedFileIsTwelveCrLfLinesInWindows1250) {
    EXPECT_TRUE(SaveRoster(file));
    EXPECT_EQ(Read(), DefaultFile());

    SoloName = W("Žluťoučký kůň");
    PlayerDefs[1].active = true;
    PlayerDefs[10].name = W("Čudla");
    EXPECT_TRUE(SaveRoster(file));
    std::string bytes = Read();
    // The thirteen letters and blanks of the name take one byte each, and with CR and LF that
    // makes the 15 bytes compared. In UTF-8 the name would be longer.
    EXPECT_EQ(bytes.substr(0, 15), std::string("\x8E" "lu\x9D" "ou\xE8" "k\xFD k\xF9\xF2\r\n"));
    EXPECT_NE(bytes.find("\r\nA " + W("Hráč 1") + "\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("\r\nN \xC8udla\r\n"), std::string::npos);
    // No side file with the ending ".new" may remain beside the roster after a successful save.
    EXPECT_FALSE(fs::exists(file + ".new"));
}

TEST_F(Roster, RoundTripKeepsNamesStatesAndSoloNameButNotSides) {
    SoloName = W("Řehoř Šťastný");
    for (int i = 1; i <= 10; ++i) {
        // Switches on slots 3, 6 and 9. The sides are set to 2 as well, but the file has no place
        // for them, so after loading they must be back at 1.
        PlayerDefs[i].active = i % 3 == 0;
        PlayerDefs[i].side = 2;
    }
    PlayerDefs[2].name = W("pan Ďábel Ňů");
    PlayerDefs[5].name = "  two blanks";
    PlayerDefs[7].name = "A";
    ASSERT_TRUE(SaveRoster(file));

    // Puts the defaults back between saving and loading, so that the names and states found
    // afterwards can only come from the file.
    InitRoster();
    EXPECT_TRUE(LoadRoster(file));
    EXPECT_EQ(SoloName, W("Řehoř Šťastný"));
    EXPECT_EQ(PlayerDefs[2].name, W("pan Ďábel Ňů"));
    EXPECT_EQ(PlayerDefs[5].name, "  two blanks");
    EXPECT_EQ(PlayerDefs[7].name, "A");
    for (int i = 1; i <= 10; ++i) {
        EXPECT_EQ(PlayerDefs[i].active, i % 3 == 0) << i;
        EXPECT_EQ(PlayerDefs[i].side, 1) << i;
    }
}

// Slot lines as people and other editors may leave them.
TEST_F(Roster, OddSlotLines) {
    // The first byte of a slot line is the switch, the second is passed over, and the rest is the
    // name byte for byte: "A  Pepa" gives " Pepa" with its second blank. In the last row the
    // literal is split after \xC8 because the e that follows is a hex digit and would be drawn
    // into the escape.
    struct Case {
        const char* line;
        bool active;
        std::string name;
    } cases[] = {
        {"a Pepa", false, "Pepa"},          // only a capital A switches the slot on
        {"A  Pepa", true, " Pepa"},         // nothing is trimmed
        {"AxPepa", true, "Pepa"},           // the separator is skipped whatever it is
        {"X Pepa", false, "Pepa"},
        {"A Pepa ", true, "Pepa "},
        {"A \xC8" "ert\xED" "k", true, W("Čertík")},
    };
    for (const Case& c : cases) {
        // The odd line is always slot 1; the nine lines after it are plain, so the file is
        // complete and an error could come only from the line under test.
        std::string text = W("Hráč") + "\r\n\r\n" + c.line + "\r\n";
        for (int i = 2; i <= 10; ++i) text += "N x\r\n";
        InitRoster();
        // ParseRoster returns the complaint as text, and an empty string means that nothing was
        // wrong.
        EXPECT_EQ(ParseRoster(text), "") << c.line;
        EXPECT_EQ(PlayerDefs[1].active, c.active) << c.line;
        EXPECT_EQ(PlayerDefs[1].name, c.name) << c.line;
    }
}

TEST_F(Roster, LineTwoIsSkippedAndBareLineFeedsAreRead) {
    std::string text = "Solo\nwhatever is here\n";
    // Only slot 4 is switched on. The second line holds text here, where SaveRoster leaves it
    // empty, and must be neither refused nor taken for a slot.
    for (int i = 1; i <= 10; ++i) text += std::string(i == 4 ? "A" : "N") + " P" + std::to_string(i) + "\n";
    EXPECT_EQ(ParseRoster(text), "");
    EXPECT_EQ(SoloName, "Solo");
    EXPECT_TRUE(PlayerDefs[4].active);
    EXPECT_EQ(PlayerDefs[10].name, "P10");
}

TEST_F(Roster, MissingFileKeepsDefaultsQuietly) {
    ::testing::internal::CaptureStderr();
    // A missing file counts as success, with nothing on stderr; only a file that is there but
    // cannot be used makes LoadRoster return false.
    EXPECT_TRUE(LoadRoster(file));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(PlayerDefs[1].name, W("Hráč 1"));
    EXPECT_EQ(SoloName, W("Hráč"));
}

// Damaged files: what could be read is kept, the rest stays default, and
// the player hears about it in exactly one line.
TEST_F(Roster, DamagedFilesKeepWhatCouldBeRead) {
    // The fields after the bytes are what the roster must hold afterwards. A refused slot line is
    // dropped as a whole: "A a+b" leaves slot 1 with its default name and also switched off,
    // despite the A. Reading goes on after it, so slot 3 still gets "c". A file that just ends
    // keeps what came before: with "So" alone the solo name is "So" and the slots stay default.
    struct Case {
        const char* what;
        std::string bytes;
        std::string solo, name1, name3;
        bool active1;
    } cases[] = {
        {"empty", "", W("Hráč"), W("Hráč 1"), W("Hráč 3"), false},
        {"cut after slot 1", "Solo\r\n\r\nA Jan\r\nN Eva", "Solo", "Jan", W("Hráč 3"), true},
        {"cut in the middle of line 1", "So", "So", W("Hráč 1"), W("Hráč 3"), false},
        {"overlong names are cut to 15 bytes",
         "Abcdefghijklmnopqrstuvwxyz\r\n\r\nA 0123456789abcdefXYZ\r\nN b\r\nN c\r\nN d\r\nN e\r\nN f\r\n"
         "N g\r\nN h\r\nN i\r\nN j\r\n",
         "Abcdefghijklmno", "0123456789abcde", "c", true},
        {"slot line without a name", "Solo\r\n\r\nA\r\n\r\nN c\r\n", "Solo", W("Hráč 1"), "c", false},
        {"empty solo name", "\r\n\r\nA a\r\nN b\r\nN c\r\nN d\r\nN e\r\nN f\r\nN g\r\nN h\r\nN i\r\nN j\r\n",
         W("Hráč"), "a", "c", true},
        // "a+b" with "c" would file its results under the key of "a" with "b+c".
        {"a name holding a plus", "Solo\r\n\r\nA a+b\r\nN b\r\nN c\r\nN d\r\nN e\r\nN f\r\nN g\r\nN h\r\nN i\r\nN j\r\n",
         "Solo", W("Hráč 1"), "c", false},
        {"a name holding a tab", "Solo\r\n\r\nA a\tb\r\nN b\r\nN c\r\nN d\r\nN e\r\nN f\r\nN g\r\nN h\r\nN i\r\nN j\r\n",
         "Solo", W("Hráč 1"), "c", false},
        {"a name holding a lone CR", "Solo\r\n\r\nA a\rb\r\nN b\r\nN c\r\nN d\r\nN e\r\nN f\r\nN g\r\nN h\r\nN i\r\nN j\r\n",
         "Solo", W("Hráč 1"), "c", false},
        {"a name holding a zero byte", "Solo\r\n\r\nA x" + std::string(1, '\0') + "y\r\nN b\r\nN c\r\nN d\r\nN e\r\nN f\r\nN g\r\nN h\r\nN i\r\nN j\r\n",
         "Solo", W("Hráč 1"), "c", false},
        {"a solo name holding a plus", "So+lo\r\n\r\nA a\r\nN b\r\nN c\r\nN d\r\nN e\r\nN f\r\nN g\r\nN h\r\nN i\r\nN j\r\n",
         W("Hráč"), "a", "c", true},
    };
    for (const Case& c : cases) {
        // Each case needs fresh defaults, or a name read in the case before would pass for one
        // that was kept.
        InitRoster();
        Write(c.bytes);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(LoadRoster(file)) << c.what;
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("players.cfg"), std::string::npos) << c.what;
        // Counting line ends checks that a file with several faults, such as one with a bad slot
        // and missing lines, still gives a single message.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.what << ": " << err;
        EXPECT_EQ(SoloName, c.solo) << c.what;
        EXPECT_EQ(PlayerDefs[1].name, c.name1) << c.what;
        EXPECT_EQ(PlayerDefs[1].active, c.active1) << c.what;
        EXPECT_EQ(PlayerDefs[3].name, c.name3) << c.what;
        EXPECT_EQ(PlayerDefs[10].side, 1) << c.what;
        EXPECT_LE(PlayerDefs[1].name.size(), 15u);
    }
}

// Only a regular file of a sane size is read; anything else leaves the
// defaults, says so in one line, and the game goes on.
TEST_F(Roster, WhatIsNotAPlayersFileKeepsDefaultsAndSaysSo) {
    // Each row makes its own kind of object at the path of players.cfg. Reading /dev/zero would
    // not end, and opening a pipe nobody writes to would wait, so a loader that opened these
    // without looking first would hang the test.
    const struct {
        const char* what;
        std::function<void(const std::string&)> make;
        const char* says;
    } cases[] = {
        {"a folder", [](const std::string& p) { fs::create_directory(p); }, "not a regular file"},
        {"a link to /dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }, "not a regular file"},
        {"a named pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "not a regular file"},
        {"larger than 4096 bytes",
         [](const std::string& p) {
             // The start and each added line are 8 bytes, so the loop passes 4096 and stops at
             // 4104, the first length over the limit.
             std::string big = "Solo\r\n\r\n";
             while (big.size() <= MaxRosterBytes) big += "N name\r\n";
             std::ofstream(p, std::ios::binary) << big;
         },
         "larger than 4096 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the case before made, folder or file. A link is removed itself and not
        // followed, so /dev/zero is not touched.
        fs::remove_all(file);
        InitRoster();
        c.make(file);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(LoadRoster(file));
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(PlayerDefs[2].name, W("Hráč 2"));
        EXPECT_EQ(SoloName, W("Hráč"));
    }
}

// The last save wins over a sound file; a damaged one is kept aside under
// the first free numbered name, never overwritten.
TEST_F(Roster, ADamagedFileIsKeptAsideAndASoundOneReplaced) {
    // A complete file whose names differ from the defaults, so that reading the defaults back
    // proves it was replaced.
    const std::string other = "Eva\r\n\r\n" + std::string("N a\r\nN b\r\nN c\r\nN d\r\nN e\r\nN f\r\nN g\r\nN h\r\nN i\r\nN j\r\n");
    Write(other);
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(SaveRoster(file));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Read(), DefaultFile());
    EXPECT_FALSE(fs::exists(file + ".damaged"));

    // Two kinds of damage, one after the other: a name that is refused and a file that ends too
    // early. Each save leaves a sound file behind, so the second must be damaged anew and finds
    // the name ".damaged" already taken; it goes to ".damaged.1", and the first copy must still
    // hold its own bytes.
    const std::string damaged[] = {"Solo\r\n\r\nA a+b\r\n", "only one line"};
    for (const std::string& d : damaged) {
        Write(d);
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(SaveRoster(file));
        EXPECT_NE(::testing::internal::GetCapturedStderr().find("kept as"), std::string::npos);
    }
    std::string kept;
    EXPECT_TRUE(ReadWholeFile(file + ".damaged", kept) && kept == damaged[0]);
    EXPECT_TRUE(ReadWholeFile(file + ".damaged.1", kept) && kept == damaged[1]);
    EXPECT_EQ(Read(), DefaultFile());
}

TEST_F(Roster, SaveIntoMissingFolderFails) {
    ::testing::internal::CaptureStderr();
    // Neither "no" nor "such" exists. The failure must show both in the result and as a message on
    // stderr.
    EXPECT_FALSE(SaveRoster((dir / "no" / "such" / "players.cfg").string()));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("could not be saved"), std::string::npos);
}
