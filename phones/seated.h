// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main loop's own record of which slots a phone holds, kept as the
// phones' requests are handled, so the screens never wait on the server.
#include "content/roster.h"

inline OneBased<bool, SlotCount> PhoneSeats;

inline bool PhoneSeated(int slot) { return slot >= 1 && slot <= SlotCount && PhoneSeats[slot]; }
