// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/random.h"

#include <chrono>

uint32_t RandSeed = 0;

static void NextState() { RandSeed = RandSeed * 134775813u + 1u; }

void Randomize() {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    RandSeed = uint32_t(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

int32_t Random(int32_t n) {
    NextState();
    if (n <= 0) return 0;
    return int32_t((uint64_t(RandSeed) * uint64_t(uint32_t(n))) >> 32);
}
