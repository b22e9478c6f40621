// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Game strings are Windows-1250 bytes, exactly as stored in the files.
// Source literals are UTF-8 and go through W() once.
#include <cstdint>
#include <string>

// UTF-8 to Windows-1250; characters with no Windows-1250 form are dropped.
std::string W(const std::string& utf8);
// Windows-1250 to UTF-8.
std::string ToUtf8(const std::string& cp1250);
// The Unicode code point of one Windows-1250 byte (0 for the unused bytes).
uint32_t Cp1250ToUnicode(uint8_t c);
// The Windows-1250 byte of a code point, or -1 when it has none.
int UnicodeToCp1250(uint32_t cp);
