// SPDX-License-Identifier: GPL-3.0-or-later
// What a save costs the main thread and what it costs the file thread. The
// main thread only copies the store and hands it over (SaveScoresSoon); the
// file thread locks the folder, reads and merges the file, writes, syncs and
// renames (SaveStoreFile). The second waits on the disk; only the first is
// ever part of a frame.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "ui/UHiScore.h"

namespace {
// A store of a busy machine: n single players and n teams of two, each with
// results in several modes.
tscorestore BusyStore(int n) {
    tscorestore s;
    int32_t index = 0;
    for (int i = 0; i < n; ++i) {
        for (int m : {1, 2, 3, 4, 5})
            FileResultInto(s, "Player " + std::to_string(i), 1, m, 1 + i % 2, {1000 + i * 7 % 500, 1 + i % 9}, index);
        FileResultInto(s, "A" + std::to_string(i) + "+B" + std::to_string(i), 2, 12, 2, {900 + i, 3}, index);
    }
    return s;
}

void BM_HandOverCopy(benchmark::State& state) {
    const tscorestore store = BusyStore(int(state.range(0)));
    for (auto _ : state) {
        tscorestore copy = store;
        benchmark::DoNotOptimize(copy.names.data());
    }
}
BENCHMARK(BM_HandOverCopy)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_SaveOnFileThread(benchmark::State& state) {
    const tscorestore store = BusyStore(int(state.range(0)));
    const std::string dir = (std::filesystem::temp_directory_path() / ("own_files_" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/hsc.tab";
    SaveStoreFile(store, path);
    for (auto _ : state) benchmark::DoNotOptimize(SaveStoreFile(store, path).ok());
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveOnFileThread)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

BENCHMARK_MAIN();
