// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing sprite sets and figure palettes in the game's own formats.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/assetgen/image.h"

// One frame: palette indices, 0 where nothing is drawn; the anchor sits at
// (-offsetX, -offsetY) inside the frame.
struct SpriteFrame {
    int w = 0, h = 0;
    int offsetX = 0, offsetY = 0;
    std::vector<uint8_t> px;
};

// Run-length codes the pixels: skips for 0, fills for repeats, copies else.
std::string EncodeFrame(const SpriteFrame& f);
std::string EncodeSet(const std::vector<SpriteFrame>& frames, const std::string& name);
// 256 colour words in the 5-6-5 layout of the game's pictures.
std::string EncodePalette(const std::vector<Rgb>& colours);
