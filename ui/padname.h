// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The name of what plays a slot besides its key (a pad or a phone), shown
// beside the key on the set-up screen and in the match's player panel.
#include <string>

// "Telefon" while a phone holds the slot, else "Ovladač n" while pad n, the
// pad of slot n, is connected; empty otherwise (UTF-8).
std::string PadKeyName(int slot);
