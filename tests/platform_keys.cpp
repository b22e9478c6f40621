// SPDX-License-Identifier: GPL-3.0-or-later
// SDL's keys to the game's virtual-key codes, and the Windows-1250 code page.
#include <gtest/gtest.h>

#include <SDL_keyboard.h>
#include <SDL_mouse.h>

#include <string>

#include "platform/cp1250.h"
#include "platform/keymap.h"
#include "platform/keys.h"

// Checks the translation tables between SDL and the game: keys and mouse buttons to virtual-key
// codes, and text between UTF-8 and Windows-1250 bytes. VirtualKeyFromSdl gets both the key's
// place and the symbol the layout puts there, and the rows pin down which of the two decides. For
// text, ToUtf8 and W are run against each other over the code page, then against spelled-out bytes
// and broken input.
TEST(KeyCodes, Table) {
    struct tcase {
        const char* name;
        SDL_Scancode sc;
        // What the layout types, which decides for Latin letters: SDLK_z on the Y key gives 90. A
        // symbol such as 0x43E or 0x11B has no code of its own, so the place decides and gives 74
        // for J and 50 for 2.
        SDL_Keycode key;
        // Letters and digits use the ASCII code of the capital or digit, so SDLK_a, which is 97,
        // must become 65; left and right modifiers share one code, and 0 means no code.
        uint16_t vk;
    } cases[] = {
        {"A", SDL_SCANCODE_A, SDLK_a, 65},
        {"Q", SDL_SCANCODE_Q, SDLK_q, 81},
        {"N", SDL_SCANCODE_N, SDLK_n, 78},
        {"Z on a Czech keyboard sits where Y is", SDL_SCANCODE_Y, SDLK_z, 90},
        {"letter key of a non-Latin layout", SDL_SCANCODE_J, SDL_Keycode(0x43E), 74},
        {"1 typing ě on a Czech keyboard", SDL_SCANCODE_2, SDL_Keycode(0x11B), 50},
        {"0", SDL_SCANCODE_0, SDLK_0, 48},
        {"F1", SDL_SCANCODE_F1, SDLK_F1, 112},
        {"F12", SDL_SCANCODE_F12, SDLK_F12, 123},
        {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, 13},
        {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 13},
        {"Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 27},
        {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 8},
        {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, 9},
        {"space", SDL_SCANCODE_SPACE, SDLK_SPACE, 32},
        {"left Shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, 16},
        {"right Shift", SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, 16},
        {"left Ctrl", SDL_SCANCODE_LCTRL, SDLK_LCTRL, 17},
        {"right Ctrl", SDL_SCANCODE_RCTRL, SDLK_RCTRL, 17},
        {"Alt", SDL_SCANCODE_LALT, SDLK_LALT, 18},
        {"AltGr", SDL_SCANCODE_RALT, SDLK_RALT, 18},
        {"Home", SDL_SCANCODE_HOME, SDLK_HOME, 36},
        {"End", SDL_SCANCODE_END, SDLK_END, 35},
        {"left", SDL_SCANCODE_LEFT, SDLK_LEFT, 37},
        {"up", SDL_SCANCODE_UP, SDLK_UP, 38},
        {"right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, 39},
        {"down", SDL_SCANCODE_DOWN, SDLK_DOWN, 40},
        {"Insert", SDL_SCANCODE_INSERT, SDLK_INSERT, 45},
        {"Delete", SDL_SCANCODE_DELETE, SDLK_DELETE, 46},
        {"keypad 0", SDL_SCANCODE_KP_0, SDLK_KP_0, 96},
        // Num Lock off: X reports the keypad keys as Insert, End, ...; the place decides.
        {"keypad 0 without Num Lock", SDL_SCANCODE_KP_0, SDLK_INSERT, 96},
        {"keypad 1 without Num Lock", SDL_SCANCODE_KP_1, SDLK_END, 97},
        {"keypad 5", SDL_SCANCODE_KP_5, SDLK_KP_5, 101},
        {"keypad 9", SDL_SCANCODE_KP_9, SDLK_KP_9, 105},
        {"keypad *", SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, 106},
        {"keypad +", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, 107},
        {"keypad -", SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, 109},
        {"keypad .", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, 110},
        {"keypad . without Num Lock", SDL_SCANCODE_KP_PERIOD, SDLK_DELETE, 110},
        {"keypad /", SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, 111},
        {"minus", SDL_SCANCODE_MINUS, SDLK_MINUS, 189},
        {"Page Down", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, 34},
        {"a key the game has no code for", SDL_SCANCODE_MUTE, SDLK_MUTE, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(VirtualKeyFromSdl(c.sc, c.key), c.vk) << c.name;
}

// Only the left and right buttons are keys; the middle one and the side
// buttons must not leave the title or fire in a match.
TEST(KeyCodes, MouseButtons) {
    struct tcase {
        const char* name;
        int button;
        // 0 again means that the button is no key.
        uint16_t vk;
    } cases[] = {
        {"left", SDL_BUTTON_LEFT, VK_MOUSE_LEFT},
        {"right", SDL_BUTTON_RIGHT, VK_MOUSE_RIGHT},
        {"middle", SDL_BUTTON_MIDDLE, 0},
        {"back side button", SDL_BUTTON_X1, 0},
        {"forward side button", SDL_BUTTON_X2, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(VirtualKeyFromMouseButton(c.button), c.vk) << c.name;
}

TEST(CodePage, EveryDefinedByteSurvivesTheRoundTrip) {
    std::string all;
    // Starts at 1 because Cp1250ToUnicode answers 0 for an unused byte, which could not be told
    // from a real byte 0.
    for (int b = 1; b < 256; ++b)
        if (Cp1250ToUnicode(uint8_t(b)) != 0) all += char(b);
    // Without this count, an entry wrongly missing from the table would be skipped by the loop and
    // the round trip would still pass.
    EXPECT_EQ(all.size(), 250u);  // 255 minus the five bytes the code page leaves unused
    // Also shows that no two bytes share a character, since the way back could return just one of
    // them.
    EXPECT_EQ(W(ToUtf8(all)), all);
}

TEST(CodePage, CzechLettersAndDroppedCharacters) {
    // Six of the 13 characters take two bytes in UTF-8, so 19 bytes go in and 13 come out.
    EXPECT_EQ(W("Žluťoučký kůň"), "\x8E" "lu\x9Do" "u\xE8k\xFD k\xF9\xF2");
    EXPECT_EQ(ToUtf8("\x8E" "lu\x9Do" "u\xE8k\xFD k\xF9\xF2"), "Žluťoučký kůň");
    EXPECT_EQ(W("a中b😀c"), "abc");   // no Windows-1250 form: dropped
    EXPECT_EQ(W("–€"), "\x96\x80");
    // The two directions mark a missing entry differently: -1 for a character without a byte, 0
    // for a byte without a character.
    EXPECT_EQ(UnicodeToCp1250(0x4E2D), -1);
    EXPECT_EQ(Cp1250ToUnicode(0x81), 0u);
    // Broken UTF-8 loses the broken bytes, never the rest.
    EXPECT_EQ(W(std::string("x\xC3") + "y\x80z\xE2\x82"), "xyz");
}
