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
