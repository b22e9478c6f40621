// SPDX-License-Identifier: GPL-3.0-or-later
// The match as a value: saving and restoring it, its checksum, and going
// back eight timer events to run them again, as play over the network does
// when a friend's press arrives late. Measured on a ten-player versus match
// in the pub after a minute of play (the usual case) and on the heaviest
// load the lists allow (100 armed figures, 1000 bullets).
#include <benchmark/benchmark.h>

#include <vector>

#include "content/roster.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "world/heavyload.h"
#include "world/session.h"
#include "world/step.h"

namespace {
constexpr int Rollback = 8;

tmatch saved;

// Ten players hammering their keys in the pub for `events` timer events;
// the commands are kept for running them again. The match before timer
// event `saveAt` is kept in `saved`.
void TenPlayerMatch(int events, int saveAt = 0) {
    UseFakeClock(1000);
    InitRoster();
    for (int s = 1; s <= SlotCount; ++s) {
        PlayerDefs[s].active = true;
        PlayerDefs[s].side = uint8_t(s % 2 + 1);
    }
    GameMode = 10;
    RoomNo = 2;
    TourBothRooms = false;
    RandSeed = 2024;
    BeginMatch(TickCount());
    uint32_t presses = 99;
    for (int t = 1; t <= events; ++t) {
        if (t == saveAt) MatchSaveTo(saved);
        for (int k = 0; k < 3; ++k) {
            presses = presses * 1103515245u + 12345u;
            if ((presses >> 16) % 4 == 0) PressNow(int(presses >> 8) % SlotCount + 1);
        }
        AdvanceFakeClock(50);
        TimerNow(TickCount());
        SettleClock(TickCount());
    }
    DropEvents();
    UseRealClock();
}

void BM_SaveTenPlayers(benchmark::State& state) {
    TenPlayerMatch(1200);
    for (auto _ : state) {
        MatchSaveTo(saved);
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = double(charCount) * sizeof(tchar) + double(bulletCount) * sizeof(tbullet);
}
BENCHMARK(BM_SaveTenPlayers);

void BM_RestoreTenPlayers(benchmark::State& state) {
    TenPlayerMatch(1200);
    MatchSaveTo(saved);
    for (auto _ : state) {
        MatchLoadFrom(saved);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RestoreTenPlayers);

void BM_ChecksumTenPlayers(benchmark::State& state) {
    TenPlayerMatch(1200);
    for (auto _ : state) benchmark::DoNotOptimize(MatchChecksum());
}
BENCHMARK(BM_ChecksumTenPlayers);

// The heaviest load: every list as full as it gets.
void BM_SaveHeavy(benchmark::State& state) {
    SetUpHeavyLoad(7);
    TopUpHeavyLoad();
    for (auto _ : state) {
        MatchSaveTo(saved);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SaveHeavy);

void BM_RestoreHeavy(benchmark::State& state) {
    SetUpHeavyLoad(7);
    TopUpHeavyLoad();
    MatchSaveTo(saved);
    for (auto _ : state) {
        MatchLoadFrom(saved);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RestoreHeavy);

void BM_ChecksumHeavy(benchmark::State& state) {
    SetUpHeavyLoad(7);
    TopUpHeavyLoad();
    for (auto _ : state) benchmark::DoNotOptimize(MatchChecksum());
}
BENCHMARK(BM_ChecksumHeavy);

// Back eight timer events and all of them again from their commands, as a
// peer does for a late press: one restore, eight commands, a checksum.
void BM_RerunEightTenPlayers(benchmark::State& state) {
    constexpr int Events = 1200;
    TenPlayerMatch(Events, Events - Rollback + 1);
    const treplay log = RecordingSoFar();
    std::vector<tticcmd> commands;
    for (size_t k = Events - Rollback; k < log.commands.size(); ++k) commands.push_back(ReplayCommand(log, k));
    for (auto _ : state) {
        MatchLoadFrom(saved);
        for (const tticcmd& c : commands) RunTicAgain(c);
        benchmark::DoNotOptimize(MatchChecksum());
    }
    state.counters["commands"] = double(commands.size());
}
BENCHMARK(BM_RerunEightTenPlayers);

// The same on the heaviest load: eight steps of 100 armed figures and 1000 bullets.
void BM_RerunEightHeavy(benchmark::State& state) {
    SetUpHeavyLoad(7);
    TopUpHeavyLoad();
    MatchSaveTo(saved);
    tticcmd step;
    step.steps = 1;
    for (auto _ : state) {
        MatchLoadFrom(saved);
        for (int i = 0; i < Rollback; ++i) RunTicAgain(step);
        benchmark::DoNotOptimize(MatchChecksum());
    }
}
BENCHMARK(BM_RerunEightHeavy);
}  // namespace

BENCHMARK_MAIN();
