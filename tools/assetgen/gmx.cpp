// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/assetgen/gmx.h"

#include <algorithm>
#include <stdexcept>

#include "platform/bytes.h"

namespace {

}  // namespace

// Packs the pixels as one stream that ignores row ends. A byte of 1 to 127 skips that many zero
// pixels, 0x80 plus a count repeats the next byte, and 0xC0 plus a count precedes literal pixels.
// So 0 0 5 5 5 7 8 becomes 02, 83 05, C2 07 08.
std::string EncodeFrame(const SpriteFrame& f) {
    std::string out;
    const size_t n = f.px.size();
    size_t i = 0;
    while (i < n) {
        if (f.px[i] == 0) {
            size_t j = i;
            while (j < n && f.px[j] == 0 && j - i < 127) j++;
            out += char(j - i);
            i = j;
            continue;
        }
        size_t j = i;
        while (j < n && f.px[j] == f.px[i] && j - i < 63) j++;
        if (j - i >= 3) {
            out += char(0x80 + (j - i));
            out += char(f.px[i]);
            i = j;
            continue;
        }
        // Copy until the next skip or a repeat worth a fill.
        j = i;
        while (j < n && f.px[j] != 0 && j - i < 63) {
            if (j + 2 < n && f.px[j] == f.px[j + 1] && f.px[j] == f.px[j + 2]) break;
            j++;
        }
        if (j == i) j = i + 1;
        out += char(0xC0 + (j - i));
        for (size_t k = i; k < j; k++) out += char(f.px[k]);
        i = j;
    }
    return out;
}

std::string EncodeSet(const std::vector<SpriteFrame>& frames, const std::string& name) {
    std::string s = "GMX1";
    PutLE16(s, uint32_t(name.size()));
    s += name;
    s += 'X';
    PutLE16(s, uint32_t(frames.size()));
    for (const SpriteFrame& f : frames) {
        if (f.w > 0xFFFF || f.h > 0xFFFF) throw std::runtime_error("sprite frame too large");
        std::string data = EncodeFrame(f);
        PutLE16(s, 4);
        // Keeps a negative offset as 16-bit two's complement: -3 is stored as 0xFFFD.
        PutLE16(s, uint32_t(uint16_t(int16_t(f.offsetX))));
        PutLE16(s, uint32_t(uint16_t(int16_t(f.offsetY))));
        PutLE16(s, uint32_t(f.w));
        PutLE16(s, uint32_t(f.h));
        // The length is split with its low half first: 70000 becomes 0x1170, then 1.
        PutLE16(s, uint32_t(data.size()) & 0xFFFF);
        PutLE16(s, uint32_t(data.size()) >> 16);
        s += data;
    }
    return s;
}

// Writes 256 entries whatever the input: missing colours become black and extra ones are ignored.
std::string EncodePalette(const std::vector<Rgb>& colours) {
    std::string s;
    for (int i = 0; i < 256; i++) {
        Rgb c = i < int(colours.size()) ? colours[size_t(i)] : 0;
        // Packs 5 red, 6 green and 5 blue bits; (200, 100, 50) gives 0xCB26.
        PutLE16(s, uint32_t((RedOf(c) >> 3) << 11 | (GreenOf(c) >> 2) << 5 | (BlueOf(c) >> 3)));
    }
    return s;
}
