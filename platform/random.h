// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one random generator of the whole program: a 32-bit linear
// congruential state. The world, spawning, bottles, sound variants and the
// high-score scrambling all draw from it, so its order of use matters.
#include <cstdint>

extern uint32_t RandSeed;

// Seeds from the clock.
void Randomize();
// A whole number from 0 to n - 1 (0 when n <= 0).
int32_t Random(int32_t n);

// The same generator with a state of its own, for work that must leave the
// game's sequence alone: a save written while the game plays on.
struct trandom {
    uint32_t seed = 0;
    // In the header: the high-score file draws one number for every word it
    // holds.
    int32_t Random(int32_t n) {
        seed = seed * 134775813u + 1u;
        if (n <= 0) return 0;
        return int32_t((uint64_t(seed) * uint64_t(uint32_t(n))) >> 32);
    }
};
// What Randomize seeds from: the clock's microseconds.
uint32_t ClockSeed();
