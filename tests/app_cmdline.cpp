// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>

#include "app/cmdline.h"
#include "content/settings.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace {

// The command line "hlidka ARGS..." parsed.
bool Parse(const std::vector<const char*>& args, tcommandline& cl, std::string& error) {
    // The array starts with the program's name, as in main, but no null pointer follows the last
    // argument, so the parser must go by the count alone.
    std::vector<const char*> argv{"hlidka"};
    argv.insert(argv.end(), args.begin(), args.end());
    return ParseCommandLine(int(argv.size()), argv.data(), cl, &error);
}

// "hlidka [a] [b]", for a failure's trace.
std::string Label(const std::vector<const char*>& args) {
    // The brackets keep an empty argument visible: "--data" followed by "" gives "hlidka [--data]
    // []".
    std::string label = "hlidka";
    for (const char* a : args) label += std::string(" [") + a + "]";
    return label;
}

// One command line and what it must parse to. The fields between ok and errorMentions are compared
// only when ok is true, and errorMentions only when it is false, so a successful row can leave it
// null.
struct tparsecase {
    std::vector<const char*> args;  // after the program's name
    bool ok;
    bool help, version, window;
    const char* dataDir;
    const char* errorMentions;  // for a failure: the message names what was wrong
};

// An export needs both a replay and a clip name that is not empty, and cannot be combined with
// --replay. When not given, scale stays 1 and threads 0. A number followed by other text, such as
// "2x", is refused as a whole.
TEST(CommandLine, ReplayAndExportOptions) {
    const struct {
        std::vector<const char*> args;
        bool ok;
        const char *replay, *exported, *clip;
        int32_t scale, threads;
        const char* errorMentions;
    } cases[] = {
        {{"--replay", "a.vhr"}, true, "a.vhr", "", "", 1, 0, nullptr},
        {{"--export", "a.vhr", "a.mp4"}, true, "", "a.vhr", "a.mp4", 1, 0, nullptr},
        {{"--export", "a.vhr", "a.mp4", "--scale", "2", "--threads", "1"}, true, "", "a.vhr", "a.mp4", 2, 1, nullptr},
        {{"--replay"}, false, "", "", "", 1, 0, "--replay"},
        {{"--export", "a.vhr"}, false, "", "", "", 1, 0, "--export"},
        {{"--export", "a.vhr", ""}, false, "", "", "", 1, 0, "--export"},
        {{"--scale", "0"}, false, "", "", "", 1, 0, "--scale"},
        {{"--scale", "5"}, false, "", "", "", 1, 0, "--scale"},
        {{"--scale", "2x"}, false, "", "", "", 1, 0, "--scale"},
        {{"--threads"}, false, "", "", "", 1, 0, "--threads"},
        {{"--replay", "a.vhr", "--export", "a.vhr", "a.mp4"}, false, "", "", "", 1, 0, "either"},
    };
    for (const auto& c : cases) {
        // Made anew for each row, so an option that is not given is checked at its default and not
        // at the value the row before left.
        tcommandline cl;
        std::string error;
        ASSERT_EQ(Parse(c.args, cl, error), c.ok) << c.args.size() << " " << error;
        if (!c.ok) {
            EXPECT_NE(error.find(c.errorMentions), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(cl.replay, c.replay);
        EXPECT_EQ(cl.exportReplay, c.exported);
        EXPECT_EQ(cl.exportClip, c.clip);
        EXPECT_EQ(cl.scale, c.scale);
        EXPECT_EQ(cl.threads, c.threads);
    }
}

// The options take seconds and megabytes, the parsed fields hold milliseconds and bytes: "12.5"
// becomes 12500 and "7.5" becomes 7,500,000. Not given, the end is -1, while the size limit and
// the last moments are 0. "nan" needs its own row because it compares false with every bound, so a
// plain check for too small or too large would let it through.
TEST(CommandLine, WhichClipAndHowBig) {
    const struct {
        std::vector<const char*> args;
        bool ok;
        bool high;
        int64_t size;
        double from, to, last;
        const char* errorMentions;
    } cases[] = {
        {{"--export", "a.vhr", "a.mp4"}, true, false, 0, 0, -1, 0, nullptr},
        {{"--quality", "high"}, true, true, 0, 0, -1, 0, nullptr},
        {{"--quality", "share", "--size", "7.5"}, true, false, 7'500'000, 0, -1, 0, nullptr},
        {{"--from", "12.5", "--to", "30"}, true, false, 0, 12500, 30000, 0, nullptr},
        {{"--from", "0", "--last", "15"}, true, false, 0, 0, -1, 15000, nullptr},
        {{"--to", "4"}, true, false, 0, 0, 4000, 0, nullptr},
        {{"--quality", "best"}, false, false, 0, 0, -1, 0, "--quality"},
        {{"--quality"}, false, false, 0, 0, -1, 0, "--quality"},
        {{"--size", "0"}, false, false, 0, 0, -1, 0, "--size"},
        {{"--size", "-3"}, false, false, 0, 0, -1, 0, "--size"},
        {{"--from", "ten"}, false, false, 0, 0, -1, 0, "--from"},
        {{"--from", "nan"}, false, false, 0, 0, -1, 0, "--from"},
        {{"--to", "0"}, false, false, 0, 0, -1, 0, "--to"},
        {{"--from", "20", "--to", "10"}, false, false, 0, 0, -1, 0, "--to"},
        {{"--last", "1e9"}, false, false, 0, 0, -1, 0, "--last"},
    };
    for (const auto& c : cases) {
        tcommandline cl;
        std::string error;
        // Every row of this table has at least one argument, so args[0] exists for the message.
        ASSERT_EQ(Parse(c.args, cl, error), c.ok) << c.args[0] << " " << error;
        if (!c.ok) {
            EXPECT_NE(error.find(c.errorMentions), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(cl.highQuality, c.high);
        EXPECT_EQ(cl.sizeLimit, c.size);
        EXPECT_EQ(cl.fromMs, c.from);
        EXPECT_EQ(cl.toMs, c.to);
        EXPECT_EQ(cl.lastMs, c.last);
    }
}

// Both spellings of --data are accepted, but an empty folder is refused in each. The error must
// name the argument that was wrong and not the first one: for "--window --wndow" it is "--wndow".
TEST(CommandLine, OptionsAndMistakes) {
    const tparsecase cases[] = {
        {{}, true, false, false, false, "", nullptr},
        {{"--help"}, true, true, false, false, "", nullptr},
        {{"-h"}, true, true, false, false, "", nullptr},
        {{"--version"}, true, false, true, false, "", nullptr},
        {{"--window"}, true, false, false, true, "", nullptr},
        {{"--data", "/opt/d"}, true, false, false, false, "/opt/d", nullptr},
        {{"--data=/opt/d"}, true, false, false, false, "/opt/d", nullptr},
        {{"--window", "--data", "rel/dir"}, true, false, false, true, "rel/dir", nullptr},
        // A folder whose name starts with a dash is still the folder asked for.
        {{"--data", "-odd"}, true, false, false, false, "-odd", nullptr},
        {{"--data"}, false, false, false, false, "", "--data"},
        {{"--data", ""}, false, false, false, false, "", "--data"},
        {{"--data="}, false, false, false, false, "", "--data"},
        {{"--fullscreen"}, false, false, false, false, "", "--fullscreen"},
        {{"-w"}, false, false, false, false, "", "-w"},
        {{"--window", "--wndow"}, false, false, false, false, "", "--wndow"},
        {{"players.cfg"}, false, false, false, false, "", "players.cfg"},
        {{"--help="}, false, false, false, false, "", "--help="},
    };
    for (const tparsecase& c : cases) {
        SCOPED_TRACE(Label(c.args));
        tcommandline cl;
        std::string error;
        ASSERT_EQ(Parse(c.args, cl, error), c.ok);
        if (!c.ok) {
            EXPECT_NE(error.find(c.errorMentions), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(cl.help, c.help);
        EXPECT_EQ(cl.version, c.version);
        EXPECT_EQ(cl.window, c.window);
        EXPECT_EQ(cl.dataDir, c.dataDir);
    }
}

// Accepted rates run from 1 to 1000, with 1 and 1000 themselves allowed and 0 and 1001 refused. 0
// is what the field holds when the option is absent, yet giving it by hand is a mistake.
TEST(CommandLine, FrameRate) {
    const struct {
        std::vector<const char*> args;
        bool ok;
        int rate;
    } cases[] = {
        {{}, true, 0},  // the display's own pace
        {{"--frame-rate", "20"}, true, 20},
        {{"--frame-rate=144"}, true, 144},
        {{"--window", "--frame-rate", "1"}, true, 1},
        {{"--frame-rate", "1000"}, true, 1000},
        {{"--frame-rate"}, false, 0},
        {{"--frame-rate", "0"}, false, 0},
        {{"--frame-rate", "-5"}, false, 0},
        {{"--frame-rate", "60Hz"}, false, 0},
        {{"--frame-rate", "1001"}, false, 0},
        {{"--frame-rate="}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Label(c.args));
        tcommandline cl;
        std::string error;
        ASSERT_EQ(Parse(c.args, cl, error), c.ok);
        if (c.ok) EXPECT_EQ(cl.frameRate, c.rate);
        else EXPECT_NE(error.find("--frame-rate"), std::string::npos) << error;
    }
}

// --window and --frame-rate win over the settings file for this run, and
// only they: without them the file's settings stand.
TEST(CommandLine, OptionsOverrideTheSettingsForOneRun) {
    const struct {
        std::vector<const char*> args;
        bool fullScreen;
        int frameRate;
    } cases[] = {
        {{}, true, 60},
        {{"--window"}, false, 60},
        {{"--frame-rate", "20"}, true, 20},
        {{"--window", "--frame-rate=144"}, false, 144},
    };
    for (const auto& c : cases) {
        // Only Settings is reset between rows; SettingOverrides is not. OverrideSettings must
        // therefore also drop what the command line leaves out: the third row expects full screen
        // again right after the second asked for a window.
        Settings = tsettings{};
        Settings.frameRate = 60;
        tcommandline cl;
        std::string error;
        ASSERT_TRUE(Parse(c.args, cl, error)) << Label(c.args) << ": " << error;
        OverrideSettings(cl);
        // The effective value is the override where there is one and the file's value otherwise,
        // so with "--frame-rate 20" the rate is 20 here while Settings still says 60.
        EXPECT_EQ(EffectiveSettings().fullScreen, c.fullScreen) << Label(c.args);
        EXPECT_EQ(EffectiveSettings().frameRate, c.frameRate) << Label(c.args);
        EXPECT_TRUE(Settings.fullScreen) << "the file's own value stays";
        EXPECT_EQ(Settings.frameRate, 60);
    }
    // Both are globals shared with the other tests in this process, so they go back to their
    // defaults.
    Settings = tsettings{};
    SettingOverrides = tsettingoverrides{};
}

// A near miss such as "--phone" is not taken as a short form, and a switch that takes no value
// refuses "--phones=yes".
TEST(CommandLine, PhonesAtStart) {
    const struct {
        std::vector<const char*> args;
        bool ok, phones, window;
    } cases[] = {
        {{"--phones"}, true, true, false},
        {{"--window", "--phones"}, true, true, true},
        {{}, true, false, false},
        {{"--phone"}, false, false, false},
        {{"--phones=yes"}, false, false, false},
    };
    for (const auto& c : cases) {
        tcommandline cl;
        std::string error;
        ASSERT_EQ(Parse(c.args, cl, error), c.ok) << c.args.size() + 1;
        if (!c.ok) continue;
        EXPECT_EQ(cl.phones, c.phones);
        EXPECT_EQ(cl.window, c.window);
    }
    // The help must also work with an empty search result, before any data folder has been found.
    EXPECT_NE(HelpText(tdatasearch{}).find("--phones"), std::string::npos);
}

// A scratch tree laid out like the build folder and like an installation.
class DataSearch : public ::testing::Test {
protected:
    fs::path root;
    void SetUp() override {
        root = fs::temp_directory_path() / ("hlidka-cmdline-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }
    // Ends in a slash because the search reports its folders that way and the tests compare them
    // as plain strings. The folder need not exist.
    std::string Dir(const std::string& rel) { return (root / rel).string() + "/"; }
    // The default list is the full set of folders that makes a place count as game data. They stay
    // empty, since the search is satisfied by the folders alone.
    void MakeData(const std::string& rel, std::vector<std::string> folders = {"Gmx", "Graphics", "Menu", "Sounds"}) {
        for (const auto& f : folders) fs::create_directories(root / rel / f);
    }
};

TEST_F(DataSearch, BesideTheProgramThenTheShareFolder) {
    // Installed: bin/ has no data, share/hlidka has.
    MakeData("usr/share/hlidka");
    fs::create_directories(root / "usr/bin");
    // The second argument is taken relative to the program's folder: from usr/bin,
    // "../share/hlidka" leads to usr/share/hlidka. The empty third one means that the player chose
    // no folder.
    tdatasearch s = FindGameData(Dir("usr/bin"), "../share/hlidka", "");
    EXPECT_EQ(s.dir, Dir("usr/share/hlidka"));
    EXPECT_FALSE(s.besideProgram);
    // Stops the test here if the count is off, as the lines below index both entries.
    ASSERT_EQ(s.looked.size(), 2u);
    EXPECT_EQ(s.looked[0], Dir("usr/bin"));
    EXPECT_EQ(s.looked[1], Dir("usr/share/hlidka"));  // written without the ".."

    // Data beside the program win over an installed copy.
    MakeData("usr/bin");
    s = FindGameData(Dir("usr/bin"), "../share/hlidka", "");
    EXPECT_EQ(s.dir, Dir("usr/bin"));
    EXPECT_TRUE(s.besideProgram);
    // The search ends at the first place that has the data, so the share folder is not even
    // listed.
    EXPECT_EQ(s.looked.size(), 1u);
}

TEST_F(DataSearch, AFolderMissingOnePartDoesNotCount) {
    MakeData("game", {"Gmx", "Graphics", "Menu"});  // no Sounds
    MakeData("share/hlidka", {"Graphics", "Menu", "Sounds"});
    // The name exists but is no folder, so a check for mere existence would wrongly accept this
    // place.
    std::ofstream(root / "share/hlidka/Gmx");  // a file where a folder belongs
    tdatasearch s = FindGameData(Dir("game"), "../share/hlidka", "");
    EXPECT_TRUE(s.dir.empty());
    EXPECT_FALSE(s.besideProgram);
    // The complaint names every place that was tried.
    std::string msg = NoDataMessage(s);
    EXPECT_NE(msg.find(Dir("game")), std::string::npos) << msg;
    EXPECT_NE(msg.find(Dir("share/hlidka")), std::string::npos) << msg;
    EXPECT_NE(msg.find("--data"), std::string::npos) << msg;
}

TEST_F(DataSearch, ChosenFolderIsTheOnlyPlaceLooked) {
    MakeData("game");
    MakeData("mine");
    // The chosen folder is passed without a closing slash and comes back with one.
    tdatasearch s = FindGameData(Dir("game"), "../share/hlidka", (root / "mine").string());
    EXPECT_EQ(s.dir, Dir("mine"));
    // Where the own files go still follows the program's own folder.
    EXPECT_TRUE(s.besideProgram);
    EXPECT_EQ(s.looked, std::vector<std::string>{Dir("mine")});

    // A wrong choice is not quietly replaced: the game folder beside the program is complete, yet
    // the result stays empty and only the chosen folder is listed.
    s = FindGameData(Dir("game"), "../share/hlidka", (root / "nothing").string());
    EXPECT_TRUE(s.dir.empty());
    EXPECT_EQ(s.looked, std::vector<std::string>{Dir("nothing")});
    EXPECT_NE(NoDataMessage(s).find(Dir("nothing")), std::string::npos);
}

// Sets or clears an environment variable for one test and puts it back.
class EnvVar {
public:
    EnvVar(const char* name, const char* value) : name_(name) {
        // The old value is copied into old_ before the variable is changed, because setenv and
        // unsetenv may invalidate the pointer getenv returned.
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~EnvVar() {
        if (had_) setenv(name_, old_.c_str(), 1);
        else unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive this object; the tests pass string
    // literals.
    const char* name_;
    // Tells a variable that was unset from one that was set but empty, which old_ alone could not,
    // so the destructor restores the right one of the two.
    bool had_ = false;
    std::string old_;
};

// An absolute XDG_DATA_HOME wins; unset, empty or relative, it gives way to .local/share under
// HOME. Either may end in a slash or not, and the result has single slashes and one at its end.
TEST(OwnFiles, PlayersDataFolder) {
    struct tcase {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    const tcase cases[] = {
        {nullptr, "/home/pepa", "/home/pepa/.local/share/hlidka/"},
        {"", "/home/pepa", "/home/pepa/.local/share/hlidka/"},
        {"/data/pepa", "/home/pepa", "/data/pepa/hlidka/"},
        {"/data/pepa/", "/home/pepa", "/data/pepa/hlidka/"},
        // A relative value is not a valid setting and is passed over.
        {"relative/dir", "/home/pepa/", "/home/pepa/.local/share/hlidka/"},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(std::string("XDG_DATA_HOME=") + (c.xdg ? c.xdg : "(unset)") + " HOME=" + c.home);
        // Both go out of scope at the end of each round, so the next row starts from the real
        // environment again.
        EnvVar xdg("XDG_DATA_HOME", c.xdg), home("HOME", c.home);
        EXPECT_EQ(UserDataFolder(), c.expected);
    }
}

TEST_F(DataSearch, OwnFilesStayInTheWorkingFolderOnlyForAProgramWithItsData) {
    tdatasearch beside;
    beside.besideProgram = true;
    tdatasearch installed;
    // An empty result stands for the working folder. It depends on besideProgram alone, which is
    // false in a tdatasearch nobody has filled in.
    EXPECT_EQ(ChooseOwnFilesFolder(beside, "/home/pepa/.local/share/hlidka/"), "");
    EXPECT_EQ(ChooseOwnFilesFolder(installed, "/home/pepa/.local/share/hlidka/"), "/home/pepa/.local/share/hlidka/");

    // The folder is made, parents too, only when asked (at the first save),
    // and private to the player.
    const std::string folder = Dir("home/.local/share/hlidka");
    // This only records the folder, which is why it does not exist two lines below. OwnFilePath
    // puts the file's name directly behind it, so the closing slash matters.
    SetOwnFilesFolder(folder);
    EXPECT_EQ(OwnFilePath("hsc.tab"), folder + "hsc.tab");
    EXPECT_FALSE(fs::exists(folder));
    std::string error;
    ASSERT_TRUE(MakeOwnFilesFolder(&error)) << error;
    EXPECT_TRUE(fs::is_directory(folder));
    // The mask leaves just the read, write and execute bits, which must be the owner's alone
    // (0700). A folder made with the common umask 022 would have 0755 and fail here.
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_TRUE(MakeOwnFilesFolder(&error)) << "a second time finds it there";

    // A file in the way is reported, not taken for the folder.
    SetOwnFilesFolder(Dir("blocked") + "hlidka");
    // The folder asked for is blocked/hlidka, so with a plain file at its parent's place it cannot
    // be made.
    std::ofstream(root / "blocked");
    EXPECT_FALSE(MakeOwnFilesFolder(&error));
    EXPECT_NE(error.find("blocked"), std::string::npos) << error;

    // Puts the global back for later tests and shows the working folder's case: names stay bare,
    // and making the folder succeeds with nothing to make.
    SetOwnFilesFolder("");
    EXPECT_EQ(OwnFilePath("players.cfg"), "players.cfg");
    EXPECT_TRUE(MakeOwnFilesFolder(&error));
}

TEST_F(DataSearch, HelpNamesTheFoldersInUse) {
    MakeData("usr/share/hlidka");
    // usr/bin is never created here; a missing program folder is simply passed over and the share
    // folder found.
    tdatasearch s = FindGameData(Dir("usr/bin"), "../share/hlidka", "");
    SetOwnFilesFolder("/home/pepa/.local/share/hlidka/");
    std::string help = HelpText(s);
    // Reset before the checks, as the text is already made and the folder is shared with other
    // tests.
    SetOwnFilesFolder("");
    for (const std::string& part : {std::string("--window"), std::string("--data DIR"), std::string("--version"), std::string("--frame-rate N"),
                                    std::string("F11"), std::string("Alt+Enter"), Dir("usr/share/hlidka"),
                                    std::string("/home/pepa/.local/share/hlidka/players.cfg"),
                                    std::string("/home/pepa/.local/share/hlidka/hsc.tab"),
                                    std::string("settings.ini")})
        EXPECT_NE(help.find(part), std::string::npos) << part << " missing from:\n" << help;
}

}  // namespace
