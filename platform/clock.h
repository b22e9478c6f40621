// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game's clock. The real one counts milliseconds since start; tests and
// the headless runner switch to a fake one that only sleeping moves.
#include <cstdint>

uint32_t TickCount();
void SleepMs(uint32_t ms);

// Signed difference of two tick values, right across the counter's wrap.
inline int32_t TickDiff(uint32_t a, uint32_t b) { return int32_t(a - b); }

void UseFakeClock(uint32_t start);
void UseRealClock();
void AdvanceFakeClock(uint32_t ms);
