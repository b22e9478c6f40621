// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line: a handful of options a player may type or a launcher
// may pass, and where the game finds its data and keeps its own files.
#include <cstdint>
#include <string>

#include "platform/paths.h"

struct tcommandline {
    bool help = false;
    bool version = false;
    bool window = false;  // a window instead of full screen
    bool phones = false;  // open the phones at start
    bool host = false;    // open the network game at start
    std::string joinAddress, joinCode;  // --join ADDRESS[:PORT] CODE
    uint16_t joinPort = 0;              // 0: the game's own
    int frameRate = 0;    // --frame-rate N: at most N pictures a second; 0 the display's pace
    std::string dataDir;  // --data DIR; empty when not given
    std::string language; // --language CODE; empty: the environment's
    std::string replay;   // --replay FILE: the game opens by playing it
    std::string exportReplay, exportClip;  // --export FILE MP4
    int32_t scale = 1;    // --scale N of the clip
    int32_t threads = 0;  // --threads N of the clip's encoder; 0 every core
    bool highQuality = false;  // --quality high (else share)
    int64_t sizeLimit = 0;     // --size MB, in bytes; 0: as the quality says
    double fromMs = 0, toMs = -1;  // --from S, --to S of the clip; -1: the match's end
    double lastMs = 0;         // --last S: the moments before the decision
};

// Reads the options after the program's name. False, with a message for the
// player in *error, on anything unknown or an option missing its value.
bool ParseCommandLine(int argc, const char* const* argv, tcommandline& out, std::string* error);

// Where the own files go: the working folder when the program runs from its
// own folder, else the player's data folder (the working folder again when
// not even a home folder is known).
std::string ChooseOwnFilesFolder(const tdatasearch& data, const std::string& userDataFolder);

// What the command line sets over the settings file for this run only
// (content/settings.h SettingOverrides): --window, --frame-rate.
void OverrideSettings(const tcommandline& options);
// Reads the catalogues of the data folder and chooses the language: the one
// given (false, with a message for the player in *error, when there are no
// texts in it), else the environment's. A catalogue the game refuses is
// said on standard error; when it was the one asked for, *refused names it
// for a box (the game then speaks Czech).
bool ChooseLanguage(const tdatasearch& data, const std::string& given, std::string* error, std::string* refused);

// The --help text; it names the folders actually in use.
std::string HelpText(const tdatasearch& data);
// The complaint when no folder holds the data, naming every place looked at.
std::string NoDataMessage(const tdatasearch& data);

// The whole program behind main(): options, data, own files, then the game.
// shareFromExe is the installed data folder relative to the executable's.
// Returns the exit code: 0, 1 when the game could not run, 2 for a bad option.
int RunFromCommandLine(int argc, const char* const* argv, const char* version, const char* shareFromExe);
