// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game's 16-bit pictures (RGB565) as the YUV 4:2:0 planes a video
// encoder takes, enlarged by a whole factor with hard pixel edges, in one
// pass. The colours are BT.601 with the video range (16-235), each 5- or
// 6-bit channel widened by a plain shift (31 red is 248, not 255), which is
// what FFmpeg's own converter does: a clip looks as it did when swscale made
// its pictures. Every two-by-two block of the enlarged picture gets the
// colour of its lower row; at the game's own size that is the mean of the
// block's two lower pixels, enlarged it is the pixel under its lower right
// corner.
#include <cstdint>
#include <vector>

struct tyuvplanes {
    uint8_t* y = nullptr;
    uint8_t* u = nullptr;
    uint8_t* v = nullptr;
    int32_t yStep = 0, uStep = 0, vStep = 0;  // bytes from one row to the next
};

class TYuvConverter {
public:
    // Pictures of width x height, enlarged `scale` times; both sides of the
    // enlarged picture must be even.
    TYuvConverter(int32_t width, int32_t height, int32_t scale);

    // `rowStep` bytes from one row of `pixels` to the next.
    void Convert(const uint16_t* pixels, int32_t rowStep, const tyuvplanes& out);

private:
    void ConvertOwnSize(const uint16_t* pixels, int32_t rowStep, const tyuvplanes& out) const;
    void ConvertEnlarged(const uint16_t* pixels, int32_t rowStep, const tyuvplanes& out) const;

    int32_t w, h, s;
    // Every colour's Y, and enlarged its U and V: a look-up beats any arithmetic.
    std::vector<uint8_t> lumaOf, uOf, vOf;
    std::vector<int32_t> chromaFrom;  // enlarged: the source column of each chroma sample
};
