// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/video.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include "platform/yuv.h"

namespace {
std::string AvError(const char* what, int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return std::string(what) + ": " + text;
}

// One thread doing one kind of work in the order it was handed in. Handing
// over waits while `depth` jobs are already waiting, so the side that makes
// the work never runs far ahead of the one that does it.
class TPipe {
public:
    using tjob = std::function<bool(std::string& error)>;
    explicit TPipe(size_t depth) : depth(depth), thread([this] { Run(); }) {}
    ~TPipe() {
        {
            std::lock_guard<std::mutex> lock(m);
            stopping = true;
        }
        changed.notify_all();
        thread.join();
    }
    // False, with the failure, when a job handed in before has failed.
    bool Put(tjob job, std::string& error) {
        std::unique_lock<std::mutex> lock(m);
        changed.wait(lock, [this] { return jobs.size() < depth || !failure.empty(); });
        if (!failure.empty()) {
            error = failure;
            return false;
        }
        jobs.push_back(std::move(job));
        changed.notify_all();
        return true;
    }
    // Waits until every job handed in is done.
    bool Drain(std::string& error) {
        std::unique_lock<std::mutex> lock(m);
        changed.wait(lock, [this] { return (jobs.empty() && !busy) || !failure.empty(); });
        error = failure;
        return failure.empty();
    }

private:
    void Run() {
        std::unique_lock<std::mutex> lock(m);
        for (;;) {
            changed.wait(lock, [this] { return !jobs.empty() || stopping; });
            if (jobs.empty()) return;
            tjob job = std::move(jobs.front());
            jobs.pop_front();
            busy = true;
            lock.unlock();
            std::string why;
            const bool ok = job(why);
            lock.lock();
            busy = false;
            if (!ok && failure.empty()) failure = why.empty() ? "cannot encode" : why;
            // After a failure the rest is not worth doing.
            if (!failure.empty()) jobs.clear();
            changed.notify_all();
        }
    }

    std::mutex m;
    std::condition_variable changed;
    std::deque<tjob> jobs;
    size_t depth;
    bool busy = false, stopping = false;
    std::string failure;
    std::thread thread;  // last: it starts once everything above is there
};
}  // namespace

struct TVideoFile::tstate {
    tvideosettings settings;
    std::string path;
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    std::unique_ptr<TYuvConverter> converter;
    AVFrame* picture = nullptr;  // YUV, the file's size
    AVFrame* sound = nullptr;    // one AAC frame of planar floats
    AVPacket* videoPacket = nullptr;  // each encoder hands its packets over on its own thread
    AVPacket* audioPacket = nullptr;
    int64_t pictureCount = 0;    // pictures handed to the encoder
    int64_t samples = 0;      // sound frames handed to the encoder
    int32_t soundFill = 0;    // frames waiting in `sound`
    bool havePicture = false;
    bool opened = false;      // the file's header is written
    // Pictures are converted and encoded on one thread, the sound on
    // another, while the caller draws and mixes the next: three cores at
    // work where there are, and the same file as one after another, since
    // each encoder sees what it saw before in the same order.
    std::unique_ptr<TPipe> pictureWorker, soundWorker;
    std::mutex writing;  // the file takes the two encoders' packets one at a time
    std::mutex spareLock;
    std::vector<std::vector<uint16_t>> spare;  // pictures' copies, kept for the next ones

