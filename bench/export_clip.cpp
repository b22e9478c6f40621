// SPDX-License-Identifier: GPL-3.0-or-later
// Exporting a replay as a clip: a ten-player match in the pub, 800 x 600 at
// 60 pictures a second, the encoder on one core. The counter `xRealTime` is
// how many seconds of match one second of processor time exports.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <unistd.h>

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

void BM_ExportTenPlayers60fps(benchmark::State& state) {
    SetDataDir(std::string(GAME_DIR) + "/");
    LoadSprites();
    const treplay r = TenPlayerMatch();
    double matchSeconds = 0;
    for (size_t k = 1; k < r.commands.size(); ++k) matchSeconds += r.commands[k].gapMs / 1000.0;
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
}  // namespace

BENCHMARK_MAIN();
