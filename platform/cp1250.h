// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Players' names are Windows-1250 bytes, exactly as stored in the files;
// what the screens draw is UTF-8, so a name goes through ToUtf8() there.
#include <cstdint>
#include <string>
#include <string_view>

// UTF-8 to Windows-1250; characters with no Windows-1250 form are dropped.
std::string W(const std::string& utf8);
// Windows-1250 to UTF-8.
std::string ToUtf8(const std::string& cp1250);
// The Unicode code point of one Windows-1250 byte (0 for the unused bytes).
uint32_t Cp1250ToUnicode(uint8_t c);
// The Windows-1250 byte of a code point, or -1 when it has none.
int UnicodeToCp1250(uint32_t cp);

// The code point that starts at byte `i` of UTF-8 text, moving `i` past it.
// A byte that starts no valid sequence is U+FFFD and moves one byte.
uint32_t NextCodePoint(std::string_view utf8, size_t& i);
// Whether byte `i` starts a code point (not a continuation byte).
inline bool StartsCodePoint(std::string_view utf8, size_t i) {
    return i >= utf8.size() || (uint8_t(utf8[i]) & 0xC0) != 0x80;
}
// How many code points (letters, as a person counts them) UTF-8 text holds.
inline size_t CodePointCount(std::string_view utf8) {
    size_t n = 0;
    for (size_t i = 0; i < utf8.size(); ++i) n += StartsCodePoint(utf8, i);
    return n;
}
