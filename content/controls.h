// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the keyboard's keys, the mouse buttons and the pads' buttons mean to
// the game: which player slot's key a key is, which command it gives the
// menus and the name box, and the set-up's letters. The window reads the
// keys; this table is the one place where a key code becomes the game's own
// record.
//
// Keys are numbered as tinput::key has them: a Windows virtual-key code
// (platform/keys.h), VK_MOUSE_LEFT and VK_MOUSE_RIGHT for the mouse, and
// PadKeyCode(n, button) for a pad's button (platform/gamepad.h). Every slot
// has its own key, the one of PlayerKeys unless its player chose another
// (Settings.keys); no two slots ever share one.
#include <array>
#include <cstdint>
#include <string>

#include "platform/input.h"

// The record of a key-down with Windows virtual-key code vk (platform/keys.h);
// VK_MOUSE_LEFT and VK_MOUSE_RIGHT come from the mouse.
tinput KeyInput(uint16_t vk);
// A typed character (Windows-1250) from the keyboard.
tinput TypedInput(uint8_t ch);
// A pad's press with the slot whose key its button is: the slot that took
// that button, else, as ever, pad n's fire buttons are slot n's. Presses of
// other sources pass unchanged (the keyboard's got theirs in KeyInput).
tinput BoundInput(const tinput& in);

// The key slot 1 to 10 fires with now.
uint32_t SlotKey(int slot);
// The slot whose key this is, 0 for none.
int SlotOfKey(uint32_t key);

enum class tbinding : uint8_t {
    bound,     // the slot has the key now
    reserved,  // the game needs the key itself (Esc, F11, the set-up's own keys, the pause keys)
    taken,     // another slot holds it
};
struct tbindresult {
    tbinding outcome = tbinding::bound;
    int32_t holder = 0;  // taken: the slot that holds the key
};
// Whether the game keeps the key for itself: Esc and F11, Enter and the
// arrows and letters the set-up answers to, the pause keys, a pad's Start
// and Back.
bool ReservedKey(uint32_t key);
// Gives slot the key (Settings.keys; the caller saves). The slot's own
// default is stored as no choice at all, so the file keeps only real choices.
tbindresult BindSlotKey(int slot, uint32_t key);
// The slot back to its default key, refused while another slot holds it.
tbindresult ResetSlotKey(int slot);

// The two short lines naming a key on the set-up and the match panel
// (Windows-1250): "Klávesa" / "Q", "Ovladač 2" / "Tlačítko A".
std::array<std::string, 2> KeyLines(uint32_t key);
// The key's name in the settings file ("Q", "F5", "Num0", "MouseLeft",
// "Pad2.A"); KeyOfToken reads it back, 0 for a name that is no key.
std::string KeyToken(uint32_t key);
uint32_t KeyOfToken(const std::string& token);
