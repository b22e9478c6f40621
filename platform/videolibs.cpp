// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/videolibs.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

// Loads the three FFmpeg libraries while the program runs and defines functions with FFmpeg's own
// names that pass each call on to them. Code such as the video writer calls these names as usual
// and lands in a forwarder, which asks Symbol for the real address and keeps it. Symbol goes
// through LoadVideoLibraries, so the loading happens once, whoever comes first. A caller that
// wants an error instead of an abort has to call LoadVideoLibraries before any forwarder.
#define HLIDKA_STR2(x) #x
// The # operator takes its operand as written, so the number passes through this extra step to be
// expanded first. With a major of 60, avcodec becomes "libavcodec.so.60".
#define HLIDKA_STR(x) HLIDKA_STR2(x)
#define HLIDKA_SONAME(lib, major) "lib" #lib ".so." HLIDKA_STR(major)

namespace {
// The versions the game was built against, by the names the loader knows them by.
enum tlib { Util, Codec, Format, LibCount };
// Indexed by tlib, as are the handles: the order here must follow the enum.
const char* const kSonames[LibCount] = {HLIDKA_SONAME(avutil, LIBAVUTIL_VERSION_MAJOR),
                                        HLIDKA_SONAME(avcodec, LIBAVCODEC_VERSION_MAJOR),
                                        HLIDKA_SONAME(avformat, LIBAVFORMAT_VERSION_MAJOR)};
// Never closed, since the forwarders keep addresses inside these libraries.
void* handles[LibCount] = {};
// Empty means that all three loaded; written only inside Open.
std::string failure;

// Stops at the first library that fails: without avcodec, avformat is not tried and its handle
// stays null.
void Open() {
    for (int i = 0; i < LibCount && failure.empty(); ++i) {
        // RTLD_NOW makes an unresolved function fail here, where it can be reported, and not in
        // the middle of a clip.
        handles[i] = dlopen(kSonames[i], RTLD_NOW | RTLD_LOCAL);
        if (!handles[i]) failure = dlerror();
    }
}

// Never returns null: a forwarder calls the result unchecked and has no common way to report an
// error.
void* Symbol(tlib lib, const char* name) {
    std::string why;
    if (!LoadVideoLibraries(why)) {
        // Only reached by a caller that did not ask first; there is no way on.
        std::fprintf(stderr, "hlidka: cannot make a clip: %s\n", why.c_str());
        std::abort();
    }
    // Searching by handle finds the library's function, not the forwarder of the same name in this
    // program.
    void* f = dlsym(handles[lib], name);
    if (!f) {
        std::fprintf(stderr, "hlidka: %s has no %s\n", kSonames[lib], name);
        std::abort();
    }
    return f;
}
}  // namespace

bool LoadVideoLibraries(std::string& why) {
    static std::once_flag once;
    // Threads that arrive together wait here until Open is done, so the handles and the failure
    // can then be read without a lock. A failed load is not tried again.
    std::call_once(once, Open);
    why = failure;
    return failure.empty();
}

// Each forwarder looks its function up once, on its first call.
#define HLIDKA_FORWARD(lib, ret, name, params, args)                                  \
    extern "C" ret name params {                                                     \
        static const auto real = reinterpret_cast<ret(*) params>(Symbol(lib, #name)); \
        return real args;                                                            \
    }

// The parentheses keep a parameter list with commas one macro argument. The signatures must match
// the included headers, which declare the same C functions, or the compiler rejects them.
HLIDKA_FORWARD(Util, int, av_channel_layout_copy, (AVChannelLayout * dst, const AVChannelLayout* src), (dst, src))
HLIDKA_FORWARD(Util, void, av_channel_layout_default, (AVChannelLayout * layout, int channels), (layout, channels))
HLIDKA_FORWARD(Util, void, av_dict_free, (AVDictionary * *m), (m))
HLIDKA_FORWARD(Util, int, av_dict_set, (AVDictionary * *m, const char* key, const char* value, int flags),
               (m, key, value, flags))
HLIDKA_FORWARD(Util, AVFrame*, av_frame_alloc, (void), ())
HLIDKA_FORWARD(Util, void, av_frame_free, (AVFrame * *frame), (frame))
HLIDKA_FORWARD(Util, int, av_frame_get_buffer, (AVFrame * frame, int align), (frame, align))
HLIDKA_FORWARD(Util, int, av_frame_make_writable, (AVFrame * frame), (frame))
HLIDKA_FORWARD(Util, void, av_log_set_level, (int level), (level))
HLIDKA_FORWARD(Util, int, av_opt_set, (void* obj, const char* name, const char* value, int flags),
               (obj, name, value, flags))
HLIDKA_FORWARD(Util, int, av_strerror, (int code, char* text, size_t size), (code, text, size))

HLIDKA_FORWARD(Codec, AVPacket*, av_packet_alloc, (void), ())
HLIDKA_FORWARD(Codec, void, av_packet_free, (AVPacket * *packet), (packet))
HLIDKA_FORWARD(Codec, void, av_packet_rescale_ts, (AVPacket * packet, AVRational from, AVRational to),
               (packet, from, to))
HLIDKA_FORWARD(Codec, AVCodecContext*, avcodec_alloc_context3, (const AVCodec* codec), (codec))
HLIDKA_FORWARD(Codec, const AVCodec*, avcodec_find_encoder, (enum AVCodecID id), (id))
HLIDKA_FORWARD(Codec, const AVCodec*, avcodec_find_encoder_by_name, (const char* name), (name))
HLIDKA_FORWARD(Codec, void, avcodec_free_context, (AVCodecContext * *context), (context))
HLIDKA_FORWARD(Codec, int, avcodec_open2, (AVCodecContext * context, const AVCodec* codec, AVDictionary** options),
               (context, codec, options))
HLIDKA_FORWARD(Codec, int, avcodec_parameters_from_context, (AVCodecParameters * par, const AVCodecContext* context),
               (par, context))
HLIDKA_FORWARD(Codec, int, avcodec_receive_packet, (AVCodecContext * context, AVPacket* packet), (context, packet))
HLIDKA_FORWARD(Codec, int, avcodec_send_frame, (AVCodecContext * context, const AVFrame* frame), (context, frame))

HLIDKA_FORWARD(Format, int, av_interleaved_write_frame, (AVFormatContext * s, AVPacket* packet), (s, packet))
HLIDKA_FORWARD(Format, int, av_write_trailer, (AVFormatContext * s), (s))
HLIDKA_FORWARD(Format, int, avformat_alloc_output_context2,
               (AVFormatContext * *s, const AVOutputFormat* format, const char* formatName, const char* path),
               (s, format, formatName, path))
HLIDKA_FORWARD(Format, void, avformat_free_context, (AVFormatContext * s), (s))
HLIDKA_FORWARD(Format, AVStream*, avformat_new_stream, (AVFormatContext * s, const AVCodec* codec), (s, codec))
HLIDKA_FORWARD(Format, int, avformat_write_header, (AVFormatContext * s, AVDictionary** options), (s, options))
HLIDKA_FORWARD(Format, int, avio_closep, (AVIOContext * *io), (io))
HLIDKA_FORWARD(Format, int, avio_open, (AVIOContext * *io, const char* url, int flags), (io, url, flags))
