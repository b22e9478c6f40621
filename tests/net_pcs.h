// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Several PCs of a network game in one test process, over the real
// transport on 127.0.0.1: their clock, how each greets, pumping them all
// until something holds, and the world set up for a match from the line-up.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "content/roster.h"
#include "net/netgame.h"
#include "world/session.h"

namespace netpcs {
inline uint32_t NowMs() {
    using namespace std::chrono;
    static const auto start = steady_clock::now();
    return uint32_t(duration_cast<milliseconds>(steady_clock::now() - start).count()) + 1;
}

// A PC of this version and data; the host's gate answers wrong codes quickly.
inline tnetself Me(const std::string& name) {
    tnetself s;
    s.version = "1.4.0";
    s.dataHash = 7;
    s.pcName = name;
    s.rules.wrongAnswerDelayMs = 100;
    s.rules.minGapMs = 0;
    return s;
}

// Pumps every PC until `done` holds (or the time is up).
template <class F>
bool PumpUntil(const std::vector<tnetgame*>& pcs, F done, uint32_t limitMs = 3000) {
    for (uint32_t until = NowMs() + limitMs; NowMs() < until;) {
        for (tnetgame* pc : pcs) pc->Pump(NowMs());
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// The same set-up of the world on every PC, from the line-up and the start.
inline void SetUpMatch(const tlineup& l, const tstart& s) {
    InitRoster();
    SetUpNetMatch(l, s, 0);
    DropEvents();
}
}  // namespace netpcs
