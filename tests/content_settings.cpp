// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "content/controls.h"
#include "content/roster.h"
#include "content/settings.h"
#include "platform/keys.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace {
// Exercises how the game's settings are parsed, saved and overridden, using a settings file in a
// folder that belongs to the running test. The code under test works on three globals: Settings
// holds the values, SettingsFile what was learnt from the file's text, and SettingOverrides the
// values for one run. SetUp and TearDown reset all three, so the tests do not depend on their
// order. Some tests go through LoadSettings and SaveSettings on disk, others call ParseSettings
// and SettingsText on local objects. A slot key of 0 stands for the default in PlayerKeys.
uint32_t SlotKeyIn(const tsettings& s, int slot) { return s.keys[slot] ? s.keys[slot] : PlayerKeys[slot]; }

class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep test programs that run at the same time out of
        // each other's folders.
        dir = fs::temp_directory_path() / ("settings_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Leftovers go, but the folder is not made here: a test starts with neither file nor
        // folder, and the first save has to create both.
        fs::remove_all(dir);
        file = (dir / "hlidka" / "settings.ini").string();
        Settings = tsettings{};
        SettingsFile = tsettingsfile{};
        SettingOverrides = tsettingoverrides{};
    }
    void TearDown() override {
        fs::remove_all(dir);
        Settings = tsettings{};
        SettingsFile = tsettingsfile{};
        SettingOverrides = tsettingoverrides{};
    }
    void Write(const std::string& text) {
        fs::create_directories(fs::path(file).parent_path());
        // A failed ASSERT_TRUE returns from this helper only; the calling test runs on.
        ASSERT_TRUE(WriteFileAtomically(file, text, nullptr));
    }
    std::string Read() {
        std::string s;
        // EXPECT and not ASSERT, because ASSERT returns without a value and so does not compile in
        // a function that returns a string.
        EXPECT_TRUE(ReadWholeFile(file, s));
        return s;
    }
    fs::path dir;
    std::string file;
};

