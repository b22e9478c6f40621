// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/system.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/bytes.h"

namespace {

// Only a regular file is played: a named pipe would hold the worker forever,
// and a device would never end. Opened without waiting, then checked.
std::FILE* OpenWaveFile(const std::string& fileName) {
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    // Once the file is known to be regular, clearing the flags makes later reads ordinary blocking
    // ones.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, 0) != 0) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f) ::close(fd);
    return f;
}

}  // namespace

// ---- events ----

void TSfxEvents::SignalStop() {
    {
        // The flag changes under the lock, so a waiter cannot test it, miss the change and then
        // sleep through the notification.
        std::lock_guard<std::mutex> guard(lock);
        stop = true;
    }
    changed.notify_all();
}

void TSfxEvents::SignalRequest() {
    {
        std::lock_guard<std::mutex> guard(lock);
        // Several requests before a wait fold into one flag, which is why Pass empties the whole
        // queue.
        request = true;
    }
    changed.notify_all();
}

TSfxEvents::tWake TSfxEvents::Wait(int milliseconds) {
    std::unique_lock<std::mutex> guard(lock);
    // The condition is tested before sleeping too, so a signal sent while the worker was busy ends
    // the next wait at once.
    changed.wait_for(guard, std::chrono::milliseconds(milliseconds), [this] { return stop || request; });
    if (stop) {
        // Only stop is cleared here; a request signalled as well stays set for a later wait.
        stop = false;
        return wakeStop;
    }
    if (request) {
        request = false;
        return wakeRequest;
    }
    return wakeTimeout;
}

// ---- worker ----

TSfxThread::~TSfxThread() { Join(); }

void TSfxThread::Start() { thread = std::thread(&TSfxThread::Execute, this); }

// A second call finds the thread no longer joinable and goes to Finish, which returns at once when
// its work is done.
void TSfxThread::Join() {
    if (thread.joinable())
        thread.join();
    else
        Finish();
}

void TSfxThread::Execute() {
    try {
        for (;;) {
            // Half a stream buffer is 162880 bytes, about 0.92 s at 44100 Hz, stereo, 16-bit
            // (176400 bytes a second), so waking every 200 ms looks at the cursor several times
            // per half.
            TSfxEvents::tWake wake = owner.events.Wait(200);
            if (wake == TSfxEvents::wakeStop) break;
            Pass(wake == TSfxEvents::wakeRequest);
        }
    } catch (...) {
        // A worker that failed plays nothing more; the game goes on silent.
    }
    Finish();
}

// The order matters: a new stream is not playing until ServiceChannel fills its first half, so
// removing finished channels before servicing would drop it.
void TSfxThread::Pass(bool requested) {
    if (requested) {
        TSfxPozadavek request;
        while (owner.PopRequest(request)) StartChannel(request);
    }
    for (auto& channel : channels) ServiceChannel(*channel);
    RemoveFinished();
}

void TSfxThread::RemoveFinished() {
    channels.erase(std::remove_if(channels.begin(), channels.end(),
                                  [](const std::unique_ptr<TKanal>& c) { return !c->buffer->IsPlaying(); }),
                   channels.end());
}

void TSfxThread::Finish() {
    if (finished) return;
    finished = true;
    for (auto& channel : channels) channel->buffer->Stop();
    channels.clear();
}

void TSfxThread::StartChannel(const TSfxPozadavek& request) {
    if (!owner.device) return;
    std::unique_ptr<std::FILE, tFileCloser> file(OpenWaveFile(request.fileName));
    if (!file) return;
    StartChannel(std::move(file), request.volume);
}

void TSfxThread::StartChannel(std::unique_ptr<std::FILE, tFileCloser> file, int32_t volume) {
    TSoundSystem& system = owner;
    if (!system.device || !file) return;

    uint8_t head[20];
    if (std::fread(head, 1, 20, file.get()) != 20) return;
    // Only the plain layout is accepted: a 16-byte format block directly after the RIFF header and
    // the data block directly after that, 20 + 16 + 8 = 44 bytes before the samples.
    if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0 ||
        std::memcmp(head + 12, "fmt ", 4) != 0 || GetLE32(head + 16) != 16)
        return;
    uint8_t fmt[16];
    if (std::fread(fmt, 1, 16, file.get()) != 16) return;
    tWaveFormat format;
    format.formatTag = GetLE16(fmt);
    format.channels = GetLE16(fmt + 2);
    format.samplesPerSec = GetLE32(fmt + 4);
    format.avgBytesPerSec = GetLE32(fmt + 8);
    format.blockAlign = GetLE16(fmt + 12);
    format.bitsPerSample = GetLE16(fmt + 14);
    uint8_t data[8];
    if (std::fread(data, 1, 8, file.get()) != 8) return;
    // A size of 2^31 or more turns negative as int32_t and is refused along with zero.
    int32_t dataSize = int32_t(GetLE32(data + 4));
    if (std::memcmp(data, "data", 4) != 0 || dataSize <= 0) return;

    auto channel = std::make_unique<TKanal>();
    channel->isStatic = dataSize <= StreamBufferBytes;
    uint32_t bytes = uint32_t(channel->isStatic ? dataSize : StreamBufferBytes);
    uint32_t flags = AudioCreateCtrlVolume | AudioCreateCtrlPan | AudioCreateGlobalFocus;
    tAudioResult made = system.device->CreateBuffer(format, bytes, flags, channel->buffer);
    if (made == tAudioResult::invalidParam)
        made = system.device->CreateBuffer(format, bytes, flags & ~AudioCreateGlobalFocus, channel->buffer);
    if (made != tAudioResult::ok) return;

    channel->dataSize = dataSize;
    channel->volume = volume;
    channel->ending = false;
    ApplyVolume(*channel);
    // Eight-bit wave samples are unsigned, so quiet lies mid-range; 16-bit ones are signed and
    // rest at 0.
    channel->silence = format.bitsPerSample == 8 ? 0x7F : 0;

    if (channel->isStatic) {
        uint8_t* p = channel->buffer->Lock(0, bytes);
        if (!p) return;
        // A file shorter than its header says plays what is there; the rest
        // of the buffer stays silent.
        const size_t got = std::fread(p, 1, bytes, file.get());
        std::memset(p + got, channel->silence, bytes - got);
        file.reset();
        channel->buffer->Unlock();
        channel->buffer->SetCurrentPosition(0);
        channel->buffer->Play(false);
    } else {
        channel->file = std::move(file);
        channel->bytesRead = 0;
        channel->nextHalf = 0;
        // The first service sees the cursor in the second half, so it fills
        // the first half and starts the buffer from 0.
        channel->buffer->SetCurrentPosition(uint32_t(StreamHalfBytes));
    }
    channels.push_back(std::move(channel));
}

