// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main loop's own record of which slots a phone holds, kept as the
// phones' requests are handled, so the screens never wait on the server.
#include "content/roster.h"

inline OneBased<bool, SlotCount> PhoneSeats;
// A phone holding its slot whose connection is gone (screen locked, tab
// closed): the slot waits for it a while, but nobody plays it meanwhile.
inline OneBased<bool, SlotCount> PhoneAway;

inline bool PhoneSeated(int slot) { return slot >= 1 && slot <= SlotCount && PhoneSeats[slot]; }
// A phone holds the slot and is connected now.
inline bool PhoneHere(int slot) { return PhoneSeated(slot) && !PhoneAway[slot]; }
