// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Game controllers as player keys.
//
// Every connected pad stands for one player's key, any face or shoulder
// button (the triggers count as shoulder buttons): such a press carries the
// pad's number as its slot, and the game makes it the key of the slot the
// pad plays.
// On the screens that are not about players' keys the pad drives the menus
// instead: the d-pad or the left stick gives the arrows, the south button or
// Start confirms, the east button or Back goes back.
//
// Pads are numbered from 1 in the order they were connected. A pad keeps its
// number while it stays connected, and a newly connected pad takes the lowest
// free number: a player whose pad was unplugged and plugged back in gets his
// own place again, and nobody else's pad moves under him in the middle of a
// match.
//
// The mapping works on plain numbers (SDL's button and axis numbers and the
// controller's instance id, passed as integers), so this header stays free
// of SDL and the whole mapping can be checked without a pad.
#include <cstdint>
#include <vector>

#include "platform/input.h"
#include "platform/onebased.h"

constexpr int MaxPads = 16;

struct tpad {
    int32_t id = -1;              // the controller's instance id; -1: no pad has this number
    int8_t stickX = 0, stickY = 0;  // where the left stick points now: -1, 0 or 1
    bool leftTrigger = false, rightTrigger = false;  // pulled past the press point
};
using tpads = OneBased<tpad, MaxPads>;

// The pads connected to the running game, by number.
inline tpads Pads;

// Gives the controller `id` the lowest free number and returns it; a
// controller already numbered keeps its number; 0 when every number is taken.
int AddPad(tpads& pads, int32_t id);
// Frees the controller's number and returns it; 0 for a controller without one.
int RemovePad(tpads& pads, int32_t id);
int PadNumberOf(const tpads& pads, int32_t id);
// Whether pad n of the running game is connected now (n outside 1..MaxPads: no).
bool PadConnected(int n);

// What a pad's buttons mean on the screen now shown.
enum class PadUse {
    Menus,    // choose, confirm, go back
    Players,  // each pad is its player's key
};

// The press `button` on pad n stands for, into *out; false for none. Pads 1
// to slotCount are the players' keys, the rest only drive the menus.
bool PadButtonInput(PadUse use, int n, int button, int slotCount, tinput* out);
// The press a move of `axis` to `value` on pad n stands for; false for none.
// Only a change of direction (or a trigger pulled past its press point) is a
// press, so a stick held over stays one press; `pad` remembers the direction.
bool PadAxisInput(PadUse use, int n, tpad& pad, int axis, int value, int slotCount, tinput* out);

// A pad's button as a key (tinput::key): above every keyboard and mouse
// code, pad n's button b. The triggers count as the buttons PadTriggerLeft and
// PadTriggerRight.
constexpr uint32_t PadKeyBase = 0x10000;
constexpr int PadTriggerLeft = 0x40, PadTriggerRight = 0x41;
constexpr uint32_t PadKeyCode(int n, int button) { return PadKeyBase + uint32_t(n) * 256 + uint32_t(button); }
constexpr bool IsPadKey(uint32_t key) { return key >= PadKeyBase + 256 && key < PadKeyBase + 256 * (MaxPads + 1); }
constexpr int PadOfKey(uint32_t key) { return int((key - PadKeyBase) / 256); }
constexpr int ButtonOfKey(uint32_t key) { return int((key - PadKeyBase) % 256); }
// The short name printed on a pad for a button ("A", "LB", "Start"), empty for none.
const char* PadButtonLabel(int button);
// Whether the button is one of a pad's Start and Back, its Enter and Esc.
bool IsPadMenuButton(int button);
// The buttons and triggers held down on every connected pad now, as keys.
void AddHeldPadKeys(std::vector<uint32_t>& out);

// Starts SDL's game controller support; pads already connected arrive as
// connection events in the event loop. False (and the game plays without
// pads) when it cannot start.
//
// For trying the pads without one: HLIDKA_VIRTUAL_PADS=n in the environment
// attaches n virtual controllers (at most MaxPads) that connect like real ones
// but have nobody pressing their buttons.
bool StartPads();
// Closes every pad and stops the controller support; safe to call twice.
void StopPads();
// A connection event for device `deviceIndex`: opens it and numbers it.
// Returns its pad number, 0 when it could not be opened or numbered.
int OpenPad(int deviceIndex);
// A removal event for the controller `id`: closes it and frees its number.
void ClosePad(int32_t id);
