// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sound system: the game thread only appends a request to a locked queue
// and wakes the worker; the worker reads the wave files, gives every sound a
// buffer of its own on the audio device, streams long sounds half a buffer
// at a time and releases what has finished.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio.h"

// The largest sound held whole in one buffer, and the buffer of a streamed one.
constexpr int32_t StreamBufferBytes = 325760;
constexpr int32_t StreamHalfBytes = StreamBufferBytes / 2;

struct TSfxPozadavek {
    std::string fileName;
    int32_t number = 0;
    int32_t volume = 0;
};

struct tFileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// One sound being played; owned by the worker alone.
struct TKanal {
    std::unique_ptr<std::FILE, tFileCloser> file;  // streamed: at the next unread data byte
    int32_t dataSize = 0;
    int32_t bytesRead = 0;
    int32_t nextHalf = 0;
    std::unique_ptr<TAudioBuffer> buffer;
    bool isStatic = false;
    bool ending = false;
    int32_t volume = 0;
    uint8_t silence = 0;
};

// Two events that reset themselves when a wait ends on them.
class TSfxEvents {
public:
    enum tWake { wakeStop, wakeRequest, wakeTimeout };
    void SignalStop();
    void SignalRequest();
    // Stop wins when both are signalled.
    tWake Wait(int milliseconds);

private:
    std::mutex lock;
    std::condition_variable changed;
    bool stop = false;
    bool request = false;
};

class TSoundSystem;

class TSfxThread {
public:
    explicit TSfxThread(TSoundSystem& owner) : owner(owner) {}
    ~TSfxThread();
    TSfxThread(const TSfxThread&) = delete;
    TSfxThread& operator=(const TSfxThread&) = delete;

    void Start();
    // Waits until the worker has ended (after the stop event), or, for a
    // worker nobody started, ends it here.
    void Join();

    void Execute();
    // One pass after a wake: take every queued request if `requested`, then
    // service and clean up the channels.
    void Pass(bool requested);
    // Stops and releases every remaining channel.
    void Finish();

    void StartChannel(const TSfxPozadavek& request);
    // Plays the wave file open at its start (the request's file, once opened).
    void StartChannel(std::unique_ptr<std::FILE, tFileCloser> file, int32_t volume);
    void ServiceChannel(TKanal& channel);
    void ApplyVolume(TKanal& channel);

    const std::vector<std::unique_ptr<TKanal>>& Channels() const { return channels; }

private:
    void RefillHalf(TKanal& channel, int32_t half);
    void RemoveFinished();

    TSoundSystem& owner;
    std::thread thread;
    std::vector<std::unique_ptr<TKanal>> channels;  // in order of starting
    bool finished = false;
};

class TSoundSystem {
public:
    using tDeviceOpener = std::function<std::unique_ptr<TAudioDevice>()>;
    explicit TSoundSystem(tDeviceOpener openDevice = TAudioDevice::OpenDefault);
    // Stops the worker and releases the device.
    ~TSoundSystem();
    TSoundSystem(const TSoundSystem&) = delete;
    TSoundSystem& operator=(const TSoundSystem&) = delete;

    // True when it opened the device now.
    bool Open();
    void SetMasterVolume(int32_t value) { masterVolume = value; }
    void SetRunning(bool value);
    // The request's number, or 0 (nothing queued) when no worker exists.
    int32_t QueueSound(const std::string& fileName, int32_t volume);

    // Tests drive the worker's passes themselves on their own thread.
    TSfxThread* StartManualWorker();
    TAudioDevice* Device() const { return device.get(); }
    bool Running() const { return running; }

private:
    friend class TSfxThread;
    bool PopRequest(TSfxPozadavek& request);

    tDeviceOpener openDevice;
    bool running = false;
    std::unique_ptr<TAudioDevice> device;
    std::unique_ptr<TSfxThread> thread;
    TSfxEvents events;
    std::mutex queueLock;
    std::deque<TSfxPozadavek> queue;
    int32_t sequence = 0;
    std::atomic<int32_t> masterVolume{0};
};

// The game's one sound system, made by StartSoundSystem.
inline std::unique_ptr<TSoundSystem> SoundSystem;
