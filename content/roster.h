// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The ten player slots: each fixes a key and a colour; the players choose
// whether the slot plays, its name and its side. Names and on/off states,
// with the single player's name, survive in "players.cfg".
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/colour.h"
#include "platform/keys.h"
#include "platform/onebased.h"
#include "platform/paths.h"

constexpr int SlotCount = 10;
constexpr int MaxNameLength = 15;  // bytes of Windows-1250
// players.cfg is twelve short lines; anything much larger is not ours.
constexpr size_t MaxRosterBytes = 4096;

struct tplayerdef {
    bool active = false;
    std::string name;     // Windows-1250
    uint8_t side = 1;     // 1 police, 2 crooks
    uint32_t colour = 0;  // canvas colour 0x00BBGGRR, always PlayerColours[slot] of the set in use
};

inline OneBased<tplayerdef, SlotCount> PlayerDefs;

// Key codes of the slots; the mouse buttons are the last two.
constexpr OneBased<uint16_t, SlotCount> PlayerKeys{{VK_F1, 'Q', VK_CONTROL, VK_SPACE, 'N', VK_DOWN, VK_NUMPAD0,
                                                     VK_ADD, VK_MOUSE_LEFT, VK_MOUSE_RIGHT}};

// Two short lines per slot naming its key, in the player's language (UTF-8):
// KeyNames[slot][0] and [1].
struct tkeynames {
    std::array<std::string, 2> operator[](int slot) const;
};
extern const tkeynames KeyNames;

// Slots 1 to 10, then the two sides (11 police, 12 crooks) for computer figures.
constexpr OneBased<uint32_t, SlotCount + 2> DefaultPlayerColours{{
    RGBHex(0x40E0E0), RGBHex(0xFF4040), RGBHex(0x60FF20), RGBHex(0xFFFF00),
    RGBHex(0x6020E0), RGBHex(0xFF00FF), RGBHex(0xFFC020), RGBHex(0xC0C0C0),
    RGBHex(0xFFC0C0), RGBHex(0x80E0A0), RGBHex(0x404080), RGBHex(0xA07070),
}};
// The same for players whose eyes tell some of those apart poorly: every two
// slots stay apart (CIEDE2000 of 10 or more) for normal sight and for
// protanopia, deuteranopia and tritanopia alike, lightness carrying what hue
// cannot. The sides keep their colours.
constexpr OneBased<uint32_t, SlotCount + 2> ColourBlindPlayerColours{{
    RGBHex(0x60FFFF), RGBHex(0xC00000), RGBHex(0xC0FF00), RGBHex(0xFFFFE0),
    RGBHex(0x3000C0), RGBHex(0xC030FF), RGBHex(0xC09000), RGBHex(0xC0C090),
    RGBHex(0xFF3090), RGBHex(0xE090FF),
    RGBHex(0x404080), RGBHex(0xA07070),
}};
// The colours in use: one of the two sets above (UsePlayerColours).
inline OneBased<uint32_t, SlotCount + 2> PlayerColours = DefaultPlayerColours;
// Puts a set in use, in PlayerColours and in every slot's colour.
void UsePlayerColours(bool colourBlind);
// Whether the set in use is the colour-blind players' one.
inline bool ColourBlindColoursInUse = false;

// The single player of the training modes.
extern std::string SoloName;

// The default names in the current language, in Windows-1250: the single
// player's, and slot i's (the single player's with its number).
std::string DefaultSoloName();
std::string DefaultSlotName(int slot);
// Whether a name begins with any language's default player name; the name
// box then starts empty, and a phone's player is asked for his own.
bool IsDefaultName(const std::string& name);

// Whether a name holds nothing players.cfg refuses: no "+", no control byte.
bool PlainName(const std::string& name);

// Defaults for all ten slots and the single player.
void InitRoster();
// Reads players.cfg from the working folder over the defaults. A missing file
// leaves them quietly; a damaged one keeps what could be read and says so in
// one line on standard error. A name holding "+" or a control character
// leaves its slot's default, as an empty one does; a file that is not a
// regular file or is larger than MaxRosterBytes is not read at all. Also
// removes the temporary files of saves a killed game left behind. Returns
// false when it complained.
bool LoadRoster(const std::string& path = "players.cfg");
// Writes players.cfg through a new file renamed over the old one. The last
// save wins; a damaged, huge or odd file found there is kept aside under the
// first free name of players.cfg.damaged, .damaged.1, ... On failure says so
// on standard error, leaves the old file as it was and returns false.
bool SaveRoster(const std::string& path = "players.cfg");
// The same for a roster text made earlier; touches no global, so it may run
// on the saving thread. Says on standard error what it kept aside or why it failed.
tsaveresult SaveRosterText(const std::string& text, const std::string& path);

// The exact bytes SaveRoster writes, and the reading of such bytes; kept
// apart from the files so both can be checked byte by byte. ParseRoster
// returns the complaints, empty when the text was a sound roster.
std::string RosterText();
std::string ParseRoster(const std::string& text);
// The same into any slots and single name (checking a file without taking it).
std::string ParseRosterInto(const std::string& text, OneBased<tplayerdef, SlotCount>& defs, std::string& soloName);
