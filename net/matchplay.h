// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A seeded match of the game played by several PCs over the simulated
// link, each PC with its own copy of the match (tests and benchmarks).
#include <cstdint>

#include "net/simplay.h"

struct tnetmatch {
    int32_t mode = 6, room = 1;  // room 3: the tour of both
    uint32_t seed = 1;
    int32_t pcs = 4;
    tlinkshape link{40, 20, 20, 20};
    int32_t tics = 400;
};

struct tnetmatchresult {
    bool finished = false;
    int32_t desyncs = 0;          // PCs that reported a differing checksum
    bool same = false;            // every PC settled the last event with one checksum
    bool replayed = false;        // the host's log, run alone, makes that very match
    int64_t rollbacks = 0, reruns = 0, tics = 0;
    int64_t atOnce = 0, reordered = 0;  // own presses that acted at once; of them, put in place later
    int32_t deepest = 0;
    int32_t steps = 0;            // world steps the match took
    double aloneMs = 0;           // processor time of the log run alone (a local match)
    double worldMs = 0;           // time in the world's calls on all PCs (swapping their matches in left out)
};

// With `timed`, the world's calls of every PC are timed (worldMs) and the
// log alone the same way (aloneMs); else aloneMs is the log's processor time.
tnetmatchresult PlayNetworkMatch(const tnetmatch& m, bool timed = false);
