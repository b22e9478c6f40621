// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/saving.h"
#include "content/roster.h"
#include "platform/cp1250.h"
#include "platform/errorbox.h"
#include "platform/filejobs.h"
#include "platform/paths.h"
#include "ui/UHiScore.h"

namespace fs = std::filesystem;

namespace {
// Checks that saving runs in the background and that its failures reach the player in a fit way.
// Each test has its own folder, named after the process and the test, and an error handler that
// collects the texts in shown instead of putting up a box. The calls follow one path: a
// Save...Soon call hands over the work, FinishFileJobs waits for it, and ShowSaveTroubles passes
// what failed to the handler. Asking for troubles before the jobs are finished could miss a
// failure still to come.
struct Saving : ::testing::Test {
    void SetUp() override {
        dir = fs::temp_directory_path() / ("saving_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        // This and the next two calls reset state that lives outside the fixture, so a test does
        // not depend on which one ran before it.
        ResetSaveState();
        ClearHighScores();
        InitRoster();
        shown.clear();
        // The handler holds a pointer to this fixture, so TearDown has to take it out before the
        // fixture goes.
        SetErrorHandler([this](const std::string& text) { shown.push_back(text); });
    }
    void TearDown() override {
        // Comes first, so that no job is still writing while the folder is changed and removed
        // below.
        FinishFileJobs();
        SetErrorHandler(nullptr);
        SetOwnFilesFolder("");
        fs::remove_all(dir);
    }
    fs::path dir;
    std::vector<std::string> shown;
};
}  // namespace

// A save that fails is told once, in Czech, between screens; the game goes
// on. Once the file could be saved again, a new failure is told again.
TEST_F(Saving, AFailedSaveIsToldOnceInCzech) {
    // A plain file stands where a folder is needed, so afile/hlidka cannot be made and each save
    // fails.
    std::ofstream((dir / "afile").string()) << "";
    SetOwnFilesFolder((dir / "afile" / "hlidka").string());
    ::testing::internal::CaptureStderr();
    SaveScoresSoon();
    SaveScoresSoon();
    // The failure turns up while the job runs, so the capture of stderr must last until the jobs
    // are done.
    FinishFileJobs();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("afile: not a folder"), std::string::npos) << err;
    ShowSaveTroubles();
    // Two saves failed but one text is shown.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("Nejlepší výsledky se nepodařilo uložit."), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find("V cestě ke složce stojí soubor, ne složka."), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find("hsc.tab"), std::string::npos) << shown[0];

    ::testing::internal::CaptureStderr();
    SaveScoresSoon();
    // The scores fail a second time and stay silent; the line-up fails for the first time and adds
    // the second text.
    SaveRosterSoon();
    FinishFileJobs();
    ::testing::internal::GetCapturedStderr();
    ShowSaveTroubles();
    ASSERT_EQ(shown.size(), 2u) << "the scores were told already; the players are new";
    EXPECT_NE(shown[1].find("Jména hráčů se nepodařilo uložit."), std::string::npos) << shown[1];

    // With the file out of the way the folders can be made, and a save that works counts as the
    // end of the old trouble.
    fs::remove(dir / "afile");
    SaveScoresSoon();
    FinishFileJobs();
    EXPECT_TRUE(fs::exists(dir / "afile" / "hlidka" / "hsc.tab"));
    ShowSaveTroubles();
    EXPECT_EQ(shown.size(), 2u);
    // By now afile is a real folder with the scores in it, so it must go as a tree before the
    // blocking file can return.
    fs::remove_all(dir / "afile");
    std::ofstream((dir / "afile").string()) << "";
    ::testing::internal::CaptureStderr();
    SaveScoresSoon();
    FinishFileJobs();
    ::testing::internal::GetCapturedStderr();
    ShowSaveTroubles();
    EXPECT_EQ(shown.size(), 3u) << "saved in between, so told again";
}

