// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The secret in the phones' address. Only somebody who has seen the screen
// knows it, so it is drawn fresh from the system's random source every time
// the phones are opened, and it is compared in constant time.
#include <cstddef>
#include <string>

// 120 random bits as 24 characters of 0-9 and capitals, which a QR code
// packs densely (its alphanumeric mode), so the code stays coarse enough to
// scan from across a room.
constexpr size_t TokenChars = 24;

// A new token from getrandom(); empty when the system has no random source
// to give (then the phones stay closed).
std::string MakeToken();
// Whether `given` is `token`, taking the same time wherever they differ.
// An empty token matches nothing.
bool TokenMatches(const std::string& token, const std::string& given);
// Whether text looks like a token at all: TokenChars characters of the alphabet.
bool TokenShaped(const std::string& text);