void TSfxThread::ApplyVolume(TKanal& channel) {
    channel.buffer->SetPan(0);
    // Added in 64 bits, since the sum of two int32_t values could overflow before the clamp.
    int64_t v = int64_t(owner.masterVolume.load()) + channel.volume;
    channel.buffer->SetVolume(int32_t(std::clamp<int64_t>(v, AudioVolumeMin, INT32_MAX)));
}

void TSfxThread::ServiceChannel(TKanal& channel) {
    // Repeated on each pass so that a change of master volume reaches sounds already playing.
    ApplyVolume(channel);
    if (channel.isStatic) return;
    // nextHalf names the half to fill next, and it is filled once the cursor is in the other one.
    // At the start the cursor is 162880 and nextHalf 0, so half 0 is filled; when the cursor is
    // back below 162880, half 1 is.
    uint32_t p = channel.buffer->GetCurrentPosition();
    if (p < uint32_t(StreamHalfBytes) && channel.nextHalf == 1) {
        channel.nextHalf = 0;
        RefillHalf(channel, 1);
    } else if (p >= uint32_t(StreamHalfBytes) && channel.nextHalf == 0) {
        channel.nextHalf = 1;
        RefillHalf(channel, 0);
    }
}

// For 400000 data bytes the refills read 162880, 162880 and 74240, the last padded with silence.
// The fourth finds n = 0, leaves its half silent and sets ending; the fifth stops the buffer, so
// RemoveFinished drops the channel.
void TSfxThread::RefillHalf(TKanal& channel, int32_t half) {
    if (channel.ending) {
        // The half now playing is the silent one after the data.
        channel.buffer->Stop();
        return;
    }
    uint8_t* p = channel.buffer->Lock(uint32_t(half * StreamHalfBytes), uint32_t(StreamHalfBytes));
    if (!p) return;
    std::memset(p, channel.silence, size_t(StreamHalfBytes));
    int32_t n = std::min(channel.dataSize - channel.bytesRead, StreamHalfBytes);
    if (n == 0) {
        channel.ending = true;
    } else {
        size_t got = channel.file ? std::fread(p, 1, size_t(n), channel.file.get()) : 0;
        channel.bytesRead += int32_t(got);
        // The file ended before its header said: what was read is all the
        // data there is, so the next refill pads and the sound ends.
        if (int32_t(got) < n) channel.dataSize = channel.bytesRead;
    }
    channel.buffer->Unlock();
    // True on the first refill, which must put data in half 0 before playback starts; the looping
    // buffer then carries on by itself.
    if (!channel.buffer->IsPlaying()) {
        channel.buffer->SetCurrentPosition(0);
        channel.buffer->Play(true);
    }
}

// ---- system ----

TSoundSystem::TSoundSystem(tDeviceOpener opener) : openDevice(std::move(opener)) {}

TSoundSystem::~TSoundSystem() {
    // The worker must end first: its channels hold buffers made by this device.
    SetRunning(false);
    device.reset();
}

bool TSoundSystem::Open() {
    if (device) return false;
    if (openDevice) device = openDevice();
    if (!device) return false;
    tWaveFormat primary;  // 44100 Hz, stereo, 16-bit
    (void)device->SetPrimaryFormat(primary);
    return true;
}

void TSoundSystem::SetRunning(bool value) {
    if (running == value || !device) return;
    running = value;
    if (value) {
        thread = std::make_unique<TSfxThread>(*this);
        thread->Start();
    } else if (thread) {
        events.SignalStop();
        thread->Join();
        thread.reset();
    }
}

TSfxThread* TSoundSystem::StartManualWorker() {
    if (!device || thread) return nullptr;
    // No thread starts, but running is set so that SetRunning(false), also from the destructor,
    // ends this worker through Join.
    running = true;
    thread = std::make_unique<TSfxThread>(*this);
    return thread.get();
}

int32_t TSoundSystem::QueueSound(const std::string& fileName, int32_t volume) {
    if (!thread) return 0;
    int32_t number;
    {
        std::lock_guard<std::mutex> guard(queueLock);
        // Numbered and queued under one lock, so the numbers follow the order of the queue.
        number = ++sequence;
        queue.push_back(TSfxPozadavek{fileName, number, volume});
    }
    // Signalled after the push: a worker woken earlier could find the queue empty, and since
    // passes after a timeout take no requests, the sound would wait for the next signal.
    events.SignalRequest();
    return number;
}

bool TSoundSystem::PopRequest(TSfxPozadavek& request) {
    std::lock_guard<std::mutex> guard(queueLock);
    if (queue.empty()) return false;
    request = std::move(queue.front());
    queue.pop_front();
    return true;
}
