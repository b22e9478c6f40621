// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The player set-up screen, where the players join, name themselves and pick
// their sides, and the name box shared with the single player's name entry.
#include <cstdint>
#include <string>
#include <vector>

#include "content/roster.h"
#include "gfx/surface.h"
#include "platform/input.h"
#include "platform/onebased.h"

inline int32_t SetupSlot = 0;  // the selected slot, 0 = none
// Where each slot's key was last pressed on the set-up from: the keyboard,
// the mouse, pad n (and later a phone), so the screens can name it.
inline OneBased<tinput, SlotCount> SlotPressedFrom;

// The set-up's key mode: a player takes another key. KeySlot is the slot
// whose key the next press becomes; the arrows move it over all ten slots,
// so a player whose key this keyboard lacks reaches his slot too.
inline bool ChoosingKey = false;
inline int32_t KeySlot = 0;
inline uint32_t KeyChosen = 0;  // the key pressed last in key mode, taken with Enter; 0 for none
inline std::string KeyNote;  // why the last key was refused (Windows-1250), empty for none
// The keys held down now, shown in key mode (platform/window.h HeldKeyCodes;
// tests give their own).
inline std::vector<uint32_t> (*HeldKeysSource)() = nullptr;

inline std::string NameText;     // being edited, at most MaxNameLength bytes (Windows-1250)
inline std::string NamePrompt;
inline TColor NameColour = 0;    // canvas colour of prompt and text
inline int32_t NameSlot = 0;     // slot being named; 0 = the single player's SoloName
inline int32_t NameCursor = 0;   // bytes before the cursor
inline bool NameSkipChar = false;  // swallow the next typed character

// The network game's part of the set-up, set by the game (unset: none open).
// Its lines (UTF-8, "" when none is open), the line a friend types to join
// (the host's only; shown as a QR code too), which PC a slot plays from, the
// key of this PC that fires a slot (0: none), and whether this PC only joined.
inline std::string (*SetupNetworkLines)() = nullptr;
inline std::string (*SetupJoinLine)() = nullptr;
inline std::string (*SetupSlotFrom)(int slot) = nullptr;
inline int (*SetupSlotLocalKey)(int slot) = nullptr;
inline bool (*SetupNetworkGuest)() = nullptr;

// Why the line-up cannot start yet, in the player's language; empty when it can.
std::string SetupProblem();
// A press on the set-up: a slot's key chooses that player (and switches him
// on, or off when he was chosen already); the commands confirm, go back, move
// between players, name the chosen one, change his side, give him another
// key (K, the key, Enter) or his own key back (Backspace).
void PlayerSetupKey(const tinput& in);
// Draws the set-up screen; the turning figures go straight into picture.
void DrawPlayerSetup(TCanvas& canvas, TBitmap& picture);

void BeginSoloNameEntry();
void NameEntryKey(const tinput& in);
void NameEntryChar(uint8_t ch);  // a Windows-1250 byte
void DrawNameEntry(TCanvas& canvas);
// The name box's own hint line at the foot of the screen.
void DrawNameEntryHint(TCanvas& canvas);
// The name as the box shows it at this tick, with its blinking cursor.
std::string NameShown(uint32_t ticks);
