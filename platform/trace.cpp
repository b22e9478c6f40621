// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/trace.h"

#include <time.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

namespace {
// Appends timestamped text lines to the file the environment names, opened by whichever of Tracing
// or Trace is called first; the outcome, null included, is kept for the whole run.
FILE* Opened() {
    static FILE* file = [] {
        const char* path = std::getenv("HLIDKA_TRACE");
        FILE* f = path && *path ? std::fopen(path, "w") : nullptr;
        if (path && *path && !f) std::fprintf(stderr, "hlidka: cannot write the trace %s\n", path);
        // Line by line, so a watcher reads it while the game runs.
        if (f) std::setvbuf(f, nullptr, _IOLBF, 0);
        return f;
    }();
    return file;
}
}  // namespace

bool Tracing() { return Opened() != nullptr; }

void Trace(const char* what, int64_t a, int64_t b, int64_t c, int64_t d, int64_t e) {
    FILE* f = Opened();
    if (!f) return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Seconds and nanoseconds are joined in 64 bits: 5 s and 20 ns print as 5000000020, after the
    // word.
    std::fprintf(f, "%s %" PRId64 " %" PRId64 " %" PRId64 " %" PRId64 " %" PRId64 " %" PRId64 "\n", what,
                 int64_t(now.tv_sec) * 1000000000 + now.tv_nsec, a, b, c, d, e);
}
