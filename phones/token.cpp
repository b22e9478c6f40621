// SPDX-License-Identifier: GPL-3.0-or-later
#include "phones/token.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {
// Crockford's base 32: no I, L, O or U, so a token read off the screen by eye
// cannot be mistaken either.
constexpr char Alphabet[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";

// getrandom may give fewer bytes than asked for or be interrupted by a signal, so it is called
// until all n are there. On false, out may be partly filled.
bool FillRandom(uint8_t* out, size_t n) {
    size_t got = 0;
    while (got < n) {
        ssize_t r = getrandom(out + got, n - got, 0);
        if (r < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        got += size_t(r);
    }
    return true;
}
}  // namespace

std::string MakeToken() {
    // 24 characters of 5 bits are exactly 15 bytes, so no bits are left over.
    uint8_t bytes[TokenChars * 5 / 8];
    if (!FillRandom(bytes, sizeof bytes)) return {};
    std::string token;
    uint32_t acc = 0;
    int bits = 0;
    for (uint8_t b : bytes) {
        acc = (acc << 8) | b;
        bits += 8;
        // Takes five bits at a time from the top: 0xFF gives Z and leaves three bits, which with a
        // following 0x00 give W and 0.
        while (bits >= 5) {
            bits -= 5;
            token += Alphabet[(acc >> bits) & 31];
        }
    }
    std::memset(bytes, 0, sizeof bytes);
    return token;
}

bool TokenMatches(const std::string& token, const std::string& given) {
    if (token.empty() || given.size() != token.size()) return false;
    unsigned diff = 0;
    // Differences are gathered without leaving the loop early.
    for (size_t i = 0; i < token.size(); ++i) diff |= unsigned(uint8_t(token[i]) ^ uint8_t(given[i]));
    return diff == 0;
}

bool TokenShaped(const std::string& text) {
    if (text.size() != TokenChars) return false;
    for (char c : text)
        if (!std::memchr(Alphabet, c, sizeof Alphabet - 1) || c == 0) return false;
    return true;
}
