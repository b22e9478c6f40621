#pragma once
// Data files lie beside the executable (or, installed, in its share
// folder); the runner and tests may point elsewhere. Own files (players.cfg,
// hsc.tab) stay in the working folder unless the game is installed.
#include <string>
#include <vector>

// Folder of the data files, ending with '/'.
const std::string& DataDir();
void SetDataDir(const std::string& dir);
// DataDir() + relative name written with '/' separators.
std::string DataPath(const std::string& relative);

// Writes the whole content to a new file beside `path` and renames it over
// `path`, so a crash or a full disk never leaves a half-written file.
bool WriteFileAtomically(const std::string& path, const std::string& content, std::string* error);
// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& content);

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
