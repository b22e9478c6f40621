// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The modes: ModeRules, one row per mode holding every rule in which one mode
// differs from another and where the menus offer it (the world, the screens,
// the store and the data generator all read it), and the game's fixed
// vocabulary: mode and room names and the long texts of the
// mode descriptions, the room selection and the help pages, in the player's
// language.
#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <string>

#include "content/lang.h"
#include "platform/onebased.h"

// Modes 1 to 5 are training, 6 to 10 versus, 11 to 13 together against the
// computer; what each mode does is its row of ModeRules below.
constexpr int ModeCount = 13;
constexpr int RoomAnswerCount = 3;  // gym, pub, both in one match
constexpr int HelpPageCount = 7;

// A match is counted in world steps. Its clocks (the time shown and filed,
// the time limits, the once-a-second tests) count eighteen steps as a second,
// as a 55 ms step would make; but the world takes one step per 50 ms timer
// event when the events come on time (world/tuning.h), twenty to the real
// second, so a shown second passes in 0.9 s and "ten minutes" in nine. Only
// late events (a loaded machine) slow the steps towards eighteen.
constexpr int32_t TicksPerSecond = 18;
constexpr int32_t TenMinutes = 10 * 60 * TicksPerSecond;

// What a mode's results record besides the time.
enum tcounted : uint8_t { CountsNothing, CountsBottles, CountsDowned };
// The lines at the top right during a match.
enum tstatuslines : uint8_t {
    StatusNone,
    StatusBottles,         // time, bottles collected
    StatusBottlesPenalty,  // time, penalty, bottles collected
    StatusDowned,          // time, computer figures downed of all
    StatusDealtWith,       // computer figures downed
    StatusCountdown,       // time left of the limit
};
// What a player's panel shows beside his name and key.
enum tpanel : uint8_t { PanelNone, PanelPlain, PanelLives, PanelScore };
// How the end of a versus match is told.
enum toutcome : uint8_t { OutcomeNone, OutcomeSides, OutcomeScores, OutcomeLastStanding };

// Everything that makes one mode differ from another, one row per mode.
struct tmoderule {
    bool solo;              // one player (training); he loses when he falls
    bool versus;            // players against players; every figure is a target
    bool coop;              // players together against the computer; lost when all are down
    bool course;            // bottles to collect one after another along the room's course
    int32_t playerSide;     // side forced on the players (1 police, 2 crooks); 0: theirs
    int32_t enemyBase;      // computer figures per 1000 of the room's factor
    int32_t enemyOwner;     // those figures' side, as an owner: -1 police, -2 crooks
    int32_t aiFireChance;   // starting fire chance of the computer; above 0 they are armed
    int32_t reinforceTicks; // first wait for computer reinforcements; 0: none come
    int32_t bottleRate;     // chance in 18000 per step that a bottle drops
    int32_t hitPenalty;     // ticks added to the time for each hit taken
    int32_t downPenalty;    // and once more when the hit fells
    bool hitScores;         // a hit scores 1, a felling 2 more, the felled loses 3
    bool threeLives;        // a felled player gets up while he has lives left
    bool comesBack;         // a felled figure comes back at once elsewhere
    bool beerTap;           // played in the pub only; the one at the tap scores each second
    bool winWhenCleared;    // won when no computer figure stands
    int32_t timeLimit;      // ticks after which the match is decided; 0: none
    bool recordsTime;       // the results record the time
    bool timeWithPenalty;   // and the penalty is added to it
    tcounted counted;       // what the results count
    tstatuslines status;
    tpanel panel;
    toutcome outcome;
    int32_t menu;           // the sub-menu it is offered in (2 training, 3 co-operation, 4 versus); 0: none
    int32_t menuItem;       // its item there: the action number, and the item pictures n<item>/m<item>.bmp
};

