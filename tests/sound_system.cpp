// SPDX-License-Identifier: GPL-3.0-or-later
// The sound system on an offline device: which files it plays, how long
// sounds are streamed half a buffer at a time, the volume arithmetic, and
// the worker thread's start and stop.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "sound/system.h"
#include "tests/sound_wavefile.h"

namespace {

// Drives a TSoundSystem by hand on an offline device. Tests write wave files with File, queue
// them, let worker->Pass pick them up, and then look at the channels or pull samples with Mix. No
// thread runs in the fixture's tests, so the order of queueing, passes and mixing is exact. The
// two tests outside the fixture cover a system without a device and the real worker thread.
struct SoundSystemTest : ::testing::Test {
    tTempDir dir;
    TAudioDevice* device = nullptr;
    // The lambda notes the raw device pointer before ownership moves to the system, so device must
    // not be used once the system is gone. Being declared after dir, the system is destroyed
    // before the folder is removed.
    std::unique_ptr<TSoundSystem> system = std::make_unique<TSoundSystem>([this] {
        auto d = TAudioDevice::OpenOffline();
        device = d.get();
        return d;
    });
    TSfxThread* worker = nullptr;

    void SetUp() override {
        ASSERT_TRUE(system->Open());
        system->SetMasterVolume(1000);
        worker = system->StartManualWorker();
        ASSERT_NE(worker, nullptr);
    }

    std::string File(const std::string& name, const std::string& bytes) {
        WriteFile(dir.path + name, bytes);
        return dir.path + name;
    }

