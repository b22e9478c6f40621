// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Room pictures: 8-bit pictures at fixed screen positions whose indices take
// their colours from the room's own colour table (index 0 is transparent).
// Each picture, or each half of a split one, is a layer with a depth, and the
// scene draws the layers between the figures by depth.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/onebased.h"
#include "gfx/surface.h"

struct tpic {
    std::string name;
    std::shared_ptr<TBitmap> bmp;  // 8 bits per pixel; shared with the room cache
    int32_t x = 0, y = 0;
    int32_t width = 0, height = 0;
    int32_t depth = 0;       // whole picture, or its right half when split
    int32_t leftDepth = -1;  // left half; -1 when not split
};

constexpr int MaxPics = 50, MaxLayers = 50;
inline OneBased<tpic, MaxPics> Pics;
inline int32_t PicCount = 0;

constexpr uint8_t PartWhole = 0, PartLeft = 1, PartRight = 2;
struct tlayer {
    int32_t pic = 0;
    uint8_t part = PartWhole;
    int32_t depth = 0;
};
inline OneBased<tlayer, MaxLayers> Layers;
inline int32_t LayerCount = 0;

inline std::array<uint16_t, 256> RoomPal{};

// The pub's pictures are listed this far right and down of where they show.
inline constexpr int32_t PubShiftX = 4, PubShiftY = 23;

void BuildLayers();
// Stable: layers of equal depth keep the order of the list.
void SortLayers();

// Loads "Graphics/<name>.dat", its pictures and "<name>.act", builds the
// layers and sets the room's shadow colour. A room read once is kept, so
// building it again for the next match reads no file.
// Throws DataFileError naming the file when one is missing or damaged,
// and then leaves the room that was loaded before untouched.
void LoadRoomGraphics(const std::string& name, bool pub);
// A picture list is a few lines per picture, a colour table 768 bytes; far
// larger files are not room files, and are not read.
constexpr size_t MaxListBytes = size_t(1) << 20, MaxColourTableBytes = size_t(64) << 10;
// The room's pictures as a list names them, in the list's order.
struct tpiclist {
    OneBased<tpic, MaxPics> pics;
    int32_t count = 0;
};
// The readings of a picture list's text and of a colour table's bytes, apart
// from the files. `fileName` names the file in messages; a list's pictures
// are read from beside it. Both throw DataFileError for a damaged file.
tpiclist ParsePictureList(const std::string& text, const std::string& fileName, bool pub);
std::array<uint16_t, 256> ParseRoomPalette(const std::string& bytes, const std::string& fileName);
// Makes the pictures and colours the room drawn, builds and sorts its layers
// and sets its shadow colour (the last step of LoadRoomGraphics).
void UseRoomGraphics(const tpiclist& list, const std::array<uint16_t, 256>& pal, bool pub);
// Forgets the kept rooms (tests that rewrite the files).
void ForgetRoomGraphics();

// Copies layer k into the picture (BackBitmap by default), leaving the
// pixels under index 0 as they were.
void DrawLayer(int32_t k);
void DrawLayer(TBitmap& target, int32_t k);
