// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Data files lie beside the executable (or, installed, in its share
// folder); the runner and tests may point elsewhere. Own files (players.cfg,
// hsc.tab) stay in the working folder unless the game is installed.
#include <cstddef>
#include <string>
#include <vector>

// Folder of the data files, ending with '/'.
const std::string& DataDir();
void SetDataDir(const std::string& dir);
// DataDir() + relative name written with '/' separators.
std::string DataPath(const std::string& relative);

// Writes the whole content to a new file of a unique name beside `path`
// ("<path>.new-" and six letters), flushes it to disk and renames it over
// `path`, then flushes the folder: a crash, a power cut or a full disk never
// leaves a half-written file, and two games saving at once never mix theirs.
bool WriteFileAtomically(const std::string& path, const std::string& content, std::string* error);
// Removes the temporary files of saves to `path` that a killed game left
// behind; one that a running game is writing is left alone. Returns how many.
int RemoveStaleTempFiles(const std::string& path);

// Reads refuse anything but a regular file no larger than the limit for its
// kind, so a huge file or a link to a device cannot exhaust the memory.
inline constexpr size_t MaxDataFileBytes = size_t(64) << 20;
enum class tReadStatus { ok, missing, notAFile, tooLarge, failed };
tReadStatus ReadFileLimited(const std::string& path, std::string& content, size_t maxBytes);
// Says why a read failed, for the message naming the file.
std::string ReadProblem(tReadStatus status, size_t maxBytes);
// Reads a whole file; false when it cannot be opened or read, or is refused.
bool ReadWholeFile(const std::string& path, std::string& content, size_t maxBytes = MaxDataFileBytes);
// The lines of a text file. They end with CR LF as the game writes them; a
// bare LF (a file edited by hand) is taken as well.
std::vector<std::string> SplitLines(const std::string& text);

// --- Where the game lives -------------------------------------------------
// The data sit beside the program when it runs from its own folder (the
// build, an unpacked copy) and in share/hlidka next to bin/ when installed.
// Folder of the running executable, ending with '/'.
std::string ExecutableFolder();
// True when dir holds the four data folders the game reads.
bool HoldsGameData(const std::string& dir);

struct tdatasearch {
    std::string dir;                  // where the data are, ending with '/'; empty when nowhere
    bool besideProgram = false;       // the program runs from its own folder
    std::vector<std::string> looked;  // every folder tried, in order
};
// A chosen folder (--data) is the only place looked at. Otherwise the
// executable's folder first, then shareFromExe taken relative to it.
// besideProgram tells whether the executable's folder holds data, whichever
// folder was chosen, since it decides where the own files go.
tdatasearch FindGameData(const std::string& exeFolder, const std::string& shareFromExe, const std::string& chosen);

// $XDG_DATA_HOME/hlidka/, or ~/.local/share/hlidka/ when unset or not an
// absolute path; empty when not even a home folder is known.
std::string UserDataFolder();
// Folder of players.cfg and hsc.tab, ending with '/'; empty (the default)
// means the working folder.
void SetOwnFilesFolder(const std::string& dir);
const std::string& OwnFilesFolder();
std::string OwnFilePath(const std::string& name);
// Makes the own files' folder and its parents, so the first save finds it.
bool MakeOwnFilesFolder(std::string* error);
