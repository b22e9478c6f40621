// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/cp1250.h"

namespace {
// Code points of bytes 0x80 to 0xFF; 0 marks the bytes the code page leaves unused.
const uint16_t kHigh[128] = {
    0x20AC, 0,      0x201A, 0,      0x201E, 0x2026, 0x2020, 0x2021,
    0,      0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0,      0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// Three bytes are the most needed here, since the largest code point in kHigh is 0x2122. For
// example, 0x0160 takes the middle branch and becomes C5 A0.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}
}

uint32_t Cp1250ToUnicode(uint8_t c) { return c < 0x80 ? c : kHigh[c - 0x80]; }

// Returning early for ASCII also keeps code point 0 out of the search, where it would match the 0
// that marks an unused byte.
int UnicodeToCp1250(uint32_t cp) {
    if (cp < 0x80) return int(cp);
    for (int i = 0; i < 128; ++i)
        if (kHigh[i] == cp) return 0x80 + i;
    return -1;
}

// Each sequence is decoded to a code point and then looked up: C5 A0 gives 5 << 6 | 0x20 = 0x0160,
// which is byte 0x8A. Malformed input is skipped without a replacement character.
std::string W(const std::string& utf8) {
    std::string out;
    size_t i = 0;
    while (i < utf8.size()) {
        uint8_t c = uint8_t(utf8[i]);
        uint32_t cp;
        size_t len;
        if (c < 0x80) { cp = c; len = 1; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; len = 2; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; len = 3; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; len = 4; }
        else { ++i; continue; }  // stray continuation byte
        if (i + len > utf8.size()) break;
        bool ok = true;
        for (size_t k = 1; k < len; ++k) {
            uint8_t cc = uint8_t(utf8[i + k]);
            if ((cc & 0xC0) != 0x80) { ok = false; break; }
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Only the lead byte is skipped, so the byte that broke the sequence is read again and a
        // plain letter there is kept.
        if (!ok) { ++i; continue; }
        i += len;
        int b = UnicodeToCp1250(cp);
        if (b >= 0) out += char(b);
    }
    return out;
}

std::string ToUtf8(const std::string& cp1250) {
    std::string out;
    for (char ch : cp1250) {
        uint32_t cp = Cp1250ToUnicode(uint8_t(ch));
        // Unused bytes come back as 0 and are left out; a zero byte in the input goes the same
        // way.
        if (cp) AppendUtf8(out, cp);
    }
    return out;
}

// The caller must keep i below the size of the text. Every path moves i on by at least one, so a
// loop over the text ends.
uint32_t NextCodePoint(std::string_view utf8, size_t& i) {
    const uint8_t c = uint8_t(utf8[i]);
    // C0 and C1 could only start overlong forms of ASCII, and F5 upwards would pass 0x10FFFF, so
    // they get length 0 like a stray continuation byte.
    size_t len = c < 0x80 ? 1 : c >= 0xC2 && c < 0xE0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : c >= 0xF0 && c < 0xF5 ? 4 : 0;
    uint32_t cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
    if (len == 0 || i + len > utf8.size()) {
        ++i;
        return 0xFFFD;
    }
    for (size_t k = 1; k < len; ++k) {
        const uint8_t cc = uint8_t(utf8[i + k]);
        if ((cc & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms and surrogates are not text.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp < 0xE000)) {
        // ED A0 80 decodes to the surrogate 0xD800 and ends up here; its two continuation bytes
        // then each give a U+FFFD of their own.
        ++i;
        return 0xFFFD;
    }
    i += len;
    return cp;
}
