// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which phone holds which player slot: the rules of joining, picking a slot,
// dropping out and coming back. Plain data and a clock passed in, so the
// rules can be checked without a network.
#include <array>
#include <cstdint>
#include <string>

#include "content/roster.h"
#include "platform/onebased.h"

// A phone that drops out (screen locked, Wi-Fi gone) gets its slot back when
// it returns within this time; meanwhile nobody else takes it.
constexpr uint32_t SeatGraceMs = 120000;

struct tseat {
    bool held = false;
    std::string key;         // the phone's own secret, kept by its page to come back
    bool connected = false;
    uint32_t droppedAt = 0;  // tick count when the connection went, while !connected
};
using tseats = OneBased<tseat, SlotCount>;
using tslotflags = OneBased<bool, SlotCount>;

// What the game says of the slots: a pad plays slot n while pad n is
// connected, and a slot may be switched on at the keyboard.
struct tslotuse {
    tslotflags padHeld;
    tslotflags switchedOn;
};

// Whether a new phone may take `slot`: no phone holds it (a dropped one
// within its grace included) and no pad plays it.
bool SeatFree(const tseats& seats, const tslotuse& use, int slot);
// The slot a new phone gets: the lowest free one nobody switched on at the
// keyboard, else the lowest free one; 0 when none is free.
int FirstFreeSeat(const tseats& seats, const tslotuse& use);
// Seats a phone with `key` in `wanted` when that is free, else in
// FirstFreeSeat. Returns the slot, 0 when every slot is held.
int TakeSeat(tseats& seats, const tslotuse& use, const std::string& key, int wanted = 0);
// A phone coming back with its key: the slot it held, connected again even
// if its old connection has not been noticed gone yet; 0 when the key holds
// no slot (never had one, or its grace ran out).
int ReturnToSeat(tseats& seats, const std::string& key);
// The phone in `slot` lost its connection at `now`.
void DropSeat(tseats& seats, int slot, uint32_t now);
// Moves the phone in `from` to `to` when `to` is free; true when it moved.
bool MoveSeat(tseats& seats, const tslotuse& use, int from, int to);
// Frees every seat whose phone has been gone for SeatGraceMs; returns
// a flag per slot freed.
tslotflags ExpireSeats(tseats& seats, uint32_t now);
