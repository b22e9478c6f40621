// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window and the screen flow: the 50 ms timer that draws the screen
// on show, the routing of every press to it, the menu actions with their
// fades, what follows a match, and the way out.
#include <cstdint>
#include <memory>

#include "gfx/surface.h"
#include "platform/input.h"

// The one off-screen picture, owned here; BackBitmap/BackCanvas point into it.
inline std::unique_ptr<TBitmap> BackPicture;
// The title picture shown until the first key.
inline std::unique_ptr<TBitmap> TitlePicture;

constexpr int32_t FadeMs = 700;
// Keys are held or hammered to the very end of a match; for this long after
// the results appear no press (Esc and Enter included) leaves them, and the
// players' own keys never do, so every player gets to see them.
constexpr int32_t ResultsKeyDelayMs = 700;
// A decided match freezes on its last frame, the outcome over it, this long;
// what the players press meanwhile is dropped, so it neither fires in the
// next room nor closes the results unseen.
constexpr uint32_t DecisionPauseMs = 2000;
// Esc in a match: the picture stands this long before the results, and the
// presses meanwhile are dropped.
constexpr uint32_t AbortPauseMs = 500;
constexpr uint32_t QuitBlackMs = 1000;

// Makes BackBitmap, shows the title, loads the menus. Throws DataFileError
// when the title or a menu picture is missing or damaged. withTitle false
// leaves the title picture out (tests).
void FormCreate(bool withTitle = true);
// The 50 ms timer: draws the screen on show (and moves the world in a match).
void GameTimerTimer();
// Every press and typed character of every source, in the order they came:
// the screen on show takes the meaning it has a use for.
void FormInput(const tinput& in);
void MenuAction(int32_t Action);
// The window manager's close button or Alt+F4: out the same way as the quit
// item, so the own files are written.
void FormCloseRequest();
// Whether a pad's buttons are its player's key now (the set-up, the match
// and its results) rather than the menus' arrows, Enter and Esc.
bool PadsArePlayerKeys();

// What the flow does to the window, the screens and the world goes through
// these plain functions, so a test can drive the flow with stand-ins instead
// of a window or real screens. RealFlowCalls (UZobr.cpp) names the real
// ones; ResetFlowCalls() puts them back.
struct tflowcalls {
    // the window
    void (*present)();     // BackBitmap to the window, unscaled
    void (*paintBlack)();  // the window itself black, not BackBitmap
    void (*close)();       // leave the event loop
    // the menus, the mode's description and the help
    void (*drawMainMenu)(TCanvas&, double zoom);
    void (*menuKey)(const tinput&);
    void (*drawModeIntro)();
    void (*drawHelp)(TCanvas&);
    void (*helpKey)(const tinput&);
    // the name box and the set-up
    void (*beginSoloNameEntry)();
    void (*nameEntryKey)(const tinput&);
    void (*nameEntryChar)(uint8_t);
    void (*drawNameEntry)(TCanvas&);
    void (*drawPlayerSetup)(TCanvas&, TBitmap&);
    void (*playerSetupKey)(const tinput&);
    // the room carousel
    void (*stepRoomCarousel)();
    void (*drawRoomChoice)(TCanvas&);
    void (*roomChoiceKey)(const tinput&);
    // the match and its results
    void (*startMatch)(bool continueTour);
    void (*advanceMatch)();
    void (*playerFires)(int32_t slot);
    void (*abortMatch)();
    void (*drawScene)();
    void (*drawStatus)();
    void (*drawDecisionBanner)(TCanvas&, bool victory);
    void (*drawResults)(TCanvas&, int mode, int room, int players);
    void (*drawVersusResults)(TCanvas&);
    // the line-up
    void (*rosterLeft)();  // the set-up or the name box was left: save it
};
extern tflowcalls FlowCalls;
// Opens the phones (when they are not) for the clips of a match played: the
// game's, set at start-up; tests leave it unset and no server starts.
inline void (*OpenPhonesForClips)() = nullptr;
void ResetFlowCalls();
// The real flow calls, and the world's hooks that announce a decided match
// and hand a finished one to the flow. Start-up calls it once, before FormCreate.
void InstallFlow();

// A guest's match, started by the host: on screen as one begun here.
void BeginNetMatchOnScreen();

// The screen right after the window is made: only the title.
void ResetScreen();
