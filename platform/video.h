// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A video file for sharing: H.264 pictures and AAC sound in MP4, which chat
// programs and phones play as they are. Pictures come in the game's own
// 16-bit (RGB565) form and are scaled up by a whole factor with hard pixel
// edges; sound comes as 44.1 kHz 16-bit stereo frames.
#include <cstdint>
#include <memory>
#include <string>

struct tvideosettings {
    int32_t width = 800, height = 600;  // of the pictures handed in
    int32_t scale = 1;                  // the file's picture is this many times larger
    int32_t frameRate = 20;             // pictures a second
    int32_t threads = 0;                // encoder threads; 0: every core
    uint32_t sampleRate = 44100;
    // The pictures' constant-quality factor: lower is better and bigger.
    int32_t quality = 20;
    // Works harder for each byte and seldom starts a picture afresh: about a
    // quarter of the size at the same look, for clips to send.
    bool compact = false;
    // At most this many bits a second of pictures over any stretch, give or
    // take `videoBuffer` bits (0: no cap): what keeps a clip inside a size
    // however much the match moves.
    int64_t maxVideoBitRate = 0;
    int64_t videoBuffer = 0;
    int32_t soundBitRate = 160000;
};

class TVideoFile {
public:
    ~TVideoFile();
    TVideoFile(const TVideoFile&) = delete;
    TVideoFile& operator=(const TVideoFile&) = delete;

    // Writes into the file open on `fd` (a new, empty regular file the
    // caller made); `name` is what errors call it. nullptr with the reason
    // in `error`. The caller keeps `fd` and closes it.
    static std::unique_ptr<TVideoFile> Create(int fd, const std::string& name, const tvideosettings& settings,
                                              std::string& error);
    // The next picture, `rowStep` bytes from one row to the next.
    bool AddPicture(const uint16_t* pixels, int32_t rowStep, std::string& error);
    // The same picture once more (nothing moved): costs almost nothing.
    bool RepeatPicture(std::string& error);
    // Interleaved stereo frames, in order, for as long as the pictures run.
    bool AddSound(const int16_t* frames, uint32_t count, std::string& error);
    // Writes what the encoders still hold and the file's index; true only
    // when every byte of it reached the file.
    bool Finish(std::string& error);

private:
    struct tstate;
    explicit TVideoFile(std::unique_ptr<tstate> state);
    std::unique_ptr<tstate> s;
};
