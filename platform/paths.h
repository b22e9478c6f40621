// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Data files lie beside the executable (or, installed, in its share
// folder); the runner and tests may point elsewhere. Own files (players.cfg,
// hsc.tab) stay in the working folder unless the game is installed.
#include <cstddef>
#include <functional>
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
// errnum, when given, gets the system's error number of the failure.
bool WriteFileAtomically(const std::string& path, const std::string& content, std::string* error,
                         int* errnum = nullptr);
// Removes the temporary files of saves to `path` that a killed game left
// behind; one that a running game is writing is left alone. Returns how many.
int RemoveStaleTempFiles(const std::string& path);

// Reads refuse anything but a regular file no larger than the limit for its
// kind, so a huge file or a link to a device cannot exhaust the memory.
inline constexpr size_t MaxDataFileBytes = size_t(64) << 20;
// A path running through a regular file is notAFolder, a circle of symbolic
// links linkLoop; what is not a regular file is never opened.
enum class tReadStatus { ok, missing, notAFile, tooLarge, failed, notAFolder, linkLoop };
tReadStatus ReadFileLimited(const std::string& path, std::string& content, size_t maxBytes);
// Says why a read failed, for the message naming the file.
std::string ReadProblem(tReadStatus status, size_t maxBytes);
// For a path that runs through something other than a folder: the first
// such part, as "<part>: not a folder".
std::string PathProblem(const std::string& path);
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
// $XDG_CONFIG_HOME/hlidka/, or ~/.config/hlidka/, likewise: settings a person may edit.
std::string UserConfigFolder();
// Folder of players.cfg and hsc.tab, ending with '/'; empty (the default)
// means the working folder.
void SetOwnFilesFolder(const std::string& dir);
const std::string& OwnFilesFolder();
std::string OwnFilePath(const std::string& name);
// Makes the own files' folder and its parents, so the first save finds it.
bool MakeOwnFilesFolder(std::string* error);
// The same for any folder; errnum gets ENOTDIR when a part of the path is
// something other than a folder.
bool MakeFolders(const std::string& dir, std::string* error, int* errnum = nullptr);

// --- Saving the own files ---------------------------------------------------
// What stands in the way of a save, in the few kinds a player is told about.
enum class tFileTrouble { none, diskFull, readOnly, noPermission, notAFolder, notARegularFile, notKeptAside, other };
tFileTrouble TroubleOfErrno(int err);

struct tsaveresult {
    tFileTrouble trouble = tFileTrouble::none;  // none: the file is saved
    std::string error;                          // the precise English reason, naming the file
    std::string keptAside;                      // where the file found in the way now lies
    bool ok() const { return trouble == tFileTrouble::none; }
};

// Damaged own files are kept aside as <file>.damaged, then .damaged.1 up to this.
constexpr int MaxKeptAside = 100;
// Moves what stands at path (a file, a folder, a pipe, a link) to the first
// free name of <path>.damaged, <path>.damaged.1, ... by renaming it: nothing
// is read or copied, so a huge file costs no time, and a name already taken
// is never overwritten. aside gets the name used; on failure errnum gets the
// system's error number (EEXIST when every name is taken).
bool MoveAside(const std::string& path, std::string& aside, std::string* error, int* errnum = nullptr);

// Decides the new content from what stands on disk now: old is null when
// nothing readable does. Returns true when the old file is damaged and must
// be kept aside.
using townfilecompose = std::function<bool(const std::string* old, std::string& content)>;
// One save of an own file, safe on any thread. With the folder locked against
// other copies of the game, reads what stands at path (regular files up to
// maxBytes only), lets compose decide, moves a damaged, huge or odd file
// aside and writes the new content atomically. A damaged regular file that
// cannot be moved aside is left as it was and the save fails; a pipe, a
// device or a dead link holds nothing to lose and is replaced.
tsaveresult SaveOwnFile(const std::string& path, size_t maxBytes, const townfilecompose& compose);
