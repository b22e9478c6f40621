// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SDL's key numbers to the Windows virtual-key codes the game uses. Kept
// apart from the window so it can be checked key by key; the numbers are
// SDL's scancode and keycode values, passed as plain integers so this
// header stays free of SDL.
#include <cstdint>

// The virtual-key code of a key-down, or 0 for a key the game has no code for.
// Letters follow the keyboard layout (the key that types Z is Z); digits,
// the numeric keypad and everything else go by the key's position, so the
// keypad gives its own codes whatever the Num Lock state.
uint16_t VirtualKeyFromSdl(int scancode, int32_t keycode);
// The code a mouse button press arrives as (SDL's button number): the left
// and right buttons are keys like any other; the rest give 0 and do nothing.
uint16_t VirtualKeyFromMouseButton(int button);
