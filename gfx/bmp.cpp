// SPDX-License-Identifier: GPL-3.0-or-later
#include "gfx/bmp.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>

#include "platform/bytes.h"
#include "platform/errorbox.h"
#include "platform/paths.h"

namespace {
// One colour channel from a bit-field mask, widened to 8 bits.
struct tchannel {
    uint32_t mask = 0;
    // shift ends on the lowest set bit and bits counts the unbroken run of ones above it: mask
    // 0x07E0 gives shift 5 and bits 6.
    int shift = 0, bits = 0;
    explicit tchannel(uint32_t m) : mask(m) {
        // With no bit set, the search for the lowest one would never end; bits stays 0 and Get
        // answers 0.
        if (!m) return;
        while (!((m >> shift) & 1)) ++shift;
        while (shift + bits < 32 && ((m >> (shift + bits)) & 1)) ++bits;
    }
    uint32_t Get(uint32_t v) const {
        if (!bits) return 0;
        uint32_t x = (v & mask) >> shift;
        if (bits >= 8) return x >> (bits - 8);
        // A narrow channel is widened by repeating its bits until at least 8 are there, then
        // keeping the top 8, so full stays full. Five bits of 22 (10110) become 1011010110, which
        // is 726; shifted right by 2 that is 181, and 31 becomes 255.
        uint32_t out = 0;
        for (int have = 0; have < 8; have += bits) out = (out << bits) | x;
        return (out >> (((8 + bits - 1) / bits) * bits - 8)) & 0xFF;
    }
};
}  // namespace

bool TBitmap::LoadFromFile(const std::string& path, std::string* error) {
    std::string d;
    const tReadStatus read = ReadFileLimited(path, d, MaxDataFileBytes);
    // These two outcomes get the damaged-file text with its reason; the other failures share one
    // plain message below.
    if (read == tReadStatus::notAFile || read == tReadStatus::tooLarge) {
        if (error) *error = DamagedFileText(path, ReadProblem(read, MaxDataFileBytes));
        return false;
    }
    if (read != tReadStatus::ok) {
        if (error) *error = path + ": the picture is missing or cannot be read";
        return false;
    }
    return LoadFromBytes(d, path, error);
}

// Decodes into local variables and a new buffer and changes the bitmap only after the last check,
// so a failed load leaves the old picture whole. The result is either 8-bit indices with a palette
// or 5-6-5 words, top row first; path serves only the messages.
bool TBitmap::LoadFromBytes(const std::string& d, const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ": " + why;
        return false;
    };
    if (d.size() < 2 || d[0] != 'B' || d[1] != 'M') return fail("not a BMP picture");
    // 26 bytes cover the file header and the shortest info header, so the offset, the header size
    // and all fields of the 12-byte form can be read without another length check.
    if (d.size() < 14 + 12) return fail("the picture file is truncated");

    uint64_t dataOffset = GetLE32(d, 10);
    uint32_t headerSize = GetLE32(d, 14);
    int64_t w, h;
    int bpp;
    uint32_t compression = 0, coloursUsed = 0;
    size_t paletteAt = 14 + size_t(headerSize), paletteEntry = 4;
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};  // 16-bit files without masks are 5-5-5
    // The short form has 16-bit sides, no compression field and three-byte colour entries without
    // the filler byte.
    if (headerSize == 12) {
        w = GetLE16(d, 18);
        h = int16_t(GetLE16(d, 20));
        bpp = GetLE16(d, 24);
        paletteEntry = 3;
    } else if (headerSize >= 40 && headerSize <= 1024) {
        if (d.size() < 14 + uint64_t(headerSize)) return fail("the picture file is truncated");
        w = int32_t(GetLE32(d, 18));
        h = int32_t(GetLE32(d, 22));
        bpp = GetLE16(d, 28);
        compression = GetLE32(d, 30);
        coloursUsed = GetLE32(d, 46);
        if (compression == 3) {
            // The masks follow a plain 40-byte header and are part of the longer ones.
            size_t at = 14 + 40;
            if (d.size() < at + 12) return fail("the picture file is truncated");
            for (int i = 0; i < 3; ++i) masks[i] = GetLE32(d, at + 4 * size_t(i));
            if (headerSize == 40) paletteAt += 12;
        }
    } else {
        return fail("unknown BMP header");
    }

    // A negative height marks rows stored top first. The height is held in 64 bits, so even
    // -2147483648 can be negated before the range check.
    bool topDown = h < 0;
    if (topDown) h = -h;
    // The sides are tested first, so the product is formed only from values up to kMaxSide and
    // cannot overflow.
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || uint64_t(w) * uint64_t(h) > kMaxPixels)
        return fail("picture size " + std::to_string(w) + " x " + std::to_string(h) + " is out of range");
    bool supported = (bpp == 8 && compression == 0) || (bpp == 24 && compression == 0) ||
                     ((bpp == 16 || bpp == 32) && (compression == 0 || compression == 3));
    if (!supported)
        return fail("unsupported BMP format (" + std::to_string(bpp) + " bits per pixel, compression " +
                    std::to_string(compression) + ")");
    if (bpp == 32 && compression == 0) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;

    // Rows are padded to four bytes: 3 pixels of 24 bits are 72 bits, so a row takes 12 bytes, of
    // which the last row needs only 9.
    uint64_t rowBytes = (uint64_t(w) * uint64_t(bpp) + 31) / 32 * 4;
    uint64_t lastRowBytes = (uint64_t(w) * uint64_t(bpp) + 7) / 8;
    // Some writers leave out the padding of the last row; that is still a whole picture.
    if (dataOffset > d.size() || dataOffset + rowBytes * uint64_t(h - 1) + lastRowBytes > d.size())
        return fail("the picture file is truncated");

    std::array<TColor, 256> palette{};
    if (bpp == 8) {
        // A count of zero means the full 256 entries. With a smaller count the remaining entries
        // stay black, so every index byte still finds a colour.
        uint64_t count = coloursUsed ? coloursUsed : 256;
        if (count > 256) return fail("the colour table is damaged");
        // The table must end before the pixels begin as well as inside the file. A pixel offset
        // that lies before the table leaves no room, and any count then fails.
        if (paletteAt + count * paletteEntry > std::min<uint64_t>(d.size(), std::max<uint64_t>(dataOffset, paletteAt)))
            return fail("the colour table is truncated");
        for (size_t i = 0; i < count; ++i) {
            size_t at = paletteAt + i * paletteEntry;
            // The file stores blue, green, red, while TColor has red in the low byte: bytes 10 20
            // 30 (hex) become 0x102030.
            palette[i] = uint32_t(uint8_t(d[at + 2])) | uint32_t(uint8_t(d[at + 1])) << 8 |
                         uint32_t(uint8_t(d[at])) << 16;
        }
    }

    TPixelFormat newFormat = bpp == 8 ? pf8bit : pf16bit;
    int bytesPer = BytesPerPixel(newFormat);
    auto buffer = std::make_unique<uint8_t[]>(size_t(w) * size_t(h) * size_t(bytesPer));
    tchannel red(masks[0]), green(masks[1]), blue(masks[2]);
    for (int64_t y = 0; y < h; ++y) {
        // Rows are turned to top first here: in a bottom-up file of 3 rows, y = 0 reads stored row
        // 2.
        const uint8_t* src = reinterpret_cast<const uint8_t*>(d.data()) + dataOffset +
                             uint64_t(topDown ? y : h - 1 - y) * rowBytes;
        uint8_t* dst = buffer.get() + size_t(y) * size_t(w) * size_t(bytesPer);
        uint16_t* dst16 = reinterpret_cast<uint16_t*>(dst);
        switch (bpp) {
        case 8:
            std::memcpy(dst, src, size_t(w));
            break;
        case 24:
            for (int64_t x = 0; x < w; ++x, src += 3)
                dst16[x] = uint16_t(((src[2] >> 3) << 11) | ((src[1] >> 2) << 5) | (src[0] >> 3));
            break;
        default:
            for (int64_t x = 0; x < w; ++x) {
                uint32_t v = bpp == 16 ? uint32_t(GetLE16(src)) : GetLE32(src);
                src += bpp / 8;
                dst16[x] = uint16_t(((red.Get(v) >> 3) << 11) | ((green.Get(v) >> 2) << 5) | (blue.Get(v) >> 3));
            }
            break;
        }
    }
    format = newFormat;
    width = int(w);
    height = int(h);
    pixels = std::move(buffer);
    Palette = palette;
    return true;
}

