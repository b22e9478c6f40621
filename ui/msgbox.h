// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The message box the game draws itself, for when the system's own box cannot
// be shown (an X server without its core fonts, say): the message centred
// over the picture on screen, dimmed behind it, and the key that closes it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gfx/surface.h"

// An 800 x 600 picture of RGB 5-6-5 pixels, rows top-down: `under` (or black
// when there is none) dimmed, with the box over it. Title and text in
// UTF-8; LF in the text starts a new paragraph.
std::vector<uint16_t> MessageBoxFrame(const TBitmap* under, const std::string& title, const std::string& text);

// Where the box lands for this text (tests).
TRect MessageBoxRect(const std::string& text);

// The text broken into lines no wider than `width`: at spaces, and a word
// too long for a line (a file's path) after its '/' or, failing that,
// anywhere. LF ends a paragraph; an empty paragraph is an empty line.
std::vector<std::string> BreakMessage(const std::string& text, int width,
                                      const std::function<int(const std::string&)>& textWidth);
