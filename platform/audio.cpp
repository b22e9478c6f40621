// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio.h"

#include <SDL.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "platform/bytes.h"
#include "platform/devices.h"

namespace {

constexpr uint64_t UnitStep = uint64_t(1) << 32;

float DecibelGain(int32_t hundredths) {
    if (hundredths <= AudioVolumeMin) return 0.0f;
    if (hundredths >= 0) return 1.0f;
    return float(std::pow(10.0, double(hundredths) / 2000.0));
}

template <int Bits>
inline float Sample(const uint8_t* p) {
    if constexpr (Bits == 16)
        return float(int16_t(GetLE16(p))) * (1.0f / 32768.0f);
    else
        return float(int(p[0]) - 128) * (1.0f / 128.0f);
}

template <int Bits, int Channels>
inline void Frame(const uint8_t* data, uint32_t f, float& left, float& right) {
    const uint8_t* p = data + size_t(f) * (Bits / 8) * Channels;
    left = Sample<Bits>(p);
    right = Channels == 2 ? Sample<Bits>(p + Bits / 8) : left;
}

struct tMixState {
    uint32_t frame;
    uint32_t fraction;
    bool playing;
};

// Adds one buffer into the float accumulator. Returns the new cursor; a
// buffer played once stops at its last frame.
template <int Bits, int Channels>
tMixState MixOne(const uint8_t* data, uint32_t frames, bool looping, uint64_t step, tMixState s,
                 float gainLeft, float gainRight, float* acc, uint32_t outFrames) {
    uint32_t f = s.frame;
    uint32_t frac = s.fraction;
    for (uint32_t i = 0; i < outFrames; i++) {
        if (f >= frames) {
            if (!looping) return {0, 0, false};
            f %= frames;
        }
        float l, r;
        Frame<Bits, Channels>(data, f, l, r);
        if (frac != 0) {
            // Linear interpolation towards the next frame; past the end of a
            // sound played once that is silence.
            float l2 = 0.0f, r2 = 0.0f;
            uint32_t g = f + 1;
            if (g < frames)
                Frame<Bits, Channels>(data, g, l2, r2);
            else if (looping)
                Frame<Bits, Channels>(data, 0, l2, r2);
            float t = float(frac) * (1.0f / 4294967296.0f);
            l += (l2 - l) * t;
            r += (r2 - r) * t;
        }
        acc[2 * i] += l * gainLeft;
        acc[2 * i + 1] += r * gainRight;
        uint64_t pos = uint64_t(frac) + step;
        f += uint32_t(pos >> 32);
        frac = uint32_t(pos);
    }
    if (f >= frames) {
        if (!looping) return {0, 0, false};
        f %= frames;
    }
    return {f, frac, true};
}

// Same rate as the output: no interpolation, a straight walk.
template <int Bits, int Channels>
tMixState MixOneUnit(const uint8_t* data, uint32_t frames, bool looping, tMixState s, float gainLeft,
                     float gainRight, float* acc, uint32_t outFrames) {
    uint32_t f = s.frame % frames;
    uint32_t i = 0;
    while (i < outFrames) {
        uint32_t run = std::min(outFrames - i, frames - f);
        const uint8_t* p = data + size_t(f) * (Bits / 8) * Channels;
        float* a = acc + 2 * i;
        for (uint32_t k = 0; k < run; k++) {
            float l = Sample<Bits>(p);
            float r = Channels == 2 ? Sample<Bits>(p + Bits / 8) : l;
            a[2 * k] += l * gainLeft;
            a[2 * k + 1] += r * gainRight;
            p += (Bits / 8) * Channels;
        }
        i += run;
        f += run;
        if (f >= frames) {
            if (!looping) return {0, 0, false};
            f = 0;
        }
    }
    return {f, 0, true};
}

// The output stage. Every effect is made to peak about 6 dB below full
// scale, so one effect alone passes untouched, sample for sample; only a
// pile-up of them (a brawl of ten) goes past the knee. There the limiter
// bends the level smoothly towards a ceiling 1 dB below full scale, which it
// never reaches: the attack is instant, so no sample gets through too loud,
// and the gain comes back over about a tenth of a second, too slowly to
// distort a wave and too quickly to be heard pumping.
constexpr float LimiterKnee = 0.6f;         // about -4.4 dB of full scale
constexpr float LimiterCeiling = 0.8913f;   // -1 dB
constexpr double LimiterReleaseSeconds = 0.08;

// The level let through for a peak level above the knee: it leaves the knee
// with slope 1 and bends towards the ceiling.
inline float Limited(float peak) {
    const float over = peak - LimiterKnee;
    const float room = LimiterCeiling - LimiterKnee;
    return LimiterKnee + room * over / (room + over);
}

// Nearest whole number, halves to even, as lrintf gives it, for |x| below
// 2^22: adding 1.5 * 2^23 leaves no bits below the units. Unlike lrintf it
// needs no library call, so a block converts in a few vector instructions.
inline int16_t ToSample(float x) {
    constexpr float Shift = 12582912.0f;
    return int16_t(int32_t((x + Shift) - Shift));
}

void AudioCallback(void* user, Uint8* stream, int len) {
    auto* device = static_cast<TAudioDevice*>(user);
    device->Mix(reinterpret_cast<int16_t*>(stream), uint32_t(len) / 4);
    device->Tap(reinterpret_cast<const int16_t*>(stream), uint32_t(len) / 4);
}

}  // namespace

