// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sprite sets, palettes and the frame decoder.
//
// A sprite set (".gmx") holds run-length coded frames whose pixels are 8-bit
// indices into a palette (".p16") of 16-bit 5-6-5 colour words. Frames are
// decoded straight into the rows of a 16-bit picture.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Draw/pal16.h"

struct tgmxframe {
    uint16_t width = 0, height = 0;
    int16_t offsetX = 0, offsetY = 0;
    int32_t size = 0;
    std::vector<uint8_t> header;  // kept as read, not used further
    std::vector<uint8_t> data;
    // The same pixels laid out for drawing, made by the loader: every row's
    // opaque spans (fill and copy runs alike) with their indices in one
    // block, so drawing needs no run decoding and clips a span at a time.
    // Each span knows its own row, so drawing walks one flat list.
    struct tspan {
        uint16_t row = 0, col = 0, len = 0;
        uint32_t first = 0;  // into indices
    };
    std::vector<uint32_t> rowSpans;  // row r's spans are rowSpans[r] .. rowSpans[r + 1] - 1
    std::vector<tspan> spans;
    std::vector<uint8_t> indices;
};

// The frames of a set already looked up in the palettes they were drawn
// with (made and used by drawing only). A copied set starts without any.
struct tgmxcolours;
struct tgmxcolourcache {
    std::shared_ptr<tgmxcolours> p;
    tgmxcolourcache() = default;
    tgmxcolourcache(const tgmxcolourcache&) {}
    tgmxcolourcache& operator=(const tgmxcolourcache&) {
        p.reset();
        return *this;
    }
};

struct tgmx {
    uint16_t count = 0;
    uint8_t format = 0;               // frames are drawn only when it is 'X'
    std::vector<tgmxframe> frames;    // frame k (from 1) is frames[k - 1]
    mutable tgmxcolourcache coloured;
};

inline constexpr uint8_t GmxFormatRle = 'X';

// Sets and palettes are read through these so a message can name the file.
// Both throw DataFileError (naming the file) when the file is missing or
// damaged, and return none for an empty file.
std::unique_ptr<tgmx> LoadGmx(const std::string& fileName);
std::unique_ptr<tpal16> LoadPal16(const std::string& fileName);
// The same checks on bytes already in memory; `name` only goes into messages.
std::unique_ptr<tgmx> ParseGmx(const std::string& bytes, const std::string& name);
std::unique_ptr<tpal16> ParsePal16(const std::string& bytes, const std::string& name);

// The rows of a 16-bit picture as the decoder sees them: the address of row
// 0 and the step in bytes from one row to the next (negative for pictures
// stored bottom-up).
struct tpixels16 {
    uint8_t* row0 = nullptr;
    ptrdiff_t step = 0;
    int32_t width = 0, height = 0;
};

// Draws frame `frame` (from 1) of `set` with its anchor at pixel (x, y),
// clipped to the picture. Draws nothing for a missing set, palette or
// picture, a frame number outside 1..count, or a set not in format 'X'.
void DrawGmxFrame(const tpixels16& picture, int32_t x, int32_t y, const tpal16* pal, int32_t frame, const tgmx* set);

// The figures' sets and palettes, loaded once at start-up.
inline std::unique_ptr<tgmx> CopSet, CopShadowSet, CopFallSet, CopFallShadowSet;
inline std::unique_ptr<tgmx> CrookSet, CrookShadowSet, CrookFallSet, CrookFallShadowSet;
inline std::unique_ptr<tpal16> CopPal, CopFallPal, CrookPal, CrookFallPal;
// Every entry holds the room's shadow colour; the room loader fills it.
inline std::unique_ptr<tpal16> ShadowPal;

// Reads the twelve figure files of the Gmx folder into the globals above.
// Throws DataFileError naming the file that is missing or damaged.
void LoadFigureSets();

// Standing poses one degree apart, drawn only between two steps of the
// world; without them the figures move in the five-degree steps of the sets
// above. 360 frames for each standing leg.
inline constexpr int BetweenPoseCount = 720;
inline std::unique_ptr<tgmx> CopBetweenSet, CopBetweenShadowSet, CrookBetweenSet, CrookBetweenShadowSet;
// Reads them when they are there and whole (a damaged one is named on
// standard error); leaves all four empty otherwise.
void LoadBetweenFigureSets();
