// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Rasterised glyphs of the game's one face: DejaVu Sans (bold or regular),
// or whatever bold sans-serif fontconfig offers when it is missing. Sizes
// are in points at 96 pixels per inch. Glyphs are cached per size for the
// whole run; everything here belongs to the main thread.
#include <cstdint>
#include <string>
#include <vector>

struct tglyph {
    int left = 0, top = 0;      // bitmap corner relative to the pen on the baseline (top: pixels above it)
    int width = 0, rows = 0;
    int advance = 0;            // whole pixels to the next pen position
    std::vector<uint8_t> coverage;  // width x rows, 0 = clear, 255 = full ink
};

struct tfontmetrics {
    int ascent = 0, descent = 0;  // pixels above and below the baseline
    int height = 0;               // ascent + descent: the height of a line of text
};

// False with a message when no usable face can be found or opened.
bool GlyphsAvailable(std::string* error = nullptr);
// The glyph of a Unicode code point; a code point the face lacks gives its
// empty-box glyph. Never null once GlyphsAvailable() is true; null otherwise.
const tglyph* FindGlyph(int points, bool bold, uint32_t codepoint);
tfontmetrics FontMetrics(int points, bool bold);