// ---- buffers ----

TAudioBuffer::TAudioBuffer(TAudioDevice& device, const tWaveFormat& format, uint32_t bytes)
    : device(device), format(format), data(bytes, format.bitsPerSample == 8 ? 0x80 : 0) {
    frames = bytes / format.blockAlign;
    step = (uint64_t(format.samplesPerSec) << 32) / device.outputRate;
}

TAudioBuffer::~TAudioBuffer() {
    std::lock_guard<std::mutex> guard(device.lock);
    auto& list = device.buffers;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

uint8_t* TAudioBuffer::Lock(uint32_t offset, uint32_t bytes) {
    std::lock_guard<std::mutex> guard(device.lock);
    if (locked || bytes == 0 || offset > data.size() || bytes > data.size() - offset) return nullptr;
    lockBlock.assign(data.begin() + offset, data.begin() + offset + bytes);
    lockOffset = offset;
    locked = true;
    return lockBlock.data();
}

void TAudioBuffer::Unlock() {
    std::lock_guard<std::mutex> guard(device.lock);
    if (!locked) return;
    std::memcpy(data.data() + lockOffset, lockBlock.data(), lockBlock.size());
    locked = false;
    std::vector<uint8_t>().swap(lockBlock);
}

void TAudioBuffer::Play(bool loop) {
    std::lock_guard<std::mutex> guard(device.lock);
    looping = loop;
    playing = frames > 0;
}

void TAudioBuffer::Stop() {
    std::lock_guard<std::mutex> guard(device.lock);
    playing = false;
}

bool TAudioBuffer::IsPlaying() const {
    std::lock_guard<std::mutex> guard(device.lock);
    return playing;
}

uint32_t TAudioBuffer::GetCurrentPosition() const {
    std::lock_guard<std::mutex> guard(device.lock);
    return frame * format.blockAlign;
}

void TAudioBuffer::SetCurrentPosition(uint32_t bytes) {
    std::lock_guard<std::mutex> guard(device.lock);
    frame = bytes / format.blockAlign;
    if (frame >= frames) frame = 0;
    fraction = 0;
}

void TAudioBuffer::SetVolume(int32_t value) {
    std::lock_guard<std::mutex> guard(device.lock);
    volume = std::clamp(value, AudioVolumeMin, AudioVolumeMax);
    UpdateGains();
}

int32_t TAudioBuffer::GetVolume() const {
    std::lock_guard<std::mutex> guard(device.lock);
    return volume;
}

void TAudioBuffer::SetPan(int32_t value) {
    std::lock_guard<std::mutex> guard(device.lock);
    pan = std::clamp(value, -10000, 10000);
    UpdateGains();
}

void TAudioBuffer::UpdateGains() {
    float g = DecibelGain(volume);
    // Panning attenuates the far side only, so the centre is full volume.
    gainLeft = g * (pan > 0 ? DecibelGain(-pan) : 1.0f);
    gainRight = g * (pan < 0 ? DecibelGain(pan) : 1.0f);
}

// ---- device ----

TAudioDevice::TAudioDevice(uint32_t rate)
    : outputRate(rate), limiterRelease(float(std::exp(-1.0 / (LimiterReleaseSeconds * rate)))) {}

TAudioDevice::~TAudioDevice() {
    if (sdlDevice != 0) {
        SDL_CloseAudioDevice(sdlDevice);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    assert(buffers.empty());
}

std::unique_ptr<TAudioDevice> TAudioDevice::OpenDefault() { return OpenDefaultWithBlock(DefaultDeviceFrames); }

std::unique_ptr<TAudioDevice> TAudioDevice::OpenDefaultWithBlock(uint32_t frames) {
    if (frames == 0 || frames > 16384) return nullptr;
    QuietenAudioLibrary();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        ReportNoSoundDevice();
        return nullptr;
    }
    std::unique_ptr<TAudioDevice> device(new TAudioDevice(44100));
    SDL_AudioSpec want{};
    SDL_AudioSpec have{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    // A block is mixed when the output asks for it and waits behind the one
    // playing, so a shot is heard up to two blocks after its key: 512 frames
    // (11.6 ms) keep that within 25 ms and leave the mixer, which takes well
    // under a millisecond, plenty of time on a busy machine.
    want.samples = uint16_t(frames);
    want.callback = AudioCallback;
    want.userdata = device.get();
    // Allowing no changes makes SDL convert to whatever the hardware wants.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        ReportNoSoundDevice();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    device->sdlDevice = id;
    device->deviceFrames = have.samples;
    SDL_PauseAudioDevice(id, 0);
    return device;
}

void TAudioDevice::SetOutputTap(tOutputTap function, void* user) {
    tapUser.store(user);
    tap.store(function);
}

void TAudioDevice::Tap(const int16_t* out, uint32_t frames) const {
    if (tOutputTap f = tap.load()) f(tapUser.load(), out, frames);
}

std::unique_ptr<TAudioDevice> TAudioDevice::OpenOffline(uint32_t rate) {
    if (rate == 0) return nullptr;
    return std::unique_ptr<TAudioDevice>(new TAudioDevice(rate));
}

bool TAudioDevice::SetPrimaryFormat(const tWaveFormat& f) const {
    return f.formatTag == 1 && f.channels == 2 && f.bitsPerSample == 16 && f.samplesPerSec == outputRate &&
           f.blockAlign == 4;
}

tAudioResult TAudioDevice::CreateBuffer(const tWaveFormat& f, uint32_t bytes, uint32_t /*flags*/,
                                        std::unique_ptr<TAudioBuffer>& buffer) {
    buffer.reset();
    bool valid = f.formatTag == 1 && (f.channels == 1 || f.channels == 2) &&
                 (f.bitsPerSample == 8 || f.bitsPerSample == 16) &&
                 f.blockAlign == f.channels * f.bitsPerSample / 8 && f.samplesPerSec >= 1000 &&
                 f.samplesPerSec <= 192000 && bytes >= f.blockAlign;
    if (!valid) return tAudioResult::invalidParam;
    try {
        buffer.reset(new TAudioBuffer(*this, f, bytes));
    } catch (const std::bad_alloc&) {
        return tAudioResult::failed;
    }
    std::lock_guard<std::mutex> guard(lock);
    buffers.push_back(buffer.get());
    return tAudioResult::ok;
}

int TAudioDevice::BufferCount() const {
    std::lock_guard<std::mutex> guard(lock);
    return int(buffers.size());
}

int TAudioDevice::PlayingCount() const {
    std::lock_guard<std::mutex> guard(lock);
    return int(std::count_if(buffers.begin(), buffers.end(), [](const TAudioBuffer* b) { return b->playing; }));
}

void TAudioDevice::Mix(int16_t* out, uint32_t frames) {
    std::lock_guard<std::mutex> guard(lock);
    MixLocked(out, frames);
}

void TAudioDevice::MixLocked(int16_t* out, uint32_t outFrames) {
    accumulator.assign(size_t(outFrames) * 2, 0.0f);
    float* acc = accumulator.data();
    for (TAudioBuffer* b : buffers) {
        if (!b->playing) continue;
        tMixState s{b->frame, b->fraction, true};
        const uint8_t* d = b->data.data();
        bool wide = b->format.bitsPerSample == 16;
        bool stereo = b->format.channels == 2;
        float gl = b->gainLeft, gr = b->gainRight;
        if (b->step == UnitStep) {
            if (wide)
                s = stereo ? MixOneUnit<16, 2>(d, b->frames, b->looping, s, gl, gr, acc, outFrames)
                           : MixOneUnit<16, 1>(d, b->frames, b->looping, s, gl, gr, acc, outFrames);
            else
                s = stereo ? MixOneUnit<8, 2>(d, b->frames, b->looping, s, gl, gr, acc, outFrames)
                           : MixOneUnit<8, 1>(d, b->frames, b->looping, s, gl, gr, acc, outFrames);
        } else {
            uint64_t st = b->step;
            if (wide)
                s = stereo ? MixOne<16, 2>(d, b->frames, b->looping, st, s, gl, gr, acc, outFrames)
                           : MixOne<16, 1>(d, b->frames, b->looping, st, s, gl, gr, acc, outFrames);
            else
                s = stereo ? MixOne<8, 2>(d, b->frames, b->looping, st, s, gl, gr, acc, outFrames)
                           : MixOne<8, 1>(d, b->frames, b->looping, st, s, gl, gr, acc, outFrames);
        }
        b->frame = s.frame;
        b->fraction = s.fraction;
        b->playing = s.playing;
    }
    LimitInto(out, outFrames);
}

void TAudioDevice::LimitInto(int16_t* out, uint32_t outFrames) {
    const float* acc = accumulator.data();
    // Most blocks stay below the knee with the limiter at rest: then the mix
    // is only converted. A block found louder is done again frame by frame.
    bool loud = limiterPeak > LimiterKnee;
    if (!loud) {
        for (size_t i = 0; i < size_t(outFrames) * 2; i++) {
            // Clamped only so that the samples of a block done again convert in range.
            const float v = std::clamp(acc[i], -1.0f, 1.0f);
            loud |= (v > LimiterKnee) | (v < -LimiterKnee);
            out[i] = ToSample(v * 32768.0f);
        }
        // Below the knee the held peak plays no part: the next loud frame
        // sets it afresh.
        if (!loud) return;
    }
    // Both sides share one gain, so the picture stays where it was.
    float peak = limiterPeak;
    for (uint32_t f = 0; f < outFrames; f++) {
        const float l = acc[2 * f], r = acc[2 * f + 1];
        peak = std::max(std::max(std::fabs(l), std::fabs(r)), peak * limiterRelease);
        const float gain = peak > LimiterKnee ? Limited(peak) / peak : 1.0f;
        out[2 * f] = ToSample(l * gain * 32768.0f);
        out[2 * f + 1] = ToSample(r * gain * 32768.0f);
    }
    limiterPeak = peak;
}