    ~tstate() {
        // The workers go first: they use everything below.
        pictureWorker.reset();
        soundWorker.reset();
        av_frame_free(&picture);
        av_frame_free(&sound);
        av_packet_free(&videoPacket);
        av_packet_free(&audioPacket);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (format) {
            if (format->pb) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    // Hands `frame` (nullptr: the end) to an encoder and writes every packet it gives back.
    bool Encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame, std::string& error) {
        AVPacket* packet = codec == video ? videoPacket : audioPacket;
        int rc = avcodec_send_frame(codec, frame);
        if (rc < 0) {
            error = AvError("cannot encode", rc);
            return false;
        }
        for (;;) {
            rc = avcodec_receive_packet(codec, packet);
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
            if (rc < 0) {
                error = AvError("cannot encode", rc);
                return false;
            }
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            std::lock_guard<std::mutex> lock(writing);
            rc = av_interleaved_write_frame(format, packet);
            if (rc < 0) {
                error = AvError(path.c_str(), rc);
                return false;
            }
        }
    }

    // Interleaved stereo frames into the encoder's frames of planar floats.
    bool TakeSound(const int16_t* frames, uint32_t count, std::string& error) {
        while (count > 0) {
            if (soundFill == 0 && av_frame_make_writable(sound) < 0) {
                error = "out of memory";
                return false;
            }
            const uint32_t room = uint32_t(sound->nb_samples - soundFill);
            const uint32_t n = std::min(room, count);
            float* left = reinterpret_cast<float*>(sound->data[0]) + soundFill;
            float* right = reinterpret_cast<float*>(sound->data[1]) + soundFill;
            for (uint32_t i = 0; i < n; ++i) {
                left[i] = float(frames[2 * i]) / 32768.0f;
                right[i] = float(frames[2 * i + 1]) / 32768.0f;
            }
            frames += 2 * n;
            count -= n;
            soundFill += int32_t(n);
            if (soundFill == sound->nb_samples) {
                sound->pts = samples;
                samples += sound->nb_samples;
                soundFill = 0;
                if (!Encode(audio, audioStream, sound, error)) return false;
            }
        }
        return true;
    }

    // Sends a partly filled sound frame at the end. With 1024 frames to a buffer and 300 waiting,
    // 724 are zeroed; when the sound ended on a buffer boundary there is nothing to send.
    bool FlushSound(std::string& error) {
        if (soundFill == 0) return true;
        // The last frame is padded with silence.
        for (int ch = 0; ch < 2; ++ch) {
            float* p = reinterpret_cast<float*>(sound->data[ch]);
            std::fill(p + soundFill, p + sound->nb_samples, 0.0f);
        }
        if (av_frame_make_writable(sound) < 0) return false;
        sound->pts = samples;
        samples += sound->nb_samples;
        soundFill = 0;
        return Encode(audio, audioStream, sound, error);
    }
};

TVideoFile::TVideoFile(std::unique_ptr<tstate> state) : s(std::move(state)) {}
TVideoFile::~TVideoFile() = default;

std::unique_ptr<TVideoFile> TVideoFile::Create(int fd, const std::string& name, const tvideosettings& settings,
                                               std::string& error) {
    // The encoders' own chatter is not for players; failures come back as errors.
    av_log_set_level(AV_LOG_ERROR);
    auto s = std::make_unique<tstate>();
    s->settings = settings;
    s->path = name;
    // The library opens files by name, and reopens this one to move its
    // index to the front: by the descriptor's own name it reaches exactly
    // the file the caller made, whatever is done meanwhile to the names in
    // its folder, and as a "file:" it is never taken for a network address.
    const std::string url = "file:/proc/self/fd/" + std::to_string(fd);
    const int outW = settings.width * settings.scale, outH = settings.height * settings.scale;
    int rc = avformat_alloc_output_context2(&s->format, nullptr, "mp4", url.c_str());
    if (rc < 0 || !s->format) {
        error = AvError("cannot make an MP4 file", rc);
        return nullptr;
    }
    const AVCodec* h264 = avcodec_find_encoder_by_name("libx264");
    const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!h264 || !aac) {
        error = "this system's FFmpeg has no H.264 (libx264) or AAC encoder";
        return nullptr;
    }

    s->videoStream = avformat_new_stream(s->format, nullptr);
    s->video = avcodec_alloc_context3(h264);
    s->audioStream = avformat_new_stream(s->format, nullptr);
    s->audio = avcodec_alloc_context3(aac);
    s->picture = av_frame_alloc();
    s->sound = av_frame_alloc();
    s->videoPacket = av_packet_alloc();
    s->audioPacket = av_packet_alloc();
    if (!s->videoStream || !s->video || !s->audioStream || !s->audio || !s->picture || !s->sound || !s->videoPacket ||
        !s->audioPacket) {
        error = "out of memory";
        return nullptr;
    }

    AVCodecContext* v = s->video;
    v->width = outW;
    v->height = outH;
    v->pix_fmt = AV_PIX_FMT_YUV420P;
    v->time_base = AVRational{1, settings.frameRate};
    v->framerate = AVRational{settings.frameRate, 1};
    // A picture coded afresh costs as much as dozens that only say what
    // moved; the compact clip has one every ten seconds, enough to seek.
    v->gop_size = settings.frameRate * (settings.compact ? 10 : 2);
    v->thread_count = settings.threads;
    // The fastest preset keeps an export far quicker than the match; a
    // constant quality keeps the flat cartoon colours clean. Drawing the
    // match, not encoding, takes most of an export's time, so the compact
    // preset costs little.
    av_opt_set(v->priv_data, "preset", settings.compact ? "veryfast" : "ultrafast", 0);
    av_opt_set(v->priv_data, "crf", std::to_string(settings.quality).c_str(), 0);
    if (settings.maxVideoBitRate > 0) {
        v->rc_max_rate = settings.maxVideoBitRate;
        v->rc_buffer_size = int(std::clamp<int64_t>(settings.videoBuffer, settings.maxVideoBitRate, INT32_MAX));
    }
    if (s->format->oformat->flags & AVFMT_GLOBALHEADER) v->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    rc = avcodec_open2(v, h264, nullptr);
    if (rc < 0) {
        error = AvError("cannot start the H.264 encoder", rc);
        return nullptr;
    }
    avcodec_parameters_from_context(s->videoStream->codecpar, v);
    s->videoStream->time_base = v->time_base;
    s->videoStream->avg_frame_rate = v->framerate;

