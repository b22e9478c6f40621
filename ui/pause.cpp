// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pause.h"

#include <cstring>

#include "content/lang.h"
#include "ui/text.h"

namespace {
// Fills first, then outlines with a clear brush so that the border call leaves the inside alone.
// The pen keeps its new width and colour afterwards.
void Box(TCanvas& canvas, const TRect& r) {
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = RGBHex(0x202040);
    canvas.FillRect(r);
    canvas.Pen.Width = 2;
    canvas.Pen.Color = RGBHex(0xFFFF80);
    canvas.Brush.Style = bsClear;
    canvas.Rectangle(r.left, r.top, r.right, r.bottom);
    // Back to solid, so that what is drawn next does not inherit the clear brush.
    canvas.Brush.Style = bsSolid;
}
}  // namespace

void DimPicture(TBitmap& picture) {
    // The loop steps two bytes a pixel, so a picture in any other format is left as it was.
    if (picture.PixelFormat() != pf16bit) return;
    for (int y = 0; y < picture.Height(); ++y) {
        uint8_t* row = picture.ScanLine(y);
        for (int x = 0; x < picture.Width(); ++x) {
            uint16_t p;
            // Copied out as bytes, since a uint8_t row promises no alignment for a 16-bit read.
            // White, 0xFFFF, becomes 0x7BEF: fields 31, 63, 31 turn into 15, 31, 15.
            std::memcpy(&p, row + 2 * x, 2);
            // Each of the three fields shifted right by one, without the
            // neighbour's lowest bit spilling in.
            p = uint16_t((p >> 1) & 0x7BEF);
            std::memcpy(row + 2 * x, &p, 2);
        }
    }
}

void DrawPauseOverlay(TCanvas& canvas, const std::string& note) {
    // DrawTextBox takes no canvas, so its target must be set here first; it stays set on return.
    TextCanvas = &canvas;
    canvas.Font.Bold = true;
    Box(canvas, {200, 220, 600, 380});
    const TColor shadow = RGBHex(0x804000);
    DrawTextBox(Tr("PAUSED"), 60, 200, 225, 400, 70, 36, 3, 3, shadow, RGBHex(0xFFFF80));
    DrawTextBox(Tr("P, PAUSE or ENTER - go on"), 26, 200, 300, 400, 30, 12, 1, 1, shadow,
                RGBHex(0xC0FFA0));
    DrawTextBox(Tr("ESC - end the match"), 26, 200, 334, 400, 30, 12, 1, 1, shadow, RGBHex(0xFFC080));
    if (!note.empty()) {
        // Starts ten pixels below the main box, which ends at 380.
        Box(canvas, {200, 390, 600, 430});
        DrawTextBox(note, 22, 200, 395, 400, 30, 11, 1, 1, shadow, RGBHex(0xFFFF80));
    }
}

void DrawQuitQuestion(TCanvas& canvas) {
    TextCanvas = &canvas;
    canvas.Font.Bold = true;
    Box(canvas, {220, 250, 580, 350});
    const TColor shadow = RGBHex(0x804000);
    DrawTextBox(Tr("Really quit?"), 36, 220, 255, 360, 45, 18, 2, 2, shadow, RGBHex(0xFFFF80));
    DrawTextBox(Tr("ESC - quit the game      anything else - stay"), 24, 220, 305, 360, 36, 10, 1, 1, shadow,
                RGBHex(0xC0FFA0));
}
