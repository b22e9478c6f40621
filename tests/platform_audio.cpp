// The software mixer, run offline: formats, rates, volume, pan, clamping and
// the play cursor of buffers played once or looping.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/audio.h"

namespace {

tWaveFormat Format(uint16_t channels, uint16_t bits, uint32_t rate) {
    tWaveFormat f;
    f.channels = channels;
    f.bitsPerSample = bits;
    f.samplesPerSec = rate;
    f.blockAlign = uint16_t(channels * bits / 8);
    f.avgBytesPerSec = rate * f.blockAlign;
    return f;
}

struct AudioTest : ::testing::Test {
    std::unique_ptr<TAudioDevice> device = TAudioDevice::OpenOffline();

    std::unique_ptr<TAudioBuffer> Make(const tWaveFormat& f, const std::vector<uint8_t>& bytes) {
        std::unique_ptr<TAudioBuffer> b;
        EXPECT_EQ(device->CreateBuffer(f, uint32_t(bytes.size()), AudioCreateCtrlVolume, b), tAudioResult::ok);
        if (!b) return b;
        uint8_t* p = b->Lock(0, uint32_t(bytes.size()));
        std::memcpy(p, bytes.data(), bytes.size());
        b->Unlock();
        return b;
    }

    // 16-bit samples, any channel count: a constant `value` for `frames` frames.
    std::unique_ptr<TAudioBuffer> Constant16(uint16_t channels, uint32_t rate, uint32_t frames, int16_t value) {
        std::vector<uint8_t> bytes;
        for (uint32_t i = 0; i < frames * channels; i++) {
            bytes.push_back(uint8_t(uint16_t(value) & 0xFF));
            bytes.push_back(uint8_t(uint16_t(value) >> 8));
        }
        return Make(Format(channels, 16, rate), bytes);
    }

    std::vector<int16_t> Mix(uint32_t frames) {
        std::vector<int16_t> out(frames * 2);
        device->Mix(out.data(), frames);
        return out;
    }
};

TEST_F(AudioTest, FormatsReachTheOutputUnchanged) {
    // Left 1000, right -2000, 16-bit stereo at the output rate: bit exact.
    std::vector<uint8_t> stereo = {0xE8, 0x03, 0x30, 0xF8};
    auto a = Make(Format(2, 16, 44100), stereo);
    a->Play(true);
    auto out = Mix(3);
    EXPECT_EQ(out, (std::vector<int16_t>{1000, -2000, 1000, -2000, 1000, -2000}));
    a->Stop();

    // 8-bit unsigned mono: 0xC0 is +64/128 of full scale, on both sides.
    auto b = Make(Format(1, 8, 44100), {0xC0, 0x40});
    b->Play(false);
    out = Mix(3);
    EXPECT_EQ(out, (std::vector<int16_t>{16384, 16384, -16384, -16384, 0, 0}));
    EXPECT_FALSE(b->IsPlaying());
}

TEST_F(AudioTest, OtherRatesAreConvertedInTime) {
    // One second at 22050 Hz lasts one second of output, then stops.
    auto b = Constant16(1, 22050, 22050, 8000);
    b->Play(false);
    auto out = Mix(44099);
    EXPECT_TRUE(b->IsPlaying());
    EXPECT_EQ(out[0], 8000);
    EXPECT_EQ(out[2 * 30000], 8000);
    Mix(2);
    EXPECT_FALSE(b->IsPlaying());

    // A 1 kHz sine at 11025 Hz stays at 1 kHz: count its rising zero crossings.
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 11025; i++) {
        int16_t v = int16_t(std::lrint(10000 * std::sin(2 * M_PI * 1000 * i / 11025.0 + 0.1)));
        bytes.push_back(uint8_t(uint16_t(v) & 0xFF));
        bytes.push_back(uint8_t(uint16_t(v) >> 8));
    }
    auto sine = Make(Format(1, 16, 11025), bytes);
    sine->Play(false);
    out = Mix(44100);
    int crossings = 0;
    for (size_t i = 2; i < out.size(); i += 2)
        if (out[i - 2] < 0 && out[i] >= 0) crossings++;
    EXPECT_NEAR(crossings, 1000, 2);
}

TEST_F(AudioTest, VolumeInHundredthsOfADecibel) {
    struct {
        int32_t volume;
        int16_t expected;
    } cases[] = {
        {0, 16000}, {500, 16000}, {-600, 8018}, {-1200, 4018}, {-2000, 1600}, {-10000, 0}, {-20000, 0},
    };
    auto b = Constant16(1, 44100, 100, 16000);
    b->Play(true);
    for (auto c : cases) {
        b->SetVolume(c.volume);
        auto out = Mix(1);
        EXPECT_NEAR(out[0], c.expected, 1) << c.volume;
        EXPECT_EQ(out[0], out[1]) << c.volume;
    }
}