    AVCodecContext* a = s->audio;
    a->sample_fmt = AV_SAMPLE_FMT_FLTP;
    a->sample_rate = int(settings.sampleRate);
    av_channel_layout_default(&a->ch_layout, 2);
    a->bit_rate = settings.soundBitRate;
    a->time_base = AVRational{1, int(settings.sampleRate)};
    if (s->format->oformat->flags & AVFMT_GLOBALHEADER) a->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    rc = avcodec_open2(a, aac, nullptr);
    if (rc < 0) {
        error = AvError("cannot start the AAC encoder", rc);
        return nullptr;
    }
    avcodec_parameters_from_context(s->audioStream->codecpar, a);
    s->audioStream->time_base = a->time_base;

    s->picture->format = AV_PIX_FMT_YUV420P;
    s->picture->width = outW;
    s->picture->height = outH;
    s->sound->format = AV_SAMPLE_FMT_FLTP;
    s->sound->nb_samples = a->frame_size > 0 ? a->frame_size : 1024;
    s->sound->sample_rate = a->sample_rate;
    av_channel_layout_copy(&s->sound->ch_layout, &a->ch_layout);
    if (av_frame_get_buffer(s->picture, 0) < 0 || av_frame_get_buffer(s->sound, 0) < 0) {
        error = "out of memory";
        return nullptr;
    }
    s->converter = std::make_unique<TYuvConverter>(settings.width, settings.height, settings.scale);

    rc = avio_open(&s->format->pb, url.c_str(), AVIO_FLAG_WRITE);
    if (rc < 0) {
        error = AvError(name.c_str(), rc);
        return nullptr;
    }
    // The index goes to the front, so a player starts before the file is all there.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "movflags", "+faststart", 0);
    rc = avformat_write_header(s->format, &options);
    av_dict_free(&options);
    if (rc < 0) {
        error = AvError(name.c_str(), rc);
        return nullptr;
    }
    s->opened = true;
    s->pictureWorker = std::make_unique<TPipe>(4);
    s->soundWorker = std::make_unique<TPipe>(16);
    return std::unique_ptr<TVideoFile>(new TVideoFile(std::move(s)));
}

bool TVideoFile::AddPicture(const uint16_t* pixels, int32_t rowStep, std::string& error) {
    // The caller draws the next picture into the same memory at once: the
    // worker gets a copy.
    std::vector<uint16_t> copy;
    {
        std::lock_guard<std::mutex> lock(s->spareLock);
        if (!s->spare.empty()) {
            copy = std::move(s->spare.back());
            s->spare.pop_back();
        }
    }
    const int32_t w = s->settings.width, h = s->settings.height;
    copy.resize(size_t(w) * size_t(h));
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(copy.data() + size_t(y) * size_t(w),
                    reinterpret_cast<const uint8_t*>(pixels) + std::ptrdiff_t(y) * rowStep, size_t(w) * 2);
    s->havePicture = true;
    tstate* st = s.get();
    return s->pictureWorker->Put(
        [st, copy = std::move(copy)](std::string& why) mutable {
            if (av_frame_make_writable(st->picture) < 0) {
                why = "out of memory";
                return false;
            }
            AVFrame* p = st->picture;
            st->converter->Convert(copy.data(), st->settings.width * 2,
                                   tyuvplanes{p->data[0], p->data[1], p->data[2], p->linesize[0], p->linesize[1],
                                              p->linesize[2]});
            {
                std::lock_guard<std::mutex> lock(st->spareLock);
                st->spare.push_back(std::move(copy));
            }
            st->picture->pts = st->pictureCount++;
            return st->Encode(st->video, st->videoStream, st->picture, why);
        },
        error);
}

bool TVideoFile::RepeatPicture(std::string& error) {
    if (!s->havePicture) {
        error = "no picture to repeat";
        return false;
    }
    tstate* st = s.get();
    return s->pictureWorker->Put(
        [st](std::string& why) {
            st->picture->pts = st->pictureCount++;
            return st->Encode(st->video, st->videoStream, st->picture, why);
        },
        error);
}

bool TVideoFile::AddSound(const int16_t* frames, uint32_t count, std::string& error) {
    tstate* st = s.get();
    return s->soundWorker->Put(
        [st, copy = std::vector<int16_t>(frames, frames + size_t(count) * 2)](std::string& why) {
            return st->TakeSound(copy.data(), uint32_t(copy.size() / 2), why);
        },
        error);
}

bool TVideoFile::Finish(std::string& error) {
    if (!s->opened) return false;
    // Everything handed in is encoded before the encoders are emptied.
    if (!s->pictureWorker->Drain(error) || !s->soundWorker->Drain(error)) return false;
    if (!s->FlushSound(error)) return false;
    if (!s->Encode(s->video, s->videoStream, nullptr, error)) return false;
    if (!s->Encode(s->audio, s->audioStream, nullptr, error)) return false;
    int rc = av_write_trailer(s->format);
    s->opened = false;
    // What the last buffer held fails only here on a full disk.
    const int closed = avio_closep(&s->format->pb);
    if (rc >= 0) rc = closed;
    if (rc < 0) {
        error = AvError(s->path.c_str(), rc);
        return false;
    }
    return true;
}
