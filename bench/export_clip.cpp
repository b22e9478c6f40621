// SPDX-License-Identifier: GPL-3.0-or-later
// Exporting a replay as a clip: a ten-player match in the pub, 800 x 600 at
// 60 pictures a second. BM_ExportTenPlayers60fps: the encoder on one core;
// the counter `xRealTime` is how many seconds of match one second of
// processor time exports. BM_ExportOnCores/N: the whole export kept to N of
// the machine's cores, the idlest at the start (the encoder told N), its
// counter `xRealTime` in seconds of match per second of waiting for it; N
// against 1 says how much of the machine the export puts to work.
#include <benchmark/benchmark.h>

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Draw/UPic.h"
#include "gfx/scene.h"
#include "app/export.h"
#include "content/roster.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/random.h"
#include "sound/sound.h"
#include "world/session.h"

namespace {
// Twenty seconds of ten players hammering their keys.
treplay TenPlayerMatch() {
    UseFakeClock(1000);
    InitRoster();
    for (int s = 1; s <= SlotCount; ++s) PlayerDefs[s].active = true;
    for (int s = 2; s <= SlotCount; s += 2) PlayerDefs[s].side = 2;
    GameMode = 10;
    RoomNo = 2;
    TourBothRooms = false;
    RandSeed = 2024;
    BeginMatch(TickCount());
    uint32_t presses = 99;
    for (int t = 1; t <= 400; ++t) {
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
    return RecordingSoFar();
}

double MatchSeconds(const treplay& r) {
    double seconds = 0;
    for (size_t k = 1; k < r.commands.size(); ++k) seconds += r.commands[k].gapMs / 1000.0;
    return seconds;
}

void BM_ExportTenPlayers60fps(benchmark::State& state) {
    SetDataDir(std::string(GAME_DIR) + "/");
    LoadSprites();
    const treplay r = TenPlayerMatch();
    const double matchSeconds = MatchSeconds(r);
    const std::string clip =
        (std::filesystem::temp_directory_path() / ("hlidka-bench-" + std::to_string(::getpid()) + ".mp4")).string();
    texportoptions o;
    o.frameRate = 60;
    o.threads = 1;
    o.progress = false;
    double cpu = 0;
    for (auto _ : state) {
        const std::clock_t start = std::clock();
        std::string error;
        if (!ExportReplay(r, clip, o, error)) state.SkipWithError(error.c_str());
        cpu += double(std::clock() - start) / CLOCKS_PER_SEC;
    }
    state.counters["matchSeconds"] = matchSeconds;
    state.counters["xRealTime"] = matchSeconds * double(state.iterations()) / cpu;
    std::filesystem::remove(clip);
}
BENCHMARK(BM_ExportTenPlayers60fps)->Unit(benchmark::kSecond)->Iterations(2);

// The idle time of each core so far, from /proc/stat.
std::vector<long long> IdleTimes() {
    std::vector<long long> idle;
    std::ifstream in("/proc/stat");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("cpu", 0) != 0 || line.size() < 4 || line[3] == ' ') continue;
        std::istringstream f(line);
        std::string name;
        long long user, nice, system, free;
        f >> name >> user >> nice >> system >> free;
        const int n = std::atoi(name.c_str() + 3);
        if (n >= int(idle.size())) idle.resize(size_t(n) + 1, 0);
        idle[size_t(n)] = free;
    }
    return idle;
}

void BM_ExportOnCores(benchmark::State& state) {
    const int cores = int(state.range(0));
    cpu_set_t allowed, chosen;
    sched_getaffinity(0, sizeof allowed, &allowed);
    // On a machine others work on too, the cores that were idlest over the
    // last moment, rather than the first few, which may be the busiest.
    const std::vector<long long> before = IdleTimes();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::vector<long long> after = IdleTimes();
    std::vector<std::pair<long long, int>> idlest;
    for (int c = 0; c < int(std::min(before.size(), after.size())); ++c)
        if (CPU_ISSET(c, &allowed)) idlest.push_back({after[size_t(c)] - before[size_t(c)], c});
    std::sort(idlest.begin(), idlest.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    CPU_ZERO(&chosen);
    for (int n = 0; n < cores && n < int(idlest.size()); ++n) CPU_SET(idlest[size_t(n)].second, &chosen);
    if (CPU_COUNT(&chosen) < cores) {
        state.SkipWithError("not that many cores here");
        return;
    }
    // Threads started from now on inherit the choice.
    sched_setaffinity(0, sizeof chosen, &chosen);
    SetDataDir(std::string(GAME_DIR) + "/");
    LoadSprites();
    const treplay r = TenPlayerMatch();
    const double matchSeconds = MatchSeconds(r);
    const std::string clip =
        (std::filesystem::temp_directory_path() / ("hlidka-bench-" + std::to_string(::getpid()) + ".mp4")).string();
    texportoptions o;
    o.frameRate = 60;
    o.threads = cores;
    o.progress = false;
    double waited = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::string error;
        if (!ExportReplay(r, clip, o, error)) state.SkipWithError(error.c_str());
        waited += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    sched_setaffinity(0, sizeof allowed, &allowed);
    state.counters["xRealTime"] = matchSeconds * double(state.iterations()) / waited;
    std::filesystem::remove(clip);
}
BENCHMARK(BM_ExportOnCores)->Arg(1)->Arg(4)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();
}  // namespace

BENCHMARK_MAIN();
