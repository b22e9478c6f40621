// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Key codes as the game knows them: Windows virtual-key numbers. The left
// and right mouse buttons arrive as two extra codes.
#include <cstdint>

constexpr uint16_t VK_BACK = 8, VK_TAB = 9, VK_RETURN = 13, VK_SHIFT = 16, VK_CONTROL = 17,
                   VK_MENU = 18, VK_PAUSE = 19, VK_ESCAPE = 27, VK_SPACE = 32, VK_END = 35, VK_HOME = 36,
                   VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40, VK_INSERT = 45,
                   VK_DELETE = 46, VK_NUMPAD0 = 96, VK_MULTIPLY = 106, VK_ADD = 107,
                   VK_SUBTRACT = 109, VK_DECIMAL = 110, VK_DIVIDE = 111, VK_F1 = 112,
                   VK_F11 = 122, VK_F12 = 123;
constexpr uint16_t VK_MOUSE_LEFT = 0xFFFE, VK_MOUSE_RIGHT = 0xFFFF;
