#pragma once
// The picture menus, the mode description, the player set-up with its name
// box, and the room carousel.
#include <cstdint>
#include <string>

#include "content/modes.h"
#include "gfx/surface.h"
#include "platform/onebased.h"

// ---- Menus -----------------------------------------------------------------

// One menu: its action numbers in order (0 is a gap), how many, and which
// one is highlighted (1-based position).
struct tmenu {
    OneBased<int32_t, 20> items;
    int32_t count = 0;
    int32_t selected = 0;
};
inline OneBased<tmenu, 4> Menus;

// Loads every menu picture, builds the four menus and the room lists and
// opens the main menu. Throws DataFileError naming a missing or damaged picture.
void LoadMenus();
// Builds the four menus and the room lists without any picture (tests).
void BuildMenus();

// The whole menu screen of CurrentMenu; zoom 1.0 still, below 1 while fading.
void DrawMainMenu(TCanvas& canvas, double zoom);
// Arrows move the highlight, Enter chooses, Esc chooses the last item;
// the chosen action lands in MenuResult (0: nothing chosen).
void MenuKey(uint16_t Key);
// The description of GameMode, on TextCanvas.
void DrawModeIntro();

// ---- Player set-up and name entry ------------------------------------------

inline int32_t SetupSlot = 0;  // the selected slot, 0 = none

inline std::string NameText;     // being edited, at most MaxNameLength bytes (Windows-1250)
inline std::string NamePrompt;
inline TColor NameColour = 0;    // canvas colour of prompt and text
inline int32_t NameSlot = 0;     // slot being named; 0 = the single player's SoloName
inline int32_t NameCursor = 0;   // bytes before the cursor
inline bool NameSkipChar = false;  // swallow the next typed character

// Why the line-up cannot start yet (Windows-1250); empty when it can.
std::string SetupProblem();
void PlayerSetupKey(uint16_t Key);
// Draws the set-up screen; the turning figures go straight into picture.
void DrawPlayerSetup(TCanvas& canvas, TBitmap& picture);

void BeginSoloNameEntry();
void NameEntryKey(uint16_t Key);
void NameEntryChar(uint8_t ch);  // a Windows-1250 byte
void DrawNameEntry(TCanvas& canvas);
// The name as the box shows it at this tick, with its blinking cursor.
std::string NameShown(uint32_t ticks);

// ---- Room carousel ----------------------------------------------------------

inline OneBased<OneBased<int32_t, RoomAnswerCount>, ModeCount> RoomList;  // room choices per mode: 1 gym, 2 pub, 3 tour
inline OneBased<int32_t, ModeCount> RoomListCount;
inline OneBased<int32_t, ModeCount> RoomShown;  // position of the room in front
// 0 still; 1..17 turning to the previous room; -1..-17 turning to the next.
inline int32_t CarouselPhase = 0;
inline bool CarouselBack = false;  // the running turn is being undone

void StepRoomCarousel();
void DrawRoomChoice(TCanvas& canvas);
// Leaves MenuResult 1 with RoomNo set to the choice, -1 to cancel, or 0.
void RoomChoiceKey(uint16_t Key);
