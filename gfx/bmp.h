// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the picture store and the BMP files agree on: how large a picture may
// be and how many bytes a pixel takes. TBitmap::LoadFromFile and SaveToFile
// (gfx/bmp.cpp) read and write the files.
#include <cstdint>
#include <string>

#include "gfx/surface.h"

// Larger sides or pixel counts are refused: no picture of ours comes near them,
// and a damaged file must not make us allocate gigabytes.
constexpr int kMaxSide = 16384;
constexpr uint64_t kMaxPixels = 64ull * 1024 * 1024;

inline int BytesPerPixel(TPixelFormat f) { return f == pf16bit ? 2 : 1; }

// The 14-byte file header and 40-byte info header of a bottom-up,
// uncompressed BMP whose colour table of `colours` entries follows.
std::string BmpFileHeader(int w, int h, int bits, uint32_t colours, uint32_t imageBytes, uint32_t pixelsPerMetre);