// The line-up is handed over only when it changed since the last time.
TEST_F(Saving, AnUnchangedLineUpIsNotSavedAgain) {
    SetOwnFilesFolder(dir.string());
    const std::string path = (dir / "players.cfg").string();
    SaveRosterSoon();
    FinishFileJobs();
    ASSERT_TRUE(fs::exists(path));
    // Removing the file makes a second write visible: if the unchanged line-up were saved again,
    // players.cfg would be back.
    fs::remove(path);
    SaveRosterSoon();
    FinishFileJobs();
    EXPECT_FALSE(fs::exists(path));
    SoloName = "Pepa";
    SaveRosterSoon();
    FinishFileJobs();
    std::string text;
    // rfind with position 0 asks whether the text starts with the name; the line ends in CR LF.
    EXPECT_TRUE(ReadWholeFile(path, text) && text.rfind("Pepa\r\n", 0) == 0);
}

// A disk that does not answer holds up only the file thread: here another
// copy of the game holds the folder's lock as long as it likes.
TEST_F(Saving, AStuckDiskHoldsUpNothingButTheSave) {
    SetOwnFilesFolder(dir.string());
    // A flock belongs to the opening of the folder, not to the process, so a lock taken through
    // this descriptor also shuts out the game's own opening of the same folder.
    const int folder = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    ASSERT_EQ(::flock(folder, LOCK_EX), 0);
    SoloName = "Pepa";
    SaveScoresSoon();
    SaveRosterSoon();
    SoloName = "Jan";
    SaveRosterSoon();  // replaces the waiting one: the newest line-up counts
    ::usleep(50 * 1000);
    // One job for the scores and one for the line-up remain. The short sleep before gave the file
    // thread time to run into the lock, so the missing hsc.tab below shows a save held up and not
    // one barely started.
    EXPECT_GE(PendingFileJobs(), 2) << "returned at once, the saves still waiting";
    EXPECT_FALSE(fs::exists(dir / "hsc.tab"));
    ::close(folder);
    // The lock must be released before this call, or it would wait for jobs that cannot go on.
    FinishFileJobs();
    EXPECT_EQ(PendingFileJobs(), 0);
    std::string text;
    EXPECT_TRUE(ReadWholeFile((dir / "players.cfg").string(), text) && text.rfind("Jan\r\n", 0) == 0) << text;
    EXPECT_TRUE(fs::exists(dir / "hsc.tab"));
}

// Every cause has words of its own.
TEST_F(Saving, TheBoxTextsAreCzechAndWhole) {
    const tFileTrouble troubles[] = {tFileTrouble::diskFull,        tFileTrouble::readOnly,
                                     tFileTrouble::noPermission,    tFileTrouble::notAFolder,
                                     tFileTrouble::notARegularFile, tFileTrouble::notKeptAside,
                                     tFileTrouble::other};
    std::vector<std::string> causes;
    for (townfile file : {townfile::scores, townfile::players})
        for (tFileTrouble t : troubles) {
            // The path has letters outside ASCII on purpose: it must come through as the same
            // UTF-8 bytes.
            const std::string text = SaveTroubleText(file, t, "/home/hráč/.local/share/hlidka/hsc.tab");
            const std::string& utf8 = text;
            EXPECT_NE(utf8.find("/home/hráč/"), std::string::npos) << utf8;
            EXPECT_NE(utf8.find("Hra pokračuje"), std::string::npos) << utf8;
            // The cause is the third line, after the heading and an empty one.
            const size_t from = utf8.find("\n\n") + 2;
            // Causes are gathered for one of the two files, seven in all, since the comparison
            // below wants one entry for each cause. In "A\n\nB\nC" the cut starts at 3 and gives
            // "B".
            if (file == townfile::scores) causes.push_back(utf8.substr(from, utf8.find('\n', from) - from));
        }
    for (size_t i = 0; i < causes.size(); ++i)
        for (size_t j = i + 1; j < causes.size(); ++j) EXPECT_NE(causes[i], causes[j]);
}
