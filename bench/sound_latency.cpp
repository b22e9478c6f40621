// SPDX-License-Identifier: GPL-3.0-or-later
// Key to ear: the time from a player's key handed to the match to the first
// audible sample of his shot ("ShotFire") leaving the mixer for the output,
// through the whole real path: the match's key handling, the request queue,
// the sound worker's wake-up and file reading, and the wait for the output's
// next block. Presses land at random points of the output's block cycle.
//
//   sound_latency [--presses N] [--frames F]
//
// F is the device block in frames (default: the game's own). Without a sound
// card SDL's "dummy" output is used, which asks for blocks at the pace a real
// one does. Printed per press set: key to the block holding the first sound
// handed to the output, and that plus the sample's place in its block and
// the one block queued ahead of it at the output (what the ear gets).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "content/controls.h"
#include "content/roster.h"
#include "platform/audio.h"
#include "platform/keys.h"
#include "platform/paths.h"
#include "sound/sound.h"
#include "sound/system.h"
#include "platform/clock.h"
#include "world/chars.h"
#include "world/match.h"
#include "world/rules.h"
#include "world/session.h"

namespace {

using tclock = std::chrono::steady_clock;

// Written by the audio thread, read by the measuring one.
std::atomic<bool> armed{false};
std::atomic<int64_t> heardAt{0};  // ns on tclock, 0 while nothing was heard
std::atomic<uint32_t> heardOffset{0};
std::atomic<uint32_t> blocks{0};
std::atomic<int64_t> worstGap{0}, lastBlock{0};

int64_t Now() { return std::chrono::duration_cast<std::chrono::nanoseconds>(tclock::now().time_since_epoch()).count(); }

void OnBlock(void*, const int16_t* out, uint32_t frames) {
    const int64_t now = Now();
    const int64_t last = lastBlock.exchange(now);
    if (last != 0 && blocks.load() > 4) worstGap.store(std::max(worstGap.load(), now - last));
    blocks.fetch_add(1);
    if (!armed.load() || heardAt.load() != 0) return;
    for (uint32_t i = 0; i < frames * 2; i++)
        if (out[i] != 0) {
            heardOffset.store(i / 2);
            heardAt.store(now);
            return;
        }
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[size_t(p * double(v.size() - 1) + 0.5)];
}

}  // namespace

int main(int argc, char** argv) {
    int presses = 40;
    uint32_t frames = TAudioDevice::DefaultDeviceFrames;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--presses") presses = std::max(1, std::atoi(argv[i + 1]));
        else if (a == "--frames") frames = uint32_t(std::max(1, std::atoi(argv[i + 1])));
    }
    SetDataDir(GAME_DIR);
    std::string driver = "default";
    auto open = [&] { return TAudioDevice::OpenDefaultWithBlock(frames); };
    if (!open()) {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        driver = "dummy (no sound card)";
    }
    SoundSystem = std::make_unique<TSoundSystem>(open);
    if (!SoundSystem->Open()) {
        std::fprintf(stderr, "sound_latency: no audio output could be opened\n");
        return 1;
    }
    TAudioDevice& device = *SoundSystem->Device();
    device.SetOutputTap(OnBlock, nullptr);
    SoundSystem->SetMasterVolume(1000);
    SoundSystem->SetRunning(true);

    InitRoster();
    GameMode = 1;
    RoomNo = 1;
    BeginMatch(TickCount());
    CarryOutEvents(GameEventCalls());
    const double block = double(device.DeviceFrames()) / device.OutputRate() * 1000.0;

    std::mt19937 phase(12345);
    std::vector<double> handed, heard;
    for (int n = 0; n < presses; n++) {
        // Quiet output first, then a random point of the block cycle.
        while (device.PlayingCount() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::microseconds(20000 + phase() % 30000));
        tchar& ch = chars[1];
        ch.active = true;
        ch.ammo = 6;
        ch.armTimer = 0;
        heardAt.store(0);
        armed.store(true);
        const int64_t key = Now();
        PressNow(FiringSlot(KeyInput(VK_SPACE)));
        CarryOutEvents(GameEventCalls());
        const int64_t give = key + 2'000'000'000;
        while (heardAt.load() == 0 && Now() < give) std::this_thread::sleep_for(std::chrono::microseconds(200));
        armed.store(false);
        if (heardAt.load() == 0) {
            std::fprintf(stderr, "sound_latency: press %d was never heard\n", n + 1);
            return 1;
        }
        const double ms = double(heardAt.load() - key) / 1e6;
        handed.push_back(ms);
        heard.push_back(ms + double(heardOffset.load()) / device.OutputRate() * 1000.0 + block);
    }
    std::printf("{\"benchmark\":\"key to first ShotFire sample\",\"output\":\"%s\",\"blockFrames\":%u,"
                "\"blockMs\":%.1f,\"presses\":%d,\n"
                " \"handedToOutputMs\":{\"median\":%.1f,\"p90\":%.1f,\"max\":%.1f},\n"
                " \"atOutputMs\":{\"median\":%.1f,\"p90\":%.1f,\"max\":%.1f},\n"
                " \"longestGapBetweenBlocksMs\":%.1f}\n",
                driver.c_str(), device.DeviceFrames(), block, presses, Percentile(handed, 0.5),
                Percentile(handed, 0.9), Percentile(handed, 1.0), Percentile(heard, 0.5), Percentile(heard, 0.9),
                Percentile(heard, 1.0), double(worstGap.load()) / 1e6);
    device.SetOutputTap(nullptr, nullptr);
    StopSoundSystem();
    return 0;
}
