// SPDX-License-Identifier: GPL-3.0-or-later
// Mixing cost of the software mixer: one second of output with 32 buffers
// playing at once, pulled in the device's 1024-frame blocks. The buffers mix
// the formats the game meets: 44.1 kHz 16-bit mono and stereo, and a few at
// other rates and widths that need converting. The last case plays them all
// at full volume, so the limiter works on every frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/audio.h"

namespace {

void MixSecond(benchmark::State& state, bool fullVolume) {
    auto device = TAudioDevice::OpenOffline();
    std::vector<std::unique_ptr<TAudioBuffer>> buffers;
    const int count = int(state.range(0));
    for (int k = 0; k < count; k++) {
        tWaveFormat f;
        f.channels = uint16_t(k % 2 + 1);
        f.bitsPerSample = k % 8 == 7 ? 8 : 16;
        f.samplesPerSec = k % 4 == 3 ? 22050 : 44100;
        f.blockAlign = uint16_t(f.channels * f.bitsPerSample / 8);
        f.avgBytesPerSec = f.samplesPerSec * f.blockAlign;
        uint32_t bytes = f.samplesPerSec * f.blockAlign;  // one second
        std::unique_ptr<TAudioBuffer> b;
        device->CreateBuffer(f, bytes, AudioCreateCtrlVolume, b);
        uint8_t* p = b->Lock(0, bytes);
        for (uint32_t i = 0; i < bytes; i++) p[i] = uint8_t((i * 37 + uint32_t(k)) & 0xFF);
        b->Unlock();
        b->SetVolume(fullVolume ? 0 : -600 - 100 * k);
        b->Play(true);
        buffers.push_back(std::move(b));
    }
    std::vector<int16_t> out(1024 * 2);
    for (auto _ : state) {
        for (int block = 0; block < 44100 / 1024 + 1; block++) device->Mix(out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
    for (auto& b : buffers) b.reset();
}

void MixOneSecond(benchmark::State& state) { MixSecond(state, false); }
void MixOneSecondAllAtFullVolume(benchmark::State& state) { MixSecond(state, true); }

}  // namespace

BENCHMARK(MixOneSecond)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(MixOneSecondAllAtFullVolume)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
