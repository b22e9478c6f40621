// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A trace of what the game did when, for the benchmarks that watch it from
// outside (bench/motion): with HLIDKA_TRACE naming a file, each press taken,
// each picture shown and each position a picture was drawn at is a line of
// it, stamped in nanoseconds of the system's monotonic clock, the clock
// the watcher reads too. Without it nothing is written and each call costs a
// test of one flag.
#include <cstdint>

bool Tracing();
// One line: the word, the time now, then the numbers.
void Trace(const char* what, int64_t a = 0, int64_t b = 0, int64_t c = 0, int64_t d = 0, int64_t e = 0);
