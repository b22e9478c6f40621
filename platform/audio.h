// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The audio device the sound system plays through: any number of buffers,
// each in its own PCM format, mixed in software into one 44.1 kHz 16-bit
// stereo stream. The mixer is plain code; the SDL callback only calls it, and
// an offline device lets tests and tools pull the mix themselves.
//
// Everything a buffer holds is touched only under the device's lock: a
// writer fills a private block between Lock and Unlock, and Unlock copies it
// in, so the mixer never reads memory that is being written.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// The 16-byte "fmt " block of a wave file, field by field.
struct tWaveFormat {
    uint16_t formatTag = 1;  // 1 = PCM
    uint16_t channels = 2;
    uint32_t samplesPerSec = 44100;
    uint32_t avgBytesPerSec = 176400;
    uint16_t blockAlign = 4;
    uint16_t bitsPerSample = 16;
};

constexpr int32_t AudioVolumeMin = -10000;  // hundredths of a decibel: silence
constexpr int32_t AudioVolumeMax = 0;       // full volume
constexpr uint32_t AudioCreateCtrlVolume = 1;
constexpr uint32_t AudioCreateCtrlPan = 2;
constexpr uint32_t AudioCreateGlobalFocus = 4;

enum class tAudioResult { ok, invalidParam, failed };

class TAudioDevice;

class TAudioBuffer {
public:
    ~TAudioBuffer();
    TAudioBuffer(const TAudioBuffer&) = delete;
    TAudioBuffer& operator=(const TAudioBuffer&) = delete;

    const tWaveFormat& Format() const { return format; }
    uint32_t Size() const { return uint32_t(data.size()); }

    // Returns a block of `bytes` bytes standing for [offset, offset+bytes),
    // holding the buffer's current content; nullptr when the range does not
    // fit or a lock is already open. Unlock writes it back.
    uint8_t* Lock(uint32_t offset, uint32_t bytes);
    void Unlock();

    void Play(bool looping);
    void Stop();
    bool IsPlaying() const;
    // The play cursor in bytes from the buffer's start.
    uint32_t GetCurrentPosition() const;
    void SetCurrentPosition(uint32_t bytes);
    // Hundredths of a decibel, clamped to -10000..0.
    void SetVolume(int32_t volume);
    int32_t GetVolume() const;
    // -10000 (left only) .. 0 (centre) .. 10000 (right only).
    void SetPan(int32_t pan);

private:
    friend class TAudioDevice;
    TAudioBuffer(TAudioDevice& device, const tWaveFormat& format, uint32_t bytes);
    void UpdateGains();

    TAudioDevice& device;
    tWaveFormat format;
    std::vector<uint8_t> data;
    uint32_t frames = 0;  // whole frames in data
    std::vector<uint8_t> lockBlock;
    uint32_t lockOffset = 0;
    bool locked = false;
    // Play state, guarded by the device's lock.
    bool playing = false;
    bool looping = false;
    uint32_t frame = 0;     // current source frame
    uint32_t fraction = 0;  // position between frame and frame + 1, in 1/2^32
    uint64_t step = 0;      // source frames per output frame, 32.32 fixed point
    int32_t volume = 0;
    int32_t pan = 0;
    float gainLeft = 1.0f;
    float gainRight = 1.0f;
};

class TAudioDevice {
public:
    ~TAudioDevice();
    TAudioDevice(const TAudioDevice&) = delete;
    TAudioDevice& operator=(const TAudioDevice&) = delete;

    // The default output through SDL (44100 Hz, stereo, 16-bit, a device
    // buffer of `frames` frames); nullptr when there is no usable output.
    static constexpr uint32_t DefaultDeviceFrames = 512;
    static std::unique_ptr<TAudioDevice> OpenDefault();
    static std::unique_ptr<TAudioDevice> OpenDefaultWithBlock(uint32_t frames);
    // Frames in each block the output asks for; 0 for an offline device.
    uint32_t DeviceFrames() const { return deviceFrames; }
    // Called on the audio thread with every block right after it is mixed,
    // before it goes to the output (latency measurements). Set it before
    // anything plays; null removes it.
    using tOutputTap = void (*)(void* user, const int16_t* out, uint32_t frames);
    void SetOutputTap(tOutputTap tap, void* user);
    void Tap(const int16_t* out, uint32_t frames) const;
    // A device without output: the owner pulls the mix with Mix().
    static std::unique_ptr<TAudioDevice> OpenOffline(uint32_t outputRate = 44100);

    uint32_t OutputRate() const { return outputRate; }
    // Only the output format the device runs at is accepted.
    bool SetPrimaryFormat(const tWaveFormat& format) const;

    // Refuses formats it cannot play (invalidParam): not PCM, not 1 or 2
    // channels of 8 or 16 bits, a block alignment or rate that does not fit,
    // a size below one frame. A part frame at the end is never played. The buffer starts
    // silent, stopped, at full volume, centred.
    tAudioResult CreateBuffer(const tWaveFormat& format, uint32_t bytes, uint32_t flags,
                              std::unique_ptr<TAudioBuffer>& buffer);

    // Sums every playing buffer into `frames` interleaved stereo frames,
    // moving their play cursors on; buffers played once stop at their end.
    // A sum too loud for the output is limited smoothly below full scale.
    void Mix(int16_t* out, uint32_t frames);

    int BufferCount() const;
    int PlayingCount() const;

private:
    friend class TAudioBuffer;
    explicit TAudioDevice(uint32_t outputRate);
    void MixLocked(int16_t* out, uint32_t frames);
    // Turns the summed block into output samples, none of them at full scale.
    void LimitInto(int16_t* out, uint32_t frames);

    uint32_t outputRate;
    uint32_t sdlDevice = 0;
    uint32_t deviceFrames = 0;
    std::atomic<tOutputTap> tap{nullptr};
    std::atomic<void*> tapUser{nullptr};
    mutable std::mutex lock;
    std::vector<TAudioBuffer*> buffers;  // in order of creation
    std::vector<float> accumulator;
    float limiterPeak = 0.0f;     // the held peak level of the mix, 1.0 = full scale
    float limiterRelease = 1.0f;  // what the held peak keeps of itself per frame
};
