// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The QR code of the phones' address, as a square of dark and light modules.
#include <cstdint>
#include <string>
#include <vector>

struct tqrcode {
    int size = 0;                // modules per side; 0 when the text could not be coded
    std::vector<uint8_t> dark;   // size * size, row by row, 1 for a dark module
    bool Dark(int x, int y) const { return dark[size_t(y) * size_t(size) + size_t(x)] != 0; }
};

// Medium error correction: a screen seen at an angle or with a glare spot
// still reads.
tqrcode MakeQrCode(const std::string& text);
