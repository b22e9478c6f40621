// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/keymap.h"

#include <SDL_keyboard.h>
#include <SDL_mouse.h>

#include "platform/keys.h"

// Translates SDL keys and mouse buttons into the game's key codes, keeping no state between calls.
// A key is tried first by the letter it types, then by its position in the contiguous scancode
// ranges, and last in a switch for single keys; the first match wins. That order matters: on a
// layout with Y and Z swapped, the key typing Z sits at the scancode of Y, and only the earlier
// keycode test makes it Z. A result of 0 means there is no code.
uint16_t VirtualKeyFromSdl(int scancode, int32_t keycode) {
    // SDL's letter keycodes are lower-case ASCII, so 'z' is 25 past 'a' and gives 'Z', 90.
    if (keycode >= SDLK_a && keycode <= SDLK_z) return uint16_t('A' + (keycode - SDLK_a));

    SDL_Scancode sc = SDL_Scancode(scancode);
    // Layouts without Latin letters still have the letter keys where they are.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return uint16_t('A' + (sc - SDL_SCANCODE_A));
    // The digit row: on a Czech keyboard it types ě š č ř..., but it is still 1 to 0.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return uint16_t('1' + (sc - SDL_SCANCODE_1));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return uint16_t(VK_F1 + (sc - SDL_SCANCODE_F1));
    // SDL numbers F13 to F24 apart from F1 to F12, so they need a range of their own, although the
    // results run on from VK_F12: F13 is 124, F24 is 135.
    if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F24) return uint16_t(124 + (sc - SDL_SCANCODE_F13));
    // Keypad 5 gives 96 + 1 + 4 = 101. SDL places keypad 0 after 9, so it is left to the switch.
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return uint16_t(VK_NUMPAD0 + 1 + (sc - SDL_SCANCODE_KP_1));

    switch (sc) {
    // SDL's scancode for 0 follows the one for 9, while the character '0' comes before '1', so the
    // digit range above cannot cover it.
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_KP_0: return VK_NUMPAD0;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_RETURN2:
    case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
    case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE: return VK_BACK;
    case SDL_SCANCODE_TAB: return VK_TAB;
    case SDL_SCANCODE_SPACE: return VK_SPACE;
    // Left and right Shift, Ctrl and Alt each share one code, so a caller cannot tell the two
    // sides apart.
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return VK_SHIFT;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return VK_CONTROL;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return VK_MENU;
    case SDL_SCANCODE_PAUSE: return 19;
    case SDL_SCANCODE_CAPSLOCK: return 20;
    case SDL_SCANCODE_PAGEUP: return 33;
    case SDL_SCANCODE_PAGEDOWN: return 34;
    case SDL_SCANCODE_END: return VK_END;
    case SDL_SCANCODE_HOME: return VK_HOME;
    case SDL_SCANCODE_LEFT: return VK_LEFT;
    case SDL_SCANCODE_UP: return VK_UP;
    case SDL_SCANCODE_RIGHT: return VK_RIGHT;
    case SDL_SCANCODE_DOWN: return VK_DOWN;
    case SDL_SCANCODE_PRINTSCREEN: return 44;
    case SDL_SCANCODE_INSERT: return VK_INSERT;
    case SDL_SCANCODE_DELETE: return VK_DELETE;
    case SDL_SCANCODE_LGUI: return 91;
    case SDL_SCANCODE_RGUI: return 92;
    case SDL_SCANCODE_APPLICATION: return 93;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_KP_PERIOD:
    case SDL_SCANCODE_KP_COMMA:
    case SDL_SCANCODE_KP_DECIMAL: return VK_DECIMAL;
    case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
    case SDL_SCANCODE_NUMLOCKCLEAR: return 144;
    case SDL_SCANCODE_SCROLLLOCK: return 145;
    // The punctuation keys by their place on a US keyboard, as Windows numbers them.
    case SDL_SCANCODE_SEMICOLON: return 186;
    case SDL_SCANCODE_EQUALS: return 187;
    case SDL_SCANCODE_COMMA: return 188;
    case SDL_SCANCODE_MINUS: return 189;
    case SDL_SCANCODE_PERIOD: return 190;
    case SDL_SCANCODE_SLASH: return 191;
    case SDL_SCANCODE_GRAVE: return 192;
    case SDL_SCANCODE_LEFTBRACKET: return 219;
    case SDL_SCANCODE_BACKSLASH: return 220;
    case SDL_SCANCODE_RIGHTBRACKET: return 221;
    case SDL_SCANCODE_APOSTROPHE: return 222;
    case SDL_SCANCODE_NONUSBACKSLASH: return 226;
    default: return 0;
    }
}

// The two mouse codes lie far above the highest key code returned above, 226, so a click can never
// be mistaken for a key.
uint16_t VirtualKeyFromMouseButton(int button) {
    if (button == SDL_BUTTON_LEFT) return VK_MOUSE_LEFT;
    if (button == SDL_BUTTON_RIGHT) return VK_MOUSE_RIGHT;
    return 0;
}
