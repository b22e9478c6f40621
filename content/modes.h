#pragma once
// The game's fixed vocabulary: mode and room names and the long texts of the
// mode descriptions, the room selection and the help pages. All strings are
// Windows-1250. Paragraphs are separated by two CRs, a single CR breaks a line.
#include <string>

#include "platform/onebased.h"

// Mode numbers come in three ranges, used as such throughout the game.
constexpr int FirstTrainingMode = 1, LastTrainingMode = 5;
constexpr int FirstVersusMode = 6, LastVersusMode = 10;
constexpr int FirstCoopMode = 11, LastCoopMode = 13;
constexpr int ModeCount = 13;
constexpr int RoomAnswerCount = 3;  // gym, pub, both in one match
constexpr int HelpPageCount = 7;

inline bool IsTrainingMode(int mode) { return mode >= FirstTrainingMode && mode <= LastTrainingMode; }
inline bool IsVersusMode(int mode) { return mode >= FirstVersusMode && mode <= LastVersusMode; }
inline bool IsCoopMode(int mode) { return mode >= FirstCoopMode && mode <= LastCoopMode; }

// Filled during static initialisation of content/modes.cpp; read them from
// functions, never from another file's static initialisers.
extern const OneBased<std::string, ModeCount> ModeNames;
extern const OneBased<std::string, ModeCount> ModeTexts;
extern const OneBased<std::string, RoomAnswerCount> RoomNames;
extern const OneBased<std::string, RoomAnswerCount> RoomTexts;
extern const OneBased<std::string, HelpPageCount> HelpTexts;
