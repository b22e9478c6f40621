// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text on the game's pictures: a shadowed line, a word-wrapped text centred
// in a box, and the hint line at the foot of the menu screens. Strings are
// UTF-8; colours are canvas colours (RGBHex for red-first values).
#include <functional>
#include <string>
#include <vector>

#include "gfx/surface.h"

// The surface the routines below draw on; the main window points it at
// BackCanvas, and DrawHintLine at the canvas it is given.
extern TCanvas* TextCanvas;

// One line with its top-left corner at (x, y); with a non-zero offset the
// shadow is drawn first at (x + dx, y + dy). Leaves the font size and colour set.
void DrawShadowText(int x, int y, const std::string& text, int size, int dx, int dy, TColor shadow,
                    TColor colour);

// The text wrapped into lines no wider than `width` (CR, byte 13, starts a
// new paragraph) and centred horizontally and vertically in the box.
void DrawTextBox(const std::string& text, int lineHeight, int left, int top, int width, int height,
                 int size, int dx, int dy, TColor shadow, TColor colour);

// The hint line at the bottom of a screen, on the given canvas (which
// becomes TextCanvas), in bold.
void DrawHintLine(TCanvas& canvas, const std::string& text);

// The text as it fits in `width` pixels at `size` points on TextCanvas (in
// its current weight): unchanged when it fits, otherwise cut short and ended
// with an ellipsis (…) so that the whole is at most `width` wide.
// Empty when not even the ellipsis fits. For names in columns: the stored
// name stays whole, only what is drawn is shortened. Leaves the size set.
std::string FitText(const std::string& text, int size, int width);

// The same measured by `textWidth`; the head never ends in a space, comma
// or "+", nor inside a letter.
std::string FitWithEllipsis(const std::string& text, int width,
                            const std::function<int(const std::string&)>& textWidth);

// The line breaking of DrawTextBox on its own, measuring with `textWidth`.
std::vector<std::string> WrapText(const std::string& text, int width,
                                  const std::function<int(const std::string&)>& textWidth);
