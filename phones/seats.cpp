// SPDX-License-Identifier: GPL-3.0-or-later
#include "phones/seats.h"

#include "phones/token.h"
#include "platform/clock.h"

// Keeps the table of seats through a phone's stay: TakeSeat fills a record, DropSeat marks it
// disconnected with the time, and then either ReturnToSeat revives it by key or ExpireSeats wipes
// it. A seat stays held while its phone is away, which is what makes SeatFree refuse it to others.
// The functions hold no state or lock of their own, so the caller owns the table and must keep
// calls on it from overlapping.
bool SeatFree(const tseats& seats, const tslotuse& use, int slot) {
    if (slot < 1 || slot > SlotCount) return false;
    return !seats[slot].held && !use.padHeld[slot];
}

int FirstFreeSeat(const tseats& seats, const tslotuse& use) {
    // Slots switched on at the keyboard are passed over at first: with 1 switched on and 2 free,
    // the answer is 2. The second pass accepts them when nothing else is left.
    for (int s = 1; s <= SlotCount; ++s)
        if (SeatFree(seats, use, s) && !use.switchedOn[s]) return s;
    for (int s = 1; s <= SlotCount; ++s)
        if (SeatFree(seats, use, s)) return s;
    return 0;
}

int TakeSeat(tseats& seats, const tslotuse& use, const std::string& key, int wanted) {
    if (key.empty()) return 0;
    // The default wanted of 0 is out of range, so SeatFree refuses it and the search takes over.
    const int slot = SeatFree(seats, use, wanted) ? wanted : FirstFreeSeat(seats, use);
    if (slot == 0) return 0;
    seats[slot] = tseat{true, key, true, 0};
    return slot;
}

int ReturnToSeat(tseats& seats, const std::string& key) {
    if (key.empty()) return 0;
    for (int s = 1; s <= SlotCount; ++s) {
        tseat& seat = seats[s];
        if (seat.held && TokenMatches(seat.key, key)) {
            seat.connected = true;
            seat.droppedAt = 0;
            return s;
        }
    }
    return 0;
}

void DropSeat(tseats& seats, int slot, uint32_t now) {
    if (slot < 1 || slot > SlotCount || !seats[slot].held) return;
    seats[slot].connected = false;
    seats[slot].droppedAt = now;
}

bool MoveSeat(tseats& seats, const tslotuse& use, int from, int to) {
    // Moving a seat onto itself fails here, since a held slot is not free; otherwise the reset
    // below would erase it.
    if (from < 1 || from > SlotCount || !seats[from].held || !SeatFree(seats, use, to)) return false;
    seats[to] = seats[from];
    seats[from] = tseat{};
    return true;
}

tslotflags ExpireSeats(tseats& seats, uint32_t now) {
    tslotflags freed;
    for (int s = 1; s <= SlotCount; ++s) {
        tseat& seat = seats[s];
        // The limit itself counts: a difference of 120000 frees the seat, 119999 does not.
        if (seat.held && !seat.connected && TickDiff(now, seat.droppedAt) >= int32_t(SeatGraceMs)) {
            // The key goes with the record, so ReturnToSeat no longer finds this phone and it has
            // to be seated anew.
            seat = tseat{};
            freed[s] = true;
        }
    }
    return freed;
}
