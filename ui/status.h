// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The status lines and player panels of a running match, drawn over the
// scene on every picture of it, and the clock format the results share.
#include <array>
#include <cstdint>
#include <string>

#include "content/roster.h"

// Decimal n with leading "0"s up to `width` characters (a minus sign counts).
std::string PadNumber(int32_t n, int32_t width);
// Clock time of a tick count (18 ticks a second): "m:ss", "h:mm:ss", with
// ".hh" hundredths after the seconds when asked for.
std::string FormatTicks(int32_t ticks, bool hundredths);

// Over the network a panel's key line says where its player plays from, or
// which key of this PC fires it (UTF-8); set by the game, "" for the slot's own key.
inline std::string (*PanelKeyLine)(int32_t slot) = nullptr;

// Label and value in one line at (x, 20 + row); rows 0, 30 and 60.
void DrawStatusLine(int32_t row, const std::string& label, const std::string& value, int32_t x = 600);
// One panel per active slot at the right edge (modes 6 to 13).
void DrawPlayerPanel();
// The whole status display of the current mode. Parts whose texts and the
// picture beneath are as they were last time are put back as drawn then.
void DrawStatus();
// The next DrawStatus lays out and draws every part anew.
void ForgetDrawnStatus();

// What DrawStatus writes, line by line, for the current mode and match
// (UTF-8); lines[k] goes on row 30 k. Returns how many there are.
int32_t StatusLines(std::array<std::string, 3>& lines);

struct tpanelslot {
    int32_t slot = 0;
    int32_t top = 0;
    int32_t character = 0;  // the slot's last character, 0 when he has none
};
// The panels in drawing order.
int32_t PanelSlots(std::array<tpanelslot, SlotCount>& out);
// Mode 6: one " *" per life left, one fewer while he is down or has no figure.
std::string LivesText(int32_t lives, bool standing);