    std::vector<int16_t> Mix(uint32_t frames) {
        // Two samples per frame, left then right.
        std::vector<int16_t> out(frames * 2);
        device->Mix(out.data(), frames);
        return out;
    }
};

TEST_F(SoundSystemTest, OnlyTheAcceptedLayoutIsPlayed) {
    std::string data = Frames16(100, 1000);
    // The explicit length 4 keeps the zero bytes of the little-endian chunk size, which a plain
    // literal would lose at the first zero.
    std::string listChunk = std::string("LIST") + std::string("\x04\0\0\0", 4) + "INFO";
    struct {
        const char* what;
        std::string bytes;
        bool plays;
    } cases[] = {
        {"plain wave", WaveBytes(data), true},
        {"8-bit mono", WaveBytes(std::string(200, '\x90'), Spec([&](tWaveSpec& s) { s.channels = 1; s.bits = 8; })), true},
        {"fmt chunk of 18 bytes", WaveBytes(data, Spec([&](tWaveSpec& s) { s.fmtSize = 18; })), false},
        {"LIST chunk before data", WaveBytes(data, Spec([&](tWaveSpec& s) { s.extraChunk = listChunk; })), false},
        {"zero data size", WaveBytes("", {}), false},
        {"negative data size", WaveBytes(data, Spec([&](tWaveSpec& s) { s.claimedSize = 0x80000000LL; })), false},
        {"not RIFF", "RIFX" + WaveBytes(data).substr(4), false},
        {"not WAVE", WaveBytes(data).replace(8, 4, "AVI "), false},
        {"cut inside the header", WaveBytes(data).substr(0, 30), false},
        {"format the device refuses", WaveBytes(data, Spec([&](tWaveSpec& s) { s.bits = 24; })), false},
        {"empty file", "", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        std::string path = File("case" + std::to_string(n++) + ".wav", c.bytes);
        system->QueueSound(path, 0);
        worker->Pass(true);
        EXPECT_EQ(worker->Channels().size(), c.plays ? 1u : 0u) << c.what;
        worker->Finish();
        // The old pointer is dropped before the system stops, and the new worker starts with no
        // channels, so each case is counted alone.
        worker = nullptr;
        system->SetRunning(false);
        worker = system->StartManualWorker();
    }
    system->QueueSound(dir.path + "missing.wav", 0);
    worker->Pass(true);
    EXPECT_TRUE(worker->Channels().empty());
    // Neither the refused files nor the finished sounds may leave a buffer on the device.
    EXPECT_EQ(device->BufferCount(), 0);
}

TEST_F(SoundSystemTest, SoundsUpToOneBufferAreStaticLongerOnesStreamed) {
    // The limit is inclusive: exactly StreamBufferBytes is still static, and one byte more is
    // streamed through a buffer of that same size.
    system->QueueSound(File("fits.wav", WaveBytes(std::string(StreamBufferBytes, '\0'))), 0);
    system->QueueSound(File("over.wav", WaveBytes(std::string(StreamBufferBytes + 1, '\0'), Spec([&](tWaveSpec& s) { s.bits = 8; }))), 0);
    worker->Pass(true);
    ASSERT_EQ(worker->Channels().size(), 2u);
    const TKanal& fits = *worker->Channels()[0];
    const TKanal& over = *worker->Channels()[1];
    EXPECT_TRUE(fits.isStatic);
    EXPECT_EQ(fits.buffer->Size(), uint32_t(StreamBufferBytes));
    EXPECT_EQ(fits.file, nullptr);
    EXPECT_FALSE(over.isStatic);
    EXPECT_EQ(over.buffer->Size(), uint32_t(StreamBufferBytes));
    // Eight-bit samples are unsigned, so silence lies near the middle of the range and not at 0.
    EXPECT_EQ(over.silence, 0x7F);
    EXPECT_TRUE(over.buffer->IsPlaying());
}

// Plays the sound by pulling the mix in blocks with a worker pass after each,
// as the real worker does several times per half; returns the left channel.
std::vector<int16_t> PlayOut(SoundSystemTest& t, int maxBlocks, int& blocksUntilReleased) {
    std::vector<int16_t> left;
    // Stays -1 if the sound is still held after maxBlocks, which callers catch by asking for a
    // value above 0.
    blocksUntilReleased = -1;
    for (int b = 0; b < maxBlocks; b++) {
        // Mixing comes before the pass, so the worker sees the position this block has reached.
        // The block is kept even when the pass then releases the channel.
        auto out = t.Mix(2048);
        for (size_t i = 0; i < out.size(); i += 2) left.push_back(out[i]);
        t.worker->Pass(false);
        if (t.worker->Channels().empty()) {
            blocksUntilReleased = b + 1;
            break;
        }
    }
    return left;
}

// Run lengths of the non-silent part, in order.
std::vector<std::pair<int16_t, int>> Runs(const std::vector<int16_t>& s) {
    // Only silence at the end is dropped; a gap inside stays as a run of its own. For example 5 5
    // 0 7 0 0 gives {5,2}, {0,1}, {7,1}.
    std::vector<std::pair<int16_t, int>> runs;
    for (int16_t v : s) {
        if (!runs.empty() && runs.back().first == v)
            runs.back().second++;
        else
            runs.push_back({v, 1});
    }
    while (!runs.empty() && runs.back().first == 0) runs.pop_back();
    return runs;
}

TEST_F(SoundSystemTest, StreamedHalvesPlayInOrderAndTheSoundEndsAfterThePadding) {
    const int half = StreamHalfBytes / 4;  // frames of 16-bit stereo
    // Two and a half halves of data, each with its own value, so a half that is skipped, repeated
    // or out of order shows up in the runs.
    std::string data = Frames16(half, 1000) + Frames16(half, 2000) + Frames16(half / 2, 3000);
    system->QueueSound(File("long.wav", WaveBytes(data)), 0);
    worker->Pass(true);
    ASSERT_EQ(worker->Channels().size(), 1u);
    EXPECT_EQ(worker->Channels()[0]->buffer->GetCurrentPosition(), 0u);

    int blocks = 0;
    auto left = PlayOut(*this, 200, blocks);
    auto runs = Runs(left);
    EXPECT_EQ(runs, (std::vector<std::pair<int16_t, int>>{{1000, half}, {2000, half}, {3000, half / 2}}));
    // Stopped once the cursor entered the silent half after the data.
    ASSERT_GT(blocks, 0);
    // The data fills 2.5 halves and is padded to 3. The extra 2048 frames allow for the pass that
    // notices the end coming up to one block late.
    EXPECT_LE(blocks * 2048, 3 * half + 2048);
    EXPECT_EQ(device->BufferCount(), 0);
}

TEST_F(SoundSystemTest, FilesShorterThanTheirHeaderPlayWhatIsThere) {
    // Streamed: the header promises far more than the file holds.
    std::string data = Frames16(50000, 1200);
    // The header claims 4000000 bytes, or 1000000 frames, while the file holds 50000. The 400
    // blocks below mix at most 819200 frames, so a release within them must come from the file
    // running out, not from the claimed size.
    system->QueueSound(File("liar.wav", WaveBytes(data, Spec([&](tWaveSpec& s) { s.claimedSize = 4000000; }))), 0);
    worker->Pass(true);
    int blocks = 0;
    auto runs = Runs(PlayOut(*this, 400, blocks));
    EXPECT_EQ(runs, (std::vector<std::pair<int16_t, int>>{{1200, 50000}}));
    EXPECT_GT(blocks, 0) << "a sound whose file ran out must still end";

    // Static: what is missing plays as silence.
    system->QueueSound(File("short.wav", WaveBytes(Frames16(100, 900), Spec([&](tWaveSpec& s) { s.claimedSize = 80000; }))), 0);
    worker->Pass(true);
    // The claimed 80000 bytes are 20000 frames, well within 40 blocks of 2048.
    runs = Runs(PlayOut(*this, 40, blocks));
    EXPECT_EQ(runs, (std::vector<std::pair<int16_t, int>>{{900, 100}}));
    EXPECT_GT(blocks, 0);
}

TEST_F(SoundSystemTest, RequestsQueuedTogetherStartInOrderAndSoundTogether) {
    std::vector<int32_t> numbers;
    for (int k = 1; k <= 10; k++)
        numbers.push_back(system->QueueSound(File("s" + std::to_string(k) + ".wav", WaveBytes(Frames16(1000 + k, int16_t(k)))), 0));
    EXPECT_EQ(numbers, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    worker->Pass(true);
    ASSERT_EQ(worker->Channels().size(), 10u);
    // Each file has its own length, so dataSize tells which request a channel belongs to.
    for (int k = 1; k <= 10; k++) EXPECT_EQ(worker->Channels()[k - 1]->dataSize, (1000 + k) * 4);
    auto out = Mix(1);
    // The first frame holds one sample of every sound: 1 + 2 + ... + 10 = 55. A sound starting
    // late would make it smaller.
    EXPECT_EQ(out[0], 55);
    EXPECT_EQ(out[1], 55);
}

TEST_F(SoundSystemTest, VolumeIsMasterPlusRequestClampedToTheDevice) {
    struct {
        // In hundredths of a decibel. The applied value is the sum kept within -10000 and 0: 1000
        // - 2200 gives -1200, while 1000 - 20000 = -19000 becomes -10000.
        int32_t master, volume, applied;
    } cases[] = {
        {1000, 0, 0},        {1000, -1000, 0},     {1000, -2200, -1200}, {0, -2200, -2200},
        {1000, -20000, -10000}, {1000, 2000000000, 0}, {-10000, -2000000000, -10000},
    };
    std::string path = File("v.wav", WaveBytes(Frames16(100, 10000)));
    for (const auto& c : cases) {
        system->SetMasterVolume(c.master);
        system->QueueSound(path, c.volume);
        worker->Pass(true);
        // Has to stop the test here, since back() on an empty list is undefined.
        ASSERT_FALSE(worker->Channels().empty());
        EXPECT_EQ(worker->Channels().back()->buffer->GetVolume(), c.applied) << c.master << " " << c.volume;
        worker->Finish();
        system->SetRunning(false);
        worker = system->StartManualWorker();
    }
    // -12 dB is a quarter of the amplitude.
    system->SetMasterVolume(1000);
    system->QueueSound(path, -2200);
    worker->Pass(true);
    // 1000 - 2200 = -1200, and 10000 * 10^(-12/20) is about 2512.
    EXPECT_NEAR(Mix(1)[0], 2512, 1);
}

TEST(SoundSystemNoDevice, RunsSilentAndQueuesNothing) {
    TSoundSystem system([] { return std::unique_ptr<TAudioDevice>(); });
    EXPECT_FALSE(system.Open());
    system.SetMasterVolume(1000);
    system.SetRunning(true);
    EXPECT_FALSE(system.Running());
    // 0 marks a request that was not taken; accepted ones are numbered from 1.
    EXPECT_EQ(system.QueueSound("Sounds/ShotFire.wav", 0), 0);
    system.SetRunning(false);
}

TEST(SoundSystemThread, PlaysWhatIsQueuedAndCutsItOffAtShutdown) {
    tTempDir dir;
    std::string path = dir.path + "long.wav";
    WriteFile(path, WaveBytes(Frames16(40000, 700)));
    // Declared before the system, like dir, so that both outlive it and the lambda's reference
    // stays valid.
    TAudioDevice* device = nullptr;
    TSoundSystem system([&] {
        auto d = TAudioDevice::OpenOffline();
        device = d.get();
        return d;
    });
    EXPECT_TRUE(system.Open());
    // A second Open also returns false, although the device from the first is there and works.
    EXPECT_FALSE(system.Open());
    system.SetMasterVolume(1000);
    system.SetRunning(true);
    for (int k = 0; k < 10; k++) EXPECT_EQ(system.QueueSound(path, 0), k + 1);

    // The worker picks the requests up on its own thread.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The worker starts sounds at its own pace, so this polls, giving up after five seconds; the
    // ASSERT then reports the shortfall.
    while (device->PlayingCount() < 10 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(device->PlayingCount(), 10);
    EXPECT_EQ(device->BufferCount(), 10);
    std::vector<int16_t> out(2);
    device->Mix(out.data(), 1);
    // Ten sounds of 700 at full volume add up to 7000, far below the 16-bit limit, so no clipping
    // hides a missing one.
    EXPECT_EQ(out[0], 7000);

    system.SetRunning(false);
    // Checked without waiting: SetRunning(false) may return only when the long sounds have been
    // cut off and their buffers released.
    EXPECT_EQ(device->BufferCount(), 0);
    // The device is still open, but with no worker running a request is refused.
    EXPECT_EQ(system.QueueSound(path, 0), 0);
}

}  // namespace