std::string BmpFileHeader(int w, int h, int bits, uint32_t colours, uint32_t imageBytes, uint32_t pixelsPerMetre) {
    // Pixels start at byte 54 without a colour table and at 1078 with 256 entries of four bytes.
    const uint32_t offset = 14 + 40 + colours * 4;
    std::string d;
    d.reserve(offset + imageBytes);
    d += "BM";
    PutLE32(d, offset + imageBytes);
    PutLE32(d, 0);
    PutLE32(d, offset);
    PutLE32(d, 40);
    PutLE32(d, uint32_t(w));
    PutLE32(d, uint32_t(h));  // positive: bottom-up, as most readers expect
    PutLE16(d, 1);
    PutLE16(d, uint16_t(bits));
    PutLE32(d, 0);
    PutLE32(d, imageBytes);
    PutLE32(d, pixelsPerMetre);
    PutLE32(d, pixelsPerMetre);
    PutLE32(d, colours);
    PutLE32(d, 0);
    return d;
}

bool TBitmap::SaveToFile(const std::string& path, std::string* error) const {
    return WriteFileAtomically(path, FileBytes(), error);
}

// An 8-bit picture is written with its palette; a 16-bit one is expanded to 24 bits per pixel,
// since the header written here carries no channel masks.
std::string TBitmap::FileBytes() const {
    bool eight = format == pf8bit;
    int bpp = eight ? 8 : 24;
    uint32_t rowBytes = uint32_t((width * bpp + 31) / 32 * 4);
    uint32_t imageBytes = rowBytes * uint32_t(height);
    std::string d = BmpFileHeader(width, height, bpp, eight ? 256 : 0, imageBytes, 3780);  // 96 dpi
    if (eight)
        for (TColor c : Palette) {
            d += char((c >> 16) & 0xFF);
            d += char((c >> 8) & 0xFF);
            d += char(c & 0xFF);
            d += char(0);
        }
    for (int y = height - 1; y >= 0; --y) {
        const uint8_t* row = ScanLine(y);
        size_t start = d.size();
        if (eight) {
            d.append(reinterpret_cast<const char*>(row), size_t(width));
        } else {
            const uint16_t* p = reinterpret_cast<const uint16_t*>(row);
            for (int x = 0; x < width; ++x) {
                TColor c = ColorFrom565(p[x]);
                d += char((c >> 16) & 0xFF);
                d += char((c >> 8) & 0xFF);
                d += char(c & 0xFF);
            }
        }
        // Fills the row up to its padded length: 3 pixels of 24 bits have added 9 bytes, so 3
        // zeros follow.
        d.append(rowBytes - (d.size() - start), '\0');
    }
    return d;
}