// clang-format off
constexpr OneBased<tmoderule, ModeCount> ModeRules{{{
//  solo   versus coop   course side base owner fire reinf bottle hitP downP scores lives  back   tap    cleared limit       time   +pen   counted        status                panel       outcome              menu  item
    {true,  false, false, true,  0,   0,   0,   0,   0,    0,     0,   0,    false, false, false, false, false,  0,          true,  false, CountsBottles, StatusBottles,        PanelNone,  OutcomeNone,         2,    10},  // 1
    {true,  false, false, true,  0,   100, -1,  0,   0,    0,     90,  360,  false, false, false, false, false,  0,          true,  true,  CountsBottles, StatusBottlesPenalty, PanelNone,  OutcomeNone,         2,    11},  // 2
    {true,  false, false, false, 0,   80,  -2,  0,   0,    0,     0,   0,    false, false, false, false, true,   0,          true,  false, CountsDowned,  StatusDowned,         PanelNone,  OutcomeNone,         2,    12},  // 3
    {true,  false, false, false, 0,   60,  -2,  20,  0,    25,    0,   0,    false, false, false, false, true,   0,          true,  false, CountsDowned,  StatusDowned,         PanelNone,  OutcomeNone,         2,    13},  // 4
    {true,  false, false, false, 2,   40,  -1,  20,  720,  25,    0,   0,    false, false, false, false, false,  0,          false, false, CountsDowned,  StatusDealtWith,      PanelNone,  OutcomeNone,         2,    14},  // 5
    {false, true,  false, false, 0,   0,   0,   0,   0,    25,    0,   0,    false, true,  false, false, false,  0,          false, false, CountsNothing, StatusNone,           PanelLives, OutcomeSides,        4,    15},  // 6
    {false, true,  false, false, 0,   0,   0,   0,   0,    25,    0,   0,    true,  false, true,  false, false,  TenMinutes, false, false, CountsNothing, StatusCountdown,      PanelScore, OutcomeScores,       4,    16},  // 7
    {false, true,  false, false, 0,   0,   0,   0,   0,    25,    0,   0,    true,  false, true,  false, false,  0,          false, false, CountsNothing, StatusNone,           PanelScore, OutcomeNone,         0,    17},  // 8: never finished
    {false, true,  false, false, 0,   0,   0,   0,   0,    25,    0,   0,    false, false, true,  true,  false,  TenMinutes, false, false, CountsNothing, StatusCountdown,      PanelScore, OutcomeScores,       4,    18},  // 9
    {false, true,  false, false, 0,   0,   0,   0,   0,    25,    0,   0,    false, false, false, false, false,  0,          false, false, CountsNothing, StatusNone,           PanelPlain, OutcomeLastStanding, 4,    19},  // 10
    {false, false, true,  false, 1,   80,  -2,  0,   0,    0,     0,   0,    false, false, false, false, true,   0,          true,  false, CountsDowned,  StatusDowned,         PanelPlain, OutcomeNone,         3,    12},  // 11
    {false, false, true,  false, 1,   60,  -2,  20,  0,    25,    0,   0,    false, false, false, false, true,   0,          true,  false, CountsDowned,  StatusDowned,         PanelPlain, OutcomeNone,         3,    13},  // 12
    {false, false, true,  false, 2,   40,  -1,  20,  720,  25,    0,   0,    false, false, false, false, false,  0,          false, false, CountsDowned,  StatusDealtWith,      PanelPlain, OutcomeNone,         3,    14},  // 13
}}};
// clang-format on

// The items of the sub-menus: 10 and up are modes (ModeRules' menuItem),
// MenuBack leaves for the main menu; a mode item may be shared by two modes
// of different menus (the co-operation forms show their training names).
constexpr int32_t FirstModeItem = 10, MenuBack = 20;
// The main menu's settings, after the help and before the way out.
constexpr int32_t SettingsItem = 6;
// The main menu's way into a network game another PC hosts, after the ways to play here.
constexpr int32_t NetworkItem = 7;
// The largest item number the menus use, so their pictures can be kept by number.
constexpr int32_t LastMenuItem = [] {
    int32_t last = MenuBack;
    for (int m = 1; m <= ModeCount; ++m) last = ModeRules[m].menuItem > last ? ModeRules[m].menuItem : last;
    return last;
}();
// The mode the item stands for in sub-menu `menu`: that menu's own first,
// else the first mode with the item at all; 0 when no mode has it.
constexpr int32_t ModeOfMenuItem(int32_t menu, int32_t item) {
    int32_t any = 0;
    for (int m = 1; m <= ModeCount; ++m) {
        if (ModeRules[m].menuItem != item) continue;
        if (ModeRules[m].menu == menu) return m;
        if (any == 0) any = m;
    }
    return any;
}
// The first mode showing the item: its name is the item's text.
constexpr int32_t FirstModeWithItem(int32_t item) { return ModeOfMenuItem(-1, item); }

// The row of a mode; a mode out of range reads as a row of nothing.
inline const tmoderule& ModeRule(int mode) {
    static constexpr tmoderule none{};
    return mode >= 1 && mode <= ModeCount ? ModeRules[mode] : none;
}
inline bool IsTrainingMode(int mode) { return ModeRule(mode).solo; }
inline bool IsVersusMode(int mode) { return ModeRule(mode).versus; }
inline bool IsCoopMode(int mode) { return ModeRule(mode).coop; }

// The texts in the player's language (UTF-8), looked up at every use so that
// they follow a change of language. In the long texts paragraphs are
// separated by two CRs and a single CR breaks a line.
template <int N> struct ttexttable {
    std::array<ttextid, N> ids;
    bool crBreaks = false;  // the catalogues' line breaks become CRs
    std::string operator[](int i) const {
        assert(i >= 1 && i <= N);
        std::string text = Tr(ids[size_t(i - 1)]);
        if (crBreaks) std::replace(text.begin(), text.end(), '\n', '\r');
        return text;
    }
};
extern const ttexttable<ModeCount> ModeNames;
extern const ttexttable<ModeCount> ModeTexts;
extern const ttexttable<RoomAnswerCount> RoomNames;
extern const ttexttable<RoomAnswerCount> RoomTexts;
extern const ttexttable<HelpPageCount> HelpTexts;
