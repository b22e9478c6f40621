// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/random.h"

#include <chrono>

// Keeps the program-wide generator state and lends it to a temporary trandom for each draw, so
// both forms share one formula.
uint32_t RandSeed = 0;

uint32_t ClockSeed() {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return uint32_t(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

void Randomize() { RandSeed = ClockSeed(); }

int32_t Random(int32_t n) {
    trandom gen{RandSeed};
    const int32_t v = gen.Random(n);
    RandSeed = gen.seed;
    return v;
}
