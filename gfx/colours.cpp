// SPDX-License-Identifier: GPL-3.0-or-later
#include "gfx/colours.h"

#include <algorithm>
#include <cmath>

// Takes colours apart and builds a ramp of palette shades from a single colour. TintPalette
// overwrites the palette it is given, so a shared one has to go through CopyPal16 first.
trgb SplitColor(TColor colour) {
    return {uint8_t(colour & 0xFF), uint8_t((colour / 256) & 0xFF), uint8_t(colour / 65536)};
}

double PowerOf(double e, double b) {
    if (b == 0) return 0;
    return std::exp(e * std::log(b));
}

std::shared_ptr<tpal16> CopyPal16(const tpal16* src) {
    if (!src) return nullptr;
    return std::make_shared<tpal16>(*src);
}

namespace {
uint8_t RoundByte(double v) { return uint8_t(std::clamp<long>(std::lrint(v), 0, 255)); }
}

void TintPalette(tpal16* pal, int first, int count, double gain, TColor colour) {
    if (!pal || count <= 0) return;
    const trgb split = SplitColor(colour);
    const double c[3] = {double(RoundByte(split.r * gain)), double(RoundByte(split.g * gain)),
                         double(RoundByte(split.b * gain))};
    int m = 0;
    for (int k = 1; k < 3; k++)
        if (c[k] > c[m]) m = k;
    for (int j = 0; j < count; j++) {
        const int entry = first + j;
        if (entry < 0 || entry >= int(pal->size())) continue;
        const double t = double(j) / count;
        const double l = count * PowerOf(1.2, t);
        double v[3];
        for (int k = 0; k < 3; k++) v[k] = c[k] * (l + 1) / count;
        uint8_t out[3];
        if (v[m] == 0) {
            for (int k = 0; k < 3; k++) out[k] = RoundByte(v[k]);
        } else {
            // The exponent falls from about 2.92 at j = 0 to 1.02 at j = 23 when count is 24.
            // Ratios to the strongest channel are at most 1, so a higher power lowers the weaker
            // channels and leaves the strongest alone.
            const double e = (count - l - 1) / 12 + 1;
            for (int k = 0; k < 3; k++) out[k] = RoundByte(PowerOf(e, v[k] / v[m]) * v[m]);
        }
        (*pal)[size_t(entry)] = Rgb16(out[0], out[1], out[2]);
    }
}
