// SPDX-License-Identifier: GPL-3.0-or-later
// The software mixer, run offline: formats, rates, volume, pan, the limiter
// and the play cursor of buffers played once or looping; and the game's own
// generated effects through it, alone and all at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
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

TEST_F(AudioTest, LoudSumsAreLimitedBelowFullScaleNotWrapped) {
    auto a = Constant16(2, 44100, 10, 30000);
    auto b = Constant16(2, 44100, 10, 30000);
    auto c = Constant16(2, 44100, 10, -30000);
    auto d = Constant16(2, 44100, 10, -30000);
    a->Play(false);
    b->Play(false);
    auto out = Mix(1);
    EXPECT_GT(out[0], 26000);
    EXPECT_LT(out[0], 32767);
    a->Stop();
    b->Stop();
    c->Play(false);
    d->Play(false);
    out = Mix(1);
    EXPECT_LT(out[0], -26000);
    EXPECT_GT(out[0], -32767);
}

TEST_F(AudioTest, TheLimiterLetsGoSmoothly) {
    // A steady quiet sound, and for a tenth of a second a blast over it.
    auto quiet = Constant16(1, 44100, 441, 8000);
    auto blast = Constant16(2, 44100, 4410, 30000);
    auto blast2 = Constant16(2, 44100, 4410, 30000);
    quiet->Play(true);
    EXPECT_EQ(Mix(1000)[0], 8000) << "alone it is untouched";
    blast->Play(false);
    blast2->Play(false);
    auto loud = Mix(4410);
    auto after = Mix(44100);
    for (int16_t v : loud) {
        ASSERT_LT(v, 32767);
        ASSERT_GT(v, 26000);
    }
    // Once the blast is over the quiet sound comes back, gradually: no
    // step a listener would hear as a click, and no dip on the way.
    EXPECT_LT(after[0], 4000);
    for (size_t i = 2; i < after.size(); i += 2) {
        ASSERT_GE(after[i], after[i - 2]) << "frame " << i / 2;
        ASSERT_LE(after[i] - after[i - 2], 4) << "frame " << i / 2;
    }
    EXPECT_EQ(after[2 * 13230], 8000) << "back in full after 0.3 s";
}

// A generated effect as the sound system hands it over: its format block and
// its data, read from the game folder.
struct tEffect {
    std::string name;
    tWaveFormat format;
    std::vector<uint8_t> data;
    double rms = 0;  // of the samples, 1.0 = full scale
};

std::vector<tEffect> GeneratedEffects() {
    std::vector<tEffect> list;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(GAME_DIR) + "/Sounds")) {
        std::ifstream f(entry.path(), std::ios::binary);
        std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        auto le = [&](size_t at, int bytes) {
            uint32_t v = 0;
            for (int k = bytes - 1; k >= 0; k--) v = (v << 8) | b[at + size_t(k)];
            return v;
        };
        if (b.size() < 44 || std::memcmp(b.data() + 36, "data", 4) != 0) continue;
        tEffect e;
        e.name = entry.path().stem().string();
        e.format = Format(uint16_t(le(22, 2)), uint16_t(le(34, 2)), le(24, 4));
        e.data.assign(b.begin() + 44, b.begin() + 44 + std::min<size_t>(le(40, 4), b.size() - 44));
        double sum = 0;
        size_t n = 0;
        for (size_t i = 0; i + 1 < e.data.size() && e.format.bitsPerSample == 16; i += 2, n++) {
            double v = int16_t(uint16_t(e.data[i] | (e.data[i + 1] << 8))) / 32768.0;
            sum += v * v;
        }
        e.rms = n ? std::sqrt(sum / double(n)) : 0;
        list.push_back(std::move(e));
    }
    return list;
}

// Level of a mix in decibels of full scale.
double Decibels(const std::vector<int16_t>& samples) {
    double sum = 0;
    for (int16_t v : samples) sum += double(v) * v;
    return 10 * std::log10(sum / double(samples.size()) / (32768.0 * 32768.0));
}

// Pulls the device's mix in its usual blocks until every buffer has ended.
std::vector<int16_t> MixToTheEnd(TAudioDevice& device) {
    std::vector<int16_t> all, block(2 * 1024);
    while (device.PlayingCount() > 0) {
        device.Mix(block.data(), 1024);
        all.insert(all.end(), block.begin(), block.end());
    }
    return all;
}

TEST_F(AudioTest, OneEffectAloneKeepsItsLevel) {
    auto effects = GeneratedEffects();
    ASSERT_GE(effects.size(), 20u) << "the generated sounds are missing from " << GAME_DIR;
    for (const auto& e : effects) {
        auto b = Make(e.format, e.data);
        b->Play(false);
        auto out = MixToTheEnd(*device);
        // The source level, counted over both output sides as the mix is.
        std::vector<int16_t> source;
        for (size_t i = 0; i + 1 < e.data.size(); i += 2) {
            int16_t v = int16_t(uint16_t(e.data[i] | (e.data[i + 1] << 8)));
            source.insert(source.end(), e.format.channels == 1 ? 2 : 1, v);
        }
        out.resize(source.size());
        EXPECT_NEAR(Decibels(out), Decibels(source), 1.0) << e.name;
        auto peak = [](const std::vector<int16_t>& v) {
            int m = 0;
            for (int16_t x : v) m = std::max(m, std::abs(int(x)));
            return m;
        };
        EXPECT_NEAR(peak(out), peak(source), 1) << e.name;
    }
}

TEST_F(AudioTest, TheLoudestEffectsAllAtOnceNeverReachFullScale) {
    auto effects = GeneratedEffects();
    ASSERT_GE(effects.size(), 20u) << "the generated sounds are missing from " << GAME_DIR;
    std::sort(effects.begin(), effects.end(), [](const tEffect& a, const tEffect& b) { return a.rms > b.rms; });
    // 32 buffers: every effect, the loudest ones twice, all started together.
    std::vector<std::unique_ptr<TAudioBuffer>> playing;
    for (size_t k = 0; k < 32; k++) {
        playing.push_back(Make(effects[k % effects.size()].format, effects[k % effects.size()].data));
        playing.back()->Play(false);
    }
    auto out = MixToTheEnd(*device);
    int loudest = 0;
    for (int16_t v : out) loudest = std::max(loudest, std::abs(int(v)));
    EXPECT_LT(loudest, 32767);
    EXPECT_GT(loudest, 26000) << "limited, not muted";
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
