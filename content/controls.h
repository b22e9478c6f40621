// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the keyboard's keys and the mouse buttons mean to the game: which
// player slot's key a key is (content/roster.h PlayerKeys), which command it
// gives the menus and the name box, and the set-up's letters. The window
// reads the keys; this table is the one place where a key code becomes the
// game's own record.
#include <cstdint>

#include "platform/input.h"

// The record of a key-down with Windows virtual-key code vk (platform/keys.h);
// VK_MOUSE_LEFT and VK_MOUSE_RIGHT come from the mouse.
tinput KeyInput(uint16_t vk);
// A typed character (Windows-1250) from the keyboard.
tinput TypedInput(uint8_t ch);
