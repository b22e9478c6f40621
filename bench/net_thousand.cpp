// SPDX-License-Identifier: GPL-3.0-or-later
// A thousand seeded matches of every mode in every room, each played by 2 to
// 10 PCs over a simulated link of its own (delay 0 to 150 ms one way, jitter
// up to 60 ms, up to 8 % lost, up to 10 % overtaken). Counters: matches,
// desyncs (PCs that saw a differing checksum), differ (matches whose PCs did
// not end with one checksum, or whose log alone did not make the same match),
// the rollbacks per timer event, and the own presses that acted at once
// (atOnce) and of them those a lower PC's press of the same event put in
// their place later (reordered). The test command plays a short run of
// the same (tests/net_desync.cpp).
#include <benchmark/benchmark.h>

#include "content/modes.h"
#include "net/matchplay.h"

namespace {
void BM_ThousandMatches(benchmark::State& state) {
    int64_t matches = 0, desyncs = 0, differ = 0, rollbacks = 0, tics = 0, deepest = 0, steps = 0;
    int64_t atOnce = 0, reordered = 0;
    for (auto _ : state) {
        for (uint32_t k = 0; matches < 1000; ++k)
            for (int32_t mode = 1; mode <= ModeCount && matches < 1000; ++mode)
                for (int32_t room = 1; room <= 3 && matches < 1000; ++room) {
                    if (ModeRule(mode).beerTap && room != 2) continue;
                    tnetmatch m;
                    m.mode = mode;
                    m.room = room;
                    m.seed = 7919 * k + uint32_t(mode * 3 + room);
                    m.pcs = 2 + int32_t((k + uint32_t(mode)) % 9);
                    m.link = {k * 37 % 151, k * 13 % 61, k * 7 % 81, k * 11 % 101};
                    m.tics = 400;
                    tnetmatchresult r = PlayNetworkMatch(m);
                    ++matches;
                    desyncs += r.desyncs;
                    differ += !(r.finished && r.same && r.replayed);
                    rollbacks += r.rollbacks;
                    tics += r.tics;
                    deepest = std::max<int64_t>(deepest, r.deepest);
                    steps += r.steps;
                    atOnce += r.atOnce;
                    reordered += r.reordered;
                }
    }
    state.counters["matches"] = double(matches);
    state.counters["desyncs"] = double(desyncs);
    state.counters["differ"] = double(differ);
    state.counters["rollbackShare"] = double(rollbacks) / double(tics);
    state.counters["deepest"] = double(deepest);
    state.counters["stepsPerMatch"] = double(steps) / double(matches);
    state.counters["atOnce"] = double(atOnce);
    state.counters["reordered"] = double(reordered);
}
BENCHMARK(BM_ThousandMatches)->Unit(benchmark::kSecond)->Iterations(1);
}  // namespace

BENCHMARK_MAIN();
