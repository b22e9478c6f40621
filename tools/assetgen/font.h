// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game's painted lettering: a small hand-made pixel face with the Czech
// accents, scaled up in whole pixels, with outline and drop shadow. Baked
// pictures use it instead of a system face, so they come out the same on
// every machine whatever font versions are installed.
#include <string>
#include <vector>

#include "tools/assetgen/image.h"

struct TextStyle {
    int scale = 2;          // size of one font pixel
    int bold = 1;           // extra pixels added to the right of every stroke
    Rgb top = 0xFFFFFF;     // fill colour at the top of the capitals ...
    Rgb bottom = 0xFFFFFF;  // ... and at the baseline
    int outline = 0;        // outline thickness in pixels (0 = none)
    Rgb outlineColour = 0;
    int shadowX = 0, shadowY = 0;  // drop shadow offset (0, 0 = none)
    Rgb shadowColour = 0;
    int spacing = 1;  // font pixels between letters
};

// A mask of the lettering: 1 where a letter's stroke is.
struct TextMask {
    int w = 0, h = 0;
    int top = 0;  // rows of the mask above the capitals' top (room for accents)
    std::vector<uint8_t> on;
};

TextMask RenderTextMask(const std::string& utf8, const TextStyle& st);
// Width of the lettering itself (strokes only, no outline or shadow).
int TextWidthPx(const std::string& utf8, const TextStyle& st);
// Height from the top of the capitals to the baseline.
inline int CapHeightPx(const TextStyle& st) { return 7 * st.scale; }

// Which parts of the lettering to paint; lines of separately placed letters
// paint all shadows first, then all outlines, then the letters.
enum TextLayers { kShadowLayer = 1, kOutlineLayer = 2, kFillLayer = 4, kAllLayers = 7 };

// Draws the text with the capitals' top-left corner at (x, y).
void DrawText(Image& img, int x, int y, const std::string& utf8, const TextStyle& st, int layers = kAllLayers);
// Draws it centred on cx.
void DrawTextCentred(Image& img, int cx, int y, const std::string& utf8, const TextStyle& st);
