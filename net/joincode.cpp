// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/joincode.h"

#include <cstring>
#include <sys/random.h>

// Makes, formats, reads and compares the codes that admit a player. Codes are held as ten bare
// alphabet symbols. The space exists only in the shown form, and parsing strips it again, so both
// sides compare the same plain string.
std::optional<std::string> NewJoinCode() {
    const size_t symbols = std::strlen(JoinAlphabet);
    std::string code;
    while (code.size() < size_t(JoinCodeLength)) {
        uint8_t byte;
        // If the random source fails, no code is given rather than a shorter or weaker one. With
        // 23 symbols, bytes 0 to 252 are used and 253 to 255 drawn again.
        if (getrandom(&byte, 1, 0) != 1) return std::nullopt;
        // Only bytes below a whole multiple of the alphabet: every symbol as likely.
        if (byte < 256 / symbols * symbols) code += JoinAlphabet[byte % symbols];
    }
    return code;
}

std::string ShowJoinCode(const std::string& code) {
    return code.size() == size_t(JoinCodeLength) ? code.substr(0, 5) + " " + code.substr(5) : code;
}

std::optional<std::string> ParseJoinCode(const std::string& typed) {
    std::string code;
    for (char ch : typed) {
        if (ch == ' ' || ch == '-') continue;
        if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
        // strchr also finds the string's terminator, so a NUL must be refused separately.
        if (ch == '\0' || !std::strchr(JoinAlphabet, ch) || code.size() >= size_t(JoinCodeLength)) return std::nullopt;
        code += ch;
    }
    if (code.size() != size_t(JoinCodeLength)) return std::nullopt;
    return code;
}

bool SameJoinCode(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff |= unsigned(uint8_t(a[i]) ^ uint8_t(b[i]));
    return diff == 0;
}
