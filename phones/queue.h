// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the phones ask of the roster (joining, leaving, names, sides), handed
// from the server's threads to the main loop. The server never waits for the
// main loop: it appends and goes on; the main loop takes everything waiting,
// in the order it arrived. Presses do not come this way: they are the game's
// input records (platform/input.h), pushed where the keyboard's arrive.
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

enum class PhoneAsk : uint8_t {
    Join,   // a phone took `slot`, or came back to it; switch it on, with `name` if it has one
    Leave,  // the phone of `slot` is gone for good
    Away,   // the phone of `slot` lost its connection; it keeps the slot a while
    Name,   // `name` for the slot
    Side,   // the other side for the slot
};

struct tphoneask {
    PhoneAsk what = PhoneAsk::Join;
    int32_t slot = 0;
    std::string name;       // Windows-1250, already checked as a roster name
    // Join: the phone held this slot before (it came back with its key, or
    // asked to be switched on again), so the slot keeps its name; a new
    // phone's slot gets its default name unless `name` is given.
    bool returning = false;
};

class tphonequeue {
public:
    // Any thread. `wake`, when set, is called after the record is queued
    // (outside the lock), to rouse a main loop that sleeps until input.
    void Push(tphoneask ask);
    // The main loop: moves everything waiting into `out` (which is cleared
    // first), oldest first. False when nothing was waiting.
    bool TakeAll(std::vector<tphoneask>& out);
    void Clear();
    void SetWake(std::function<void()> wake);

private:
    std::mutex lock;
    std::deque<tphoneask> waiting;
    std::function<void()> wake;
};

// The one queue of the running game.
tphonequeue& PhoneQueue();
