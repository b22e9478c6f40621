// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/random.h"

#include <chrono>

uint32_t RandSeed = 0;

namespace {
int32_t Draw(uint32_t& state, int32_t n) {
    state = state * 134775813u + 1u;
    if (n <= 0) return 0;
    return int32_t((uint64_t(state) * uint64_t(uint32_t(n))) >> 32);
}
}  // namespace

uint32_t ClockSeed() {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return uint32_t(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

void Randomize() { RandSeed = ClockSeed(); }

int32_t Random(int32_t n) { return Draw(RandSeed, n); }

int32_t trandom::Random(int32_t n) { return Draw(seed, n); }
