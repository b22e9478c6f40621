// SPDX-License-Identifier: GPL-3.0-or-later
// Wave files: hand one to the sound system as a played effect and mix its
// output as the device would, until it ends (or long enough for a stream to
// refill both halves several times).
#include <vector>

#include "fuzz/fuzz_files.h"
#include "sound/system.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TAudioDevice* device = nullptr;
    static TSoundSystem system([] {
        auto d = TAudioDevice::OpenOffline();
        device = d.get();
        return d;
    });
    static const bool opened = [] {
        system.Open();
        system.SetMasterVolume(0);
        return true;
    }();
    (void)opened;
    const std::string path = FuzzDir() + "sound.wav";
    FuzzWrite(path, data, size);
    TSfxThread* worker = system.StartManualWorker();
    FUZZ_CHECK(worker != nullptr);
    system.QueueSound(path, -int32_t(size % 3000));
    worker->Pass(true);
    std::vector<int16_t> out(2 * 8192);
    for (int round = 0; round < 48 && !worker->Channels().empty(); ++round) {
        device->Mix(out.data(), 8192);
        worker->Pass(false);
    }
    worker->Finish();
    system.SetRunning(false);
    FUZZ_CHECK(device->BufferCount() == 0);
    return 0;
}
