// SPDX-License-Identifier: GPL-3.0-or-later
// The room carousel's pictures: each room as the match shows it, shrunk
// into a framed card.
#include <cmath>
#include <string>

#include "tools/assetgen/art.h"
#include "tools/assetgen/font.h"
#include "tools/assetgen/image.h"
#include "tools/assetgen/paint.h"
#include "tools/assetgen/proj.h"
#include "tools/assetgen/roomgeom.h"

namespace {

constexpr int kW = 280, kH = 210;

// Shrinks a full room picture into the card by averaging whole blocks.
void ShrinkInto(Image& card, const Image& room, int x1, int y1, int x2, int y2) {
    // The rooms fill the screen from about (12, 40) to (712, 575).
    const double sx0 = 10, sy0 = 36, sw = 706, sh = 542;
    for (int y = y1; y < y2; y++)
        for (int x = x1; x < x2; x++) {
            double ax = sx0 + (x - x1) * sw / (x2 - x1), bx = sx0 + (x + 1 - x1) * sw / (x2 - x1);
            double ay = sy0 + (y - y1) * sh / (y2 - y1), by = sy0 + (y + 1 - y1) * sh / (y2 - y1);
            long r = 0, g = 0, b = 0, n = 0;
            for (int yy = int(ay); yy < int(std::ceil(by)); yy++)
                for (int xx = int(ax); xx < int(std::ceil(bx)); xx++) {
                    if (!room.Inside(xx, yy)) continue;
                    Rgb c = room.Get(xx, yy);
                    r += RedOf(c), g += GreenOf(c), b += BlueOf(c), n++;
                }
            if (n) card.Set(x, y, MakeRgb(int(r / n), int(g / n), int(b / n)));
        }
}

Image Card(Rgb backdrop) {
    Image card(kW, kH, backdrop);
    return card;
}

void Frame(Image& card) { WoodFrame(card, 0, 0, kW, kH, 8, 0x8A5A2E, 3); }

}  // namespace

void MakePreviews(const std::string& dir, const Image& gym, const Image& pub) {
    Image tel = Card(0x1A0E0A);
    ShrinkInto(tel, gym, 8, 8, kW - 8, kH - 8);
    Frame(tel);
    SaveBmp24(tel, dir + "Menu/previewtel.bmp");

    Image hos = Card(0x1A0E0A);
    ShrinkInto(hos, pub, 8, 8, kW - 8, kH - 8);
    Frame(hos);
    SaveBmp24(hos, dir + "Menu/previewhosp.bmp");

    // The tour: the gym's half and the pub's half, split along a diagonal.
    Image tour = Card(0x1A0E0A);
    Image a = Card(0), b = Card(0);
    ShrinkInto(a, gym, 8, 8, kW - 8, kH - 8);
    ShrinkInto(b, pub, 8, 8, kW - 8, kH - 8);
    for (int y = 0; y < kH; y++)
        for (int x = 0; x < kW; x++) tour.Set(x, y, (x * kH + y * kW * 0.8 < kW * kH * 0.9) ? a.Get(x, y) : b.Get(x, y));
    for (int y = 0; y < kH; y++) {
        double xm = (kW * kH * 0.9 - y * kW * 0.8) / kH;
        for (int d = -2; d <= 1; d++) tour.Set(int(xm) + d, y, d == -2 || d == 1 ? 0x2A1004 : 0xFFE070);
    }
    Frame(tour);
    SaveBmp24(tour, dir + "Menu/previewtour.bmp");
}
