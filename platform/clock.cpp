// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/clock.h"

#include <chrono>

#include "platform/quitsignal.h"

namespace {
bool fakeOn = false;
uint32_t fakeNow = 0;
const auto startTime = std::chrono::steady_clock::now();
}

uint32_t TickCount() {
    if (fakeOn) return fakeNow;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - startTime).count();
    return uint32_t(uint64_t(ms));
}

void SleepMs(uint32_t ms) {
    if (fakeOn) {
        fakeNow += ms;
        return;
    }
    // The long pauses (after a decided match, before quitting) end early
    // when a quit signal comes, so the game is gone within a second.
    SleepUnlessQuit(ms);
}

void UseFakeClock(uint32_t start) {
    fakeOn = true;
    fakeNow = start;
}
void UseRealClock() { fakeOn = false; }
void AdvanceFakeClock(uint32_t ms) { fakeNow += ms; }
