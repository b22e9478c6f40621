#pragma once
// The main window and the screen flow: the 50 ms timer that draws the screen
// of the set flag, the routing of keys and mouse buttons, the menu actions
// with their fades, and the way out.
#include <cstdint>
#include <functional>
#include <memory>

#include "gfx/surface.h"

// The one off-screen picture, owned here; BackBitmap/BackCanvas point into it.
inline std::unique_ptr<TBitmap> BackPicture;
// The title picture shown until the first key.
inline std::unique_ptr<TBitmap> TitlePicture;

constexpr int32_t FadeMs = 700;
// Keys are held or hammered to the very end of a match; for this long after
// the results appear a key-down (Esc and the mouse buttons too) leaves them
// on screen, so every player gets to see them.
constexpr int32_t ResultsKeyDelayMs = 700;
constexpr uint32_t QuitBlackMs = 1000;

// Makes BackBitmap, shows the title, loads the menus. Throws DataFileError
// when the title or a menu picture is missing or damaged. withTitle false
// leaves the title picture out (tests).
void FormCreate(bool withTitle = true);
void GameTimerTimer();
// Every key-down, the left and right mouse buttons among them as
// VK_MOUSE_LEFT and VK_MOUSE_RIGHT: the window maps the buttons.
void FormKeyDown(uint16_t Key);
void FormKeyPress(uint8_t Ch);
void MenuAction(int32_t Action);
// The window manager's close button or Alt+F4: out the same way as the quit
// item, so the own files are written.
void FormCloseRequest();
// Whether a pad's buttons are its player's key now (the set-up and the match)
// rather than the menus' arrows, Enter and Esc.
bool PadsArePlayerKeys();

// Everything the flow does to the window and the other screens goes through
// these, so the flow can be driven in tests without a window or real screens.
// ResetFlowCalls() puts the real ones back.
struct tflowcalls {
    std::function<void()> present;     // BackBitmap to the window, unscaled
    std::function<void()> paintBlack;  // the window itself black, not BackBitmap
    std::function<void()> close;       // leave the event loop

    std::function<void(TCanvas&, double)> drawMainMenu;
    std::function<void(uint16_t)> menuKey;
    std::function<void()> drawModeIntro;
    std::function<void(TCanvas&)> drawHelp;
    std::function<void(uint16_t)> helpKey;
    std::function<void()> beginSoloNameEntry;
    std::function<void(uint16_t)> nameEntryKey;
    std::function<void(uint8_t)> nameEntryChar;
    std::function<void(TCanvas&)> drawNameEntry;
    std::function<void(TCanvas&, TBitmap&)> drawPlayerSetup;
    std::function<void(uint16_t)> playerSetupKey;
    std::function<void()> stepRoomCarousel;
    std::function<void(TCanvas&)> drawRoomChoice;
    std::function<void(uint16_t)> roomChoiceKey;
    std::function<void(TCanvas&, int, int, int)> drawResults;
    std::function<void(TCanvas&)> drawVersusResults;
    std::function<void(TCanvas&, bool)> drawDecisionBanner;
    std::function<void(bool)> startMatch;
    std::function<void()> advanceMatch;
    std::function<void(uint16_t)> matchKey;
    std::function<void()> drawScene;
    std::function<void()> drawStatus;
    std::function<void()> rosterLeft;  // the set-up or the name entry was left: save the line-up
};
extern tflowcalls FlowCalls;
void ResetFlowCalls();
// The real flow calls, and the world's hook that announces a decided match
// over its last frame. Start-up calls it once, before FormCreate.
void InstallFlow();

// The flags to their state right after the window is made: only the title.
void ResetScreenFlags();
// How many of the eleven screen flags are set (always 1 in a sound flow).
int ScreenFlagCount();
