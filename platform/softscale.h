// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game's 16-bit picture blown up to the window by the processor, for a
// display drawn without a graphics card: nearest pixels, each 5-6-5 colour
// widened to 8 bits a channel exactly as the library's own conversion does
// it, so a scaled picture shows the colours of an unscaled one.
#include <cstdint>
#include <vector>

// 0x00RRGGBB of a 5-6-5 pixel.
uint32_t WideColour(uint16_t p);

// Scales the srcW x srcH picture (rows srcStep pixels apart) to dstW x dstH
// (rows dstStep pixels apart); destination pixel (x, y) shows source pixel
// (x * srcW / dstW, y * srcH / dstH).
void ScalePicture565(const uint16_t* src, int srcW, int srcH, int srcStep, uint32_t* dst, int dstW, int dstH,
                     int dstStep);

struct tscaledrect {
    int x = 0, y = 0, w = 0, h = 0;
};

// Scales pictures as ScalePicture565 does into memory that keeps what was
// drawn there (a window's own), redrawing only what differs from the
// picture before: from one frame of a match to the next most of the screen
// stays as it was, and what is not redrawn need not be sent to the display
// either.
class TSoftScaler {
public:
    TSoftScaler(int srcW, int srcH) : srcW(srcW), srcH(srcH) {}
    // Draws the picture (rows srcStep pixels apart) into dst: all of it when
    // `all` is set, the size differs from the last call's or nothing was
    // drawn yet, else only the rows and columns that changed. Returns the
    // rectangles of dst that were written; every pixel that changed lies in
    // one of them.
    const std::vector<tscaledrect>& Draw(const uint16_t* picture, int srcStep, uint32_t* dst, int dstW, int dstH,
                                         int dstStep, bool all = false);
    // The picture last drawn (srcW pixels a row), nullptr before the first.
    const uint16_t* Last() const { return drawn ? last.data() : nullptr; }
    // The memory was lost or painted over: the next Draw draws everything.
    void Forget() { drawn = false; }

private:
    void DrawRow(const uint16_t* in, int row, int c0, int c1, uint32_t* dst, int dstStep) const;
    void EndBand(int top, int bottom, int left, int right);

    int srcW, srcH;
    std::vector<uint16_t> last;
    bool drawn = false;
    int mapW = -1, mapH = -1;
    // The first destination column of each source column, the first row of
    // each source row; one more each for the end.
    std::vector<int> columnAt, rowAt;
    std::vector<tscaledrect> rects;
};
