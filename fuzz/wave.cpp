// SPDX-License-Identifier: GPL-3.0-or-later
// Wave files: hand one to the sound system as a played effect and mix its
// output as the device would, until it ends (or long enough for a stream to
// refill both halves several times).
#include <vector>

#include "fuzz/fuzz_files.h"
#include "sound/system.h"

namespace {
// The device mixes at a low rate: the mixer walks each sound at the steps its
// own rate and this one give, through the same code, and a second of sound
// costs a tenth of the frames it would at 44100 Hz. A round of 512 frames is
// 128 ms, less than half a stream buffer at every rate a buffer may have, so
// the worker sees the play cursor in each half as it would in the game.
constexpr uint32_t OutputRate = 4000, RoundFrames = 512;
constexpr int Rounds = 70;  // about 9 s of sound
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TAudioDevice* device = nullptr;
    static TSoundSystem system([] {
        auto d = TAudioDevice::OpenOffline(OutputRate);
        device = d.get();
        return d;
    });
    static const bool opened = [] {
        system.Open();
        system.SetMasterVolume(0);
        return true;
    }();
    (void)opened;
    // The game reads the file through a stream; this one lies in memory.
    std::vector<uint8_t> bytes(data, data + size);
    std::unique_ptr<std::FILE, tFileCloser> file(size ? fmemopen(bytes.data(), size, "rb") : nullptr);
    TSfxThread* worker = system.StartManualWorker();
    FUZZ_CHECK(worker != nullptr);
    worker->StartChannel(std::move(file), -int32_t(size % 3000));
    worker->Pass(false);
    std::vector<int16_t> out(2 * RoundFrames);
    for (int round = 0; round < Rounds && !worker->Channels().empty(); ++round) {
        device->Mix(out.data(), RoundFrames);
        worker->Pass(false);
    }
    worker->Finish();
    system.SetRunning(false);
    FUZZ_CHECK(device->BufferCount() == 0);
    return 0;
}
