// SPDX-License-Identifier: GPL-3.0-or-later
// World steps per second: a training match just after its start, and the
// heaviest load the arrays allow.
#include <benchmark/benchmark.h>

#include "content/roster.h"
#include "platform/errorbox.h"
#include "sound/sound.h"
#include "world/heavyload.h"
#include "world/session.h"
#include "world/step.h"

namespace {
void Quiet() {
    SetErrorHandler([](const std::string&) {});
    SetPlaySoundHook([](const std::string&, int) {});
    InitRoster();
}

// Mode 4 in the gym, restarted every 200 steps so it stays "just after start".
void BM_Mode4GymAfterStart(benchmark::State& state) {
    Quiet();
    uint32_t seed = 1;
    int steps = 200;
    for (auto _ : state) {
        if (steps == 200) {
            state.PauseTiming();
            RandSeed = seed++;
            GameMode = 4;
            RoomNo = 1;
            TourBothRooms = false;
            BeginMatch(0);
            DropEvents();
            steps = 0;
            state.ResumeTiming();
        }
        StepWorld();
        Match.eventCount = 0;
        ++steps;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Mode4GymAfterStart);

// 100 armed computer figures itching to shoot, 1000 bullets in flight, the pub.
void BM_HeavyLoadPub(benchmark::State& state) {
    Quiet();
    SetUpHeavyLoad(7);
    for (auto _ : state) {
        TopUpHeavyLoad();
        StepWorld();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeavyLoadPub);
}  // namespace

BENCHMARK_MAIN();
