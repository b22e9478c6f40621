// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a phone's page sends, one short text frame each, and the reading of
// it. Everything here is outside input from anybody on the network who knows
// the address: bounded, checked field by field, never trusted further.
#include <cstddef>
#include <string>

// A longer frame is not one of ours; the connection that sends it is closed.
constexpr size_t MaxPhoneMessage = 160;

enum class PhoneSays : unsigned char {
    KeepAlive,  // "k"
    Press,      // "p" and the page's clock at the touch, ms since 1970 ("p1734280000123.4")
    Name,       // "n" and the name typed, UTF-8 (may come out empty: nothing usable typed)
    Pick,       // "s" and the slot wanted, 1 to 10
    Side,       // "d": the other side
    Hold,       // "h": hold the match, or let it go on
    Join,       // "j": back into the slot, switched off at the keyboard meanwhile
};

struct tphonemsg {
    PhoneSays what = PhoneSays::KeepAlive;
    double touchMs = 0;   // Press: 0 when the page sent no usable time
    std::string name;     // Name: Windows-1250, as PhoneName made it
    int slot = 0;         // Pick
};

// Reads one frame; false for anything that is not a well-formed message
// (a Name may hold nothing acceptable: its name is then empty).
bool ReadPhoneMessage(const char* data, size_t size, tphonemsg& out);

// A name typed on a phone, as the game's own name box would have taken it:
// converted to Windows-1250 with the characters it has no form for dropped,
// control characters and "+" dropped as the box refuses them, cut to
// MaxNameLength, blanks at both ends trimmed. Empty when nothing is left;
// anything else passes the checks of players.cfg names.
std::string PhoneName(const std::string& utf8);

// The value of `key` in a URL query string ("t=ABC&k=DEF"); false when it is
// missing or longer than `maxSize`. Values are taken as they stand (the page
// sends only token characters).
bool QueryValue(const char* query, const std::string& key, size_t maxSize, std::string& value);