TEST_F(SettingsFileTest, NoFileMeansTheDefaultsAndNothingWritten) {
    // A missing file counts as a successful load, unlike a damaged one.
    EXPECT_TRUE(LoadSettings(file));
    EXPECT_EQ(Settings, tsettings{});
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(SettingsFileTest, EverySettingComesBackAsSaved) {
    tsettings s;
    s.language = "en";
    s.volume = 4;
    s.fullScreen = false;
    s.frameRate = 30;
    s.nameTags = tnametags::never;
    s.numbers = true;
    s.colourBlind = true;
    s.pauseOnPhoneDrop = true;
    s.phonesHost = "192.168.1.20";
    s.phonesPort = 8080;
    s.keys[7] = 'M';
    s.keys[3] = 0x10000 + 2 * 256 + 2;  // pad 2's X
    Settings = s;
    ASSERT_TRUE(SaveSettings(file)) << "the folder is made on the first save";
    // Wiped so that the comparison below can only succeed with values read back from the file.
    Settings = tsettings{};
    EXPECT_TRUE(LoadSettings(file));
    EXPECT_EQ(Settings, s);
    const std::string text = Read();
    // The newlines on both sides pin the whole line, so a longer name or value would not match.
    EXPECT_NE(text.find("\nkey7 = M\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nkey3 = Pad2.X\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nkey1 = F1\n"), std::string::npos) << "the defaults are written out to be edited";
    // rfind with position 0 can only match at the very start, which makes it a test for a prefix.
    EXPECT_EQ(text.rfind("# ", 0), 0u) << "a new file starts with what it is";
}

TEST_F(SettingsFileTest, UnknownLinesAndCommentsStayWhereTheyWere) {
    const std::string mine =
        "# my own note\n"
        "language = sk\n"
        "volume = 3\n"
        "\n"
        "; another note\n"
        "future_thing = 42\n";
    Write(mine);
    ASSERT_TRUE(LoadSettings(file));
    EXPECT_EQ(Settings.volume, 3);
    Settings.volume = 7;
    ASSERT_TRUE(SaveSettings(file));
    const std::string text = Read();
    // One prefix covers the order, the blank line, both comment styles and the unknown setting;
    // only the 3 has become a 7.
    EXPECT_EQ(text.rfind("# my own note\nlanguage = sk\nvolume = 7\n\n; another note\nfuture_thing = 42\n", 0), 0u)
        << text;
    EXPECT_NE(text.find("full_screen = yes"), std::string::npos) << "the settings the file lacked are added";
    // And again: the added lines are now the file's own, not added twice.
    ASSERT_TRUE(SaveSettings(file));
    const std::string again = Read();
    // The first and the last find agree when the name stands in the text just once.
    EXPECT_EQ(again.find("full_screen"), again.rfind("full_screen"));
}

// Whatever an editor left, the text the game writes reads back to itself.
TEST_F(SettingsFileTest, TheWrittenTextReadsBackToItself) {
    for (const std::string& edited : {std::string("volume = 3\r\r\n# note\r\r\nmine = x\r\n"),
                                     std::string("volume=3\n\tnumbers =yes \n"), std::string("key1 = Q\nkey2 = Q\n"),
                                     std::string("volume = 3\nvolume = 4\n"), std::string("")}) {
        tsettings s, again;
        tsettingsfile f, againFile;
        // Complaints are ignored here, since the edited text may deserve some; the text written
        // from it must then parse without any.
        ParseSettings(edited, s, f);
        const std::string written = SettingsText(s, f);
        EXPECT_TRUE(ParseSettings(written, again, againFile).empty()) << written;
        EXPECT_EQ(again, s) << written;
        // Writing, reading and writing again must give the same text, or the file would change a
        // little with each save.
        EXPECT_EQ(SettingsText(again, againFile), written);
    }
}

TEST_F(SettingsFileTest, AValueOutOfRangeIsNamedAndItsDefaultUsed) {
    struct Case {
        const char* line;
        const char* named;
    } cases[] = {
        {"volume = 11", "volume"},
        {"volume = -1", "volume"},
        {"volume = loud", "volume"},
        {"full_screen = maybe", "full_screen"},
        {"frame_rate = 1001", "frame_rate"},
        {"name_tags = sometimes", "name_tags"},
        {"numbers = 2", "numbers"},
        {"phones_port = 80", "phones_port"},
        {"phones_port = 70000", "phones_port"},
        {"phones_address = 192.168.1.20:80,8080", "phones_address"},
        {"phones_address = example.org", "phones_address"},
        {"language = ../etc", "language"},
        {"key1 = Esc", "key1"},
        {"key1 = Nose", "key1"},
        {"key2 = F1", "key2"},
    };
    for (const Case& c : cases) {
        // Fresh objects for each line, so that what one bad value leaves behind cannot hide or
        // cause a failure in the next case.
        tsettings s;
        tsettingsfile f;
        const std::string complaints = ParseSettings(std::string(c.line) + "\n", s, f);
        EXPECT_NE(complaints.find(c.named), std::string::npos) << c.line << ": " << complaints;
        EXPECT_EQ(s, tsettings{}) << c.line;
        EXPECT_FALSE(f.damaged) << c.line << ": one bad value is no damaged file";
    }
    // Two slots can never share a key, however the file was edited.
    tsettings s;
    tsettingsfile f;
    ParseSettings("key1 = Q\nkey2 = Q\n", s, f);
    // Compared through SlotKeyIn because a stored 0 means the default: the raw numbers alone would
    // not show two slots ending up on the same key.
    EXPECT_NE(SlotKeyIn(s, 1), SlotKeyIn(s, 2));
}

TEST_F(SettingsFileTest, ADamagedFileIsReadAsFarAsItGoesAndKeptAsideAtTheNextSave) {
    for (const std::string& bytes : {std::string("volume = 2\nthis is no setting\n"),
                                     std::string("volume = 2\n\0\xff\x01", 14)}) {
        // Runs the set-up again between the rounds: without it the .damaged file of the first
        // round would still lie there in the second. The explicit length 14 above is 11 characters
        // of text and 3 raw bytes; without it the string would end at the zero byte.
        SetUp();
        Write(bytes);
        EXPECT_FALSE(LoadSettings(file));
        EXPECT_TRUE(SettingsFile.damaged);
        Settings.numbers = true;
        ASSERT_TRUE(SaveSettings(file));
        std::string aside;
        ASSERT_TRUE(ReadWholeFile(file + ".damaged", aside)) << "the damaged file is kept";
        EXPECT_EQ(aside, bytes);
        Settings = tsettings{};
        // The save has replaced the damaged file with one that loads without complaint and holds
        // the changed value.
        EXPECT_TRUE(LoadSettings(file)) << Read();
        EXPECT_TRUE(Settings.numbers);
    }
}

TEST_F(SettingsFileTest, TheCommandLineOverridesForOneRunAndIsNeverSaved) {
    Settings.frameRate = 60;
    Settings.fullScreen = true;
    SettingOverrides.fullScreen = false;
    SettingOverrides.frameRate = 20;
    EXPECT_FALSE(EffectiveSettings().fullScreen);
    EXPECT_EQ(EffectiveSettings().frameRate, 20);
    // Saving writes Settings and not the effective values, so the file gets 60 and yes while the
    // run itself uses 20 and no.
    ASSERT_TRUE(SaveSettings(file));
    const std::string text = Read();
    EXPECT_NE(text.find("full_screen = yes"), std::string::npos) << text;
    EXPECT_NE(text.find("frame_rate = 60"), std::string::npos) << text;
}

TEST_F(SettingsFileTest, TheFileLivesInTheUsersConfigFolder) {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied at once, because setenv may invalidate the text that getenv returned.
    const std::string keep = old ? old : "";
    setenv("XDG_CONFIG_HOME", "/somewhere/conf", 1);
    EXPECT_EQ(SettingsFilePath(), "/somewhere/conf/hlidka/settings.ini");
    // The XDG rules accept absolute paths only, so a relative one is ignored in favour of .config
    // in the home folder.
    setenv("XDG_CONFIG_HOME", "relative", 1);
    const char* home = std::getenv("HOME");
    if (home && *home) {
        EXPECT_EQ(SettingsFilePath(), std::string(home) + "/.config/hlidka/settings.ini");
    }
    // The old pointer is only tested for null here, which tells a variable that was unset from one
    // that was empty.
    if (old) setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
}
}  // namespace
