// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/saving.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <utility>

#include "content/lang.h"
#include "content/roster.h"
#include "platform/errorbox.h"
#include "platform/filejobs.h"
#include "ui/UHiScore.h"

namespace {
// Everything a player reads about a failed save. The cause comes from the
// system's error; the precise English line goes to the terminal.
struct tsavetext {
    tFileTrouble trouble;
    ttextid text;
};
constexpr ttextid NotSavedTexts[] = {
    TrMark("The best results could not be saved."),    // townfile::scores
    TrMark("The players' names could not be saved."),  // townfile::players
};
// SaveTroubleText falls back on the last row for a trouble without a row of its own, so the
// general text has to stay last.
constexpr tsavetext SaveTroubleTexts[] = {
    {tFileTrouble::diskFull, TrMark("There is no space left on the disk.")},
    {tFileTrouble::readOnly, TrMark("The disk is read-only.")},
    {tFileTrouble::noPermission, TrMark("The game has no right to write into the folder.")},
    {tFileTrouble::notAFolder, TrMark("A file stands in the way to the folder, not a folder.")},
    {tFileTrouble::notARegularFile, TrMark("Something other than a file stands in the file's place.")},
    {tFileTrouble::notKeptAside, TrMark("The damaged file could not be put aside, so it stayed as it was.")},
    {tFileTrouble::other, TrMark("Writing to the disk failed.")},
};
constexpr ttextid GameGoesOnText = TrMark("The game goes on; it will try to save again next time and when it ends.");

// One file's standing since its last good save. A second failure in a row changes the cause but
// leaves told set, so the player sees one box for the whole run of failures.
struct tfilestate {
    bool failed = false;
    bool told = false;
    tFileTrouble trouble = tFileTrouble::none;
    std::string path;
};
// Written by the file thread, read by the main thread.
std::mutex stateLock;
std::array<tfilestate, 2> states;
// Main thread only.
std::string rosterHandedOver;

// The same order as NotSavedTexts: scores 0, players 1. The caller holds stateLock for as long as
// it uses the reference.
tfilestate& State(townfile file) { return states[file == townfile::scores ? 0 : 1]; }

void Note(townfile file, const std::string& path, const tsaveresult& res) {
    std::lock_guard<std::mutex> held(stateLock);
    tfilestate& s = State(file);
    s.path = path;
    if (res.ok()) {
        // Clearing told along with failed is what lets a later failure be shown again.
        s = tfilestate{};
        return;
    }
    s.failed = true;
    s.trouble = res.trouble;
}

// The folder of the own files is made on the file thread too: even that
// may wait on a slow disk.
bool FolderReady(townfile file, const std::string& folder, const std::string& path) {
    // With no folder named there is nothing to make, and the save goes straight on.
    if (folder.empty()) return true;
    std::string error;
    int err = 0;
    if (MakeFolders(folder, &error, &err)) return true;
    std::fprintf(stderr, "hlidka: cannot make the folder for players.cfg and hsc.tab: %s\n", error.c_str());
    tsaveresult res;
    res.trouble = TroubleOfErrno(err);
    // An errno that maps to no trouble still gets a cause here, so the result noted for a missing
    // folder never carries none.
    if (res.trouble == tFileTrouble::none) res.trouble = tFileTrouble::other;
    res.error = error;
    Note(file, path, res);
    return false;
}

void QueueScores() {
    const std::string folder = OwnFilesFolder(), path = OwnFilePath("hsc.tab");
    // The snapshot and both paths are taken now, on the calling thread; the job works on its own
    // copies while the game goes on changing the table.
    QueueFileJob(path, [store = HiScoreSnapshot(), folder, path] {
        // When the folder fails, FolderReady has already noted it, so each job notes exactly one
        // result.
        if (FolderReady(townfile::scores, folder, path)) Note(townfile::scores, path, SaveStoreFile(store, path));
    });
}

void QueueRoster(const std::string& text) {
    const std::string folder = OwnFilesFolder(), path = OwnFilePath("players.cfg");
    QueueFileJob(path, [text, folder, path] {
        if (FolderReady(townfile::players, folder, path)) Note(townfile::players, path, SaveRosterText(text, path));
    });
}
}  // namespace

std::string SaveTroubleText(townfile file, tFileTrouble trouble, const std::string& path) {
    ttextid cause = SaveTroubleTexts[std::size(SaveTroubleTexts) - 1].text;
    for (const tsavetext& t : SaveTroubleTexts)
        if (t.trouble == trouble) cause = t.text;
    // The whole path: "players.cfg" alone does not say where to look.
    std::error_code ec;
    std::string where = std::filesystem::absolute(path, ec).lexically_normal().string();
    // On an error absolute gives back an empty path, so the box shows the path as it was handed
    // in.
    if (ec) where = path;
    return Tr(NotSavedTexts[file == townfile::scores ? 0 : 1]) + "\n\n" + Tr(cause) + "\n" + where + "\n\n" +
           Tr(GameGoesOnText);
}

void SaveScoresSoon() { QueueScores(); }

void SaveRosterSoon() {
    std::string text = RosterText();
    // The comparison is with the text last queued, not with what reached the disk. SaveOwnFilesNow
    // queues the line-up without this check.
    if (text == rosterHandedOver) return;
    rosterHandedOver = text;
    QueueRoster(text);
}

bool SaveOwnFilesNow() {
    // The high scores first: they are the harder ones to win back.
    QueueScores();
    rosterHandedOver = RosterText();
    QueueRoster(rosterHandedOver);
    // Waited for before stateLock is taken: the jobs need that lock in Note, so waiting with it
    // held would never end.
    FinishFileJobs();
    std::lock_guard<std::mutex> held(stateLock);
    return !states[0].failed && !states[1].failed;
}

void ShowSaveTroubles() {
    std::vector<std::string> texts;
    {
        // The lock covers only the gathering of texts. The boxes open after it is released, so a
        // player slow to close one does not keep the file thread waiting in Note.
        std::lock_guard<std::mutex> held(stateLock);
        for (townfile file : {townfile::scores, townfile::players}) {
            tfilestate& s = State(file);
            if (!s.failed || s.told) continue;
            s.told = true;
            texts.push_back(SaveTroubleText(file, s.trouble, s.path));
        }
    }
    for (const std::string& text : texts) ShowError(text);
}

// Jobs still queued are not waited for; one that ends later notes its result into the fresh state.
void ResetSaveState() {
    std::lock_guard<std::mutex> held(stateLock);
    states = {};
    rosterHandedOver.clear();
}