TEST_F(AudioTest, PanAttenuatesTheFarSide) {
    auto b = Constant16(1, 44100, 100, 16000);
    b->Play(true);
    b->SetPan(10000);
    auto out = Mix(1);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 16000);
    b->SetPan(-600);
    out = Mix(1);
    EXPECT_EQ(out[0], 16000);
    EXPECT_NEAR(out[1], 8018, 1);
}

TEST_F(AudioTest, LoudSumsAreClampedNotWrapped) {
    auto a = Constant16(2, 44100, 10, 30000);
    auto b = Constant16(2, 44100, 10, 30000);
    auto c = Constant16(2, 44100, 10, -30000);
    auto d = Constant16(2, 44100, 10, -30000);
    a->Play(false);
    b->Play(false);
    auto out = Mix(1);
    EXPECT_EQ(out[0], 32767);
    a->Stop();
    b->Stop();
    c->Play(false);
    d->Play(false);
    out = Mix(1);
    EXPECT_EQ(out[0], -32768);
}

TEST_F(AudioTest, CursorOfBuffersPlayedOnceAndLooping) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 8; i++) bytes.insert(bytes.end(), {uint8_t(i), 0, uint8_t(i), 0});
    auto b = Make(Format(2, 16, 44100), bytes);
    b->SetCurrentPosition(12);
    EXPECT_EQ(b->GetCurrentPosition(), 12u);
    b->Play(true);
    auto out = Mix(7);
    // Frames 3..7, then round to 0 and 1.
    std::vector<int16_t> left;
    for (size_t i = 0; i < out.size(); i += 2) left.push_back(out[i]);
    EXPECT_EQ(left, (std::vector<int16_t>{3, 4, 5, 6, 7, 0, 1}));
    EXPECT_EQ(b->GetCurrentPosition(), 8u);
    EXPECT_TRUE(b->IsPlaying());

    b->Play(false);
    out = Mix(10);
    EXPECT_EQ(out[2 * 5], 7);
    EXPECT_EQ(out[2 * 6], 0);
    EXPECT_FALSE(b->IsPlaying());
}

TEST_F(AudioTest, BuffersTheDeviceCannotPlayAreRefused) {
    struct {
        const char* what;
        tWaveFormat format;
        uint32_t bytes;
    } cases[] = {
        {"not PCM", [] { auto f = Format(2, 16, 44100); f.formatTag = 3; return f; }(), 400},
        {"three channels", Format(3, 16, 44100), 600},
        {"24-bit", Format(2, 24, 44100), 600},
        {"wrong block alignment", [] { auto f = Format(2, 16, 44100); f.blockAlign = 2; return f; }(), 400},
        {"no rate", Format(1, 16, 0), 400},
        {"empty", Format(1, 16, 44100), 0},
        {"less than a frame", Format(2, 16, 44100), 3},
    };
    for (const auto& c : cases) {
        std::unique_ptr<TAudioBuffer> b;
        EXPECT_EQ(device->CreateBuffer(c.format, c.bytes, 0, b), tAudioResult::invalidParam) << c.what;
        EXPECT_EQ(b, nullptr) << c.what;
    }
    EXPECT_EQ(device->BufferCount(), 0);
}

TEST_F(AudioTest, LockHandsOutOnlyWholeRangesOnce) {
    auto b = Constant16(1, 44100, 4, 0);  // 8 bytes
    EXPECT_EQ(b->Lock(6, 4), nullptr);
    EXPECT_EQ(b->Lock(9, 1), nullptr);
    uint8_t* p = b->Lock(4, 4);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(b->Lock(0, 2), nullptr);
    // Nothing written reaches the mixer before Unlock.
    std::memset(p, 0x11, 4);
    b->Play(true);
    EXPECT_EQ(Mix(4)[4], 0);
    b->Unlock();
    EXPECT_EQ(Mix(4)[4], 0x1111);
}

TEST_F(AudioTest, ReleasedBuffersLeaveTheMix) {
    auto a = Constant16(1, 44100, 10, 100);
    auto b = Constant16(1, 44100, 10, 200);
    a->Play(true);
    b->Play(true);
    EXPECT_EQ(Mix(1)[0], 300);
    a.reset();
    EXPECT_EQ(device->BufferCount(), 1);
    EXPECT_EQ(Mix(1)[0], 200);
}

}  // namespace
