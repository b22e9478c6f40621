// SPDX-License-Identifier: GPL-3.0-or-later
#include "gfx/room.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <sstream>
#include <vector>

#include "Draw/UPic.h"
#include "gfx/colours.h"
#include "platform/errorbox.h"
#include "platform/paths.h"

namespace {

// Loads a room's pictures and colours, orders them as layers and draws those into 16-bit bitmaps.
// LoadRoomGraphics parses the files once per name and pub flag and caches the result;
// UseRoomGraphics copies it into the shared Pics, RoomPal and Layers, which DrawLayer reads.
// Drawing goes through a second cache of opaque pixel runs, filled when a layer is first drawn and
// checked against the current colours on later draws.
constexpr int32_t SurfaceWidth = 800, SurfaceHeight = 600;

// Accepts exactly two numbers: "12 -1" passes, "12 -1 3" does not. Reading into long long lets
// values beyond 32 bits be refused, and a and b are untouched on failure.
bool TwoInts(const std::string& line, int32_t& a, int32_t& b) {
    std::istringstream in(line);
    long long x = 0, y = 0;
    if (!(in >> x >> y)) return false;
    std::string rest;
    if (in >> rest) return false;
    if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) return false;
    a = int32_t(x);
    b = int32_t(y);
    return true;
}

std::string ReadRoomFile(const std::string& fileName, size_t maxBytes) {
    std::string bytes;
    const tReadStatus read = ReadFileLimited(fileName, bytes, maxBytes);
    if (read == tReadStatus::ok) return bytes;
    if (read == tReadStatus::missing || read == tReadStatus::failed)
        throw DataFileError(fileName, fileName + ": cannot read the file");
    // Throws, which is why no return follows.
    ThrowDamagedFile(fileName, ReadProblem(read, maxBytes));
}

// Pictures lie beside the list: a name that could lead anywhere else is refused.
bool PlainFileName(const std::string& name) {
    // The explicit length 3 makes the zero byte part of the forbidden set; without it the string
    // would end before that byte.
    return !name.empty() && name.find_first_of(std::string("/\\\0", 3)) == std::string::npos &&
           name.find("..") == std::string::npos;
}

}  // namespace

// Each picture takes four lines: name, two depths, position, and one that is not looked at. Any
// fault throws, so a caller never gets a partly filled list.
tpiclist ParsePictureList(const std::string& text, const std::string& fileName, bool pub) {
    const std::vector<std::string> lines = SplitLines(text);
    const std::string folder = [&] {
        const auto slash = fileName.rfind('/');
        return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
    }();
    tpiclist list;
    size_t at = 0;
    for (;;) {
        if (at >= lines.size()) ThrowDamagedFile(fileName, "the list does not end with END");
        if (lines[at] == "END") break;
        if (list.count == MaxPics) ThrowDamagedFile(fileName, "more than " + std::to_string(MaxPics) + " pictures");
        const std::string where = "picture " + std::to_string(list.count + 1);
        if (at + 2 >= lines.size()) ThrowDamagedFile(fileName, where + " is cut short, or the list does not end with END");
        // Entries count from 1, and slot 0 is unused; Layers follows the same numbering. The
        // MaxPics test above has to come before this step.
        tpic& p = list.pics[++list.count];
        p.name = lines[at];
        if (!PlainFileName(p.name))
            ThrowDamagedFile(fileName, where + ": the picture name must be a plain file name in the same folder");
        if (!TwoInts(lines[at + 1], p.depth, p.leftDepth)) ThrowDamagedFile(fileName, where + ": two depths expected");
        int32_t listedX = 0, listedY = 0;
        if (!TwoInts(lines[at + 2], listedX, listedY)) ThrowDamagedFile(fileName, where + ": a position expected");
        // Worked out in 64 bits: a position near the ends of the 32-bit range
        // must not wrap round into the screen.
        const int64_t x = int64_t(listedX) - (pub ? PubShiftX : 0), y = int64_t(listedY) - (pub ? PubShiftY : 0);
        if (x < 0 || y < 0 || x > SurfaceWidth || y > SurfaceHeight)
            ThrowDamagedFile(fileName, where + " (" + p.name + ") does not fit the 800 x 600 screen");
        p.x = int32_t(x);
        p.y = int32_t(y);
        const std::string bmpName = folder + p.name + ".bmp";
        p.bmp = std::make_shared<TBitmap>();
        std::string error;
        if (!p.bmp->LoadFromFile(bmpName, &error))
            throw DataFileError(bmpName, error.empty() ? bmpName + ": cannot read the picture" : error);
        if (p.bmp->PixelFormat() != pf8bit) ThrowDamagedFile(bmpName, "not an 8-bit indexed picture");
        p.width = p.bmp->Width();
        p.height = p.bmp->Height();
        // A corner at 800 or 600 passed the earlier test, but one pixel of width or height already
        // puts it over the edge here.
        if (p.width <= 0 || p.height <= 0 || int64_t(p.x) + p.width > SurfaceWidth ||
            int64_t(p.y) + p.height > SurfaceHeight)
            ThrowDamagedFile(fileName, where + " (" + p.name + ") does not fit the 800 x 600 screen");
        at += 4;
    }
    int32_t layers = 0;
    // A left depth of -1 means a picture drawn whole, as one layer; any other value splits it into
    // two halves with depths of their own. Checking the total here means BuildLayers never has to
    // cut a parsed list short.
    for (int i = 1; i <= list.count; i++) layers += list.pics[i].leftDepth == -1 ? 1 : 2;
    if (layers > MaxLayers) ThrowDamagedFile(fileName, "more than " + std::to_string(MaxLayers) + " layers");
    return list;
}

std::array<uint16_t, 256> ParseRoomPalette(const std::string& bytes, const std::string& fileName) {
    // Bytes after the first 768 are ignored.
    if (bytes.size() < 768) ThrowDamagedFile(fileName, "a colour table needs 768 bytes");
    std::array<uint16_t, 256> pal{};
    for (size_t i = 0; i < 256; i++)
        pal[i] = Rgb16(uint8_t(bytes[3 * i]), uint8_t(bytes[3 * i + 1]), uint8_t(bytes[3 * i + 2]));
    return pal;
}

namespace {

// The pub flag is part of the key because it shifts the positions stored in the list.
struct troomcache {
    std::string name;
    bool pub = false;
    tpiclist list;
    std::array<uint16_t, 256> pal{};
};
std::vector<troomcache> roomCache;

void SetShadowColour(bool pub) {
    if (!ShadowPal) ShadowPal = std::make_unique<tpal16>();
    ShadowPal->fill(pub ? Rgb16(64, 8, 8) : Rgb16(72, 52, 24));
}

}  // namespace

void BuildLayers() {
    LayerCount = 0;
    for (int32_t i = 1; i <= PicCount; i++) {
        const tpic& p = Pics[i];
        if (p.leftDepth == -1) {
            if (LayerCount == MaxLayers) break;
            Layers[++LayerCount] = {i, PartWhole, p.depth};
        } else {
            if (LayerCount + 2 > MaxLayers) break;
            Layers[++LayerCount] = {i, PartRight, p.depth};
            Layers[++LayerCount] = {i, PartLeft, p.leftDepth};
        }
    }
}

// A bubble sort into ascending depth. Only a strictly greater depth is swapped, so layers of equal
// depth keep the order BuildLayers gave them, and overlapping pictures do not change places.
void SortLayers() {
    for (int32_t pass = LayerCount - 1; pass >= 1; pass--)
        for (int32_t k = 1; k <= pass; k++)
            if (Layers[k].depth > Layers[k + 1].depth) std::swap(Layers[k], Layers[k + 1]);
}

void LoadRoomGraphics(const std::string& name, bool pub) {
    const troomcache* room = nullptr;
    for (const troomcache& r : roomCache)
        if (r.name == name && r.pub == pub) room = &r;
    if (!room) {
        troomcache loaded;
        loaded.name = name;
        loaded.pub = pub;
        // Both files are read before anything changes, so a damaged room
        // leaves the one already loaded as it was.
        const std::string list = DataPath("Graphics/" + name + ".dat"), table = DataPath("Graphics/" + name + ".act");
        loaded.list = ParsePictureList(ReadRoomFile(list, MaxListBytes), list, pub);
        loaded.pal = ParseRoomPalette(ReadRoomFile(table, MaxColourTableBytes), table);
        roomCache.push_back(std::move(loaded));
        // Taken after push_back, which may move the stored rooms; the pointer is used at once and
        // not kept.
        room = &roomCache.back();
    }
    UseRoomGraphics(room->list, room->pal, pub);
}

// The order matters: BuildLayers reads Pics and PicCount, and SortLayers arranges what it built.
// The pictures themselves are shared with the given list, not copied.
void UseRoomGraphics(const tpiclist& list, const std::array<uint16_t, 256>& pal, bool pub) {
    Pics = list.pics;
    PicCount = list.count;
    RoomPal = pal;
    BuildLayers();
    SortLayers();
    SetShadowColour(pub);
}

namespace {
void ForgetLayerSpans();
}

// The room in use stays drawable, since Pics holds its own references to the pictures; its layers
// are converted again on the next draw.
void ForgetRoomGraphics() {
    roomCache.clear();
    ForgetLayerSpans();
}

void DrawLayer(int32_t k) {
    if (BackBitmap) DrawLayer(*BackBitmap, k);
}

namespace {

// A layer as the picture shows it: the room's colours looked up once, and
// only the opaque runs of every row kept, so drawing is copying. The room's
// colour table is fixed for a match; a layer drawn with other colours, or
// another picture, is converted again. Holding the picture keeps its address
// from being taken by another one while it is known here. (Room pictures are
// only ever read from their files, never drawn into.)
struct tlayerspans {
    std::shared_ptr<const TBitmap> bmp;
    const uint8_t* pixels = nullptr;  // the picture's pixel store when converted
    int32_t from = 0, count = 0, rows = 0;
    std::array<uint16_t, 256> pal{};
    struct tspan {
        int32_t row, col, len;  // col counts from the picture's left edge
        uint32_t first;         // into colours
    };
    std::vector<tspan> spans;
    std::vector<uint16_t> colours;
};
std::vector<tlayerspans> layerSpans;

void ForgetLayerSpans() { layerSpans.clear(); }

// Index 0 is transparent and ends a run. A row 0 0 5 5 0 7 yields a run at column 2 of length 2
// and one at column 5 of length 1, starting at 0 and 2 in colours. Rows are stored in ascending
// order, which DrawLayer relies on.
void ConvertLayer(tlayerspans& c, const std::shared_ptr<TBitmap>& picture, int32_t from, int32_t count, int32_t rows) {
    const TBitmap& bmp = *picture;
    c.bmp = picture;
    c.pixels = bmp.ScanLine(0);
    c.from = from;
    c.count = count;
    c.rows = rows;
    c.pal = RoomPal;
    c.spans.clear();
    c.colours.clear();
    const int32_t end = std::min(from + count, bmp.Width());
    for (int32_t r = 0; r < rows; r++) {
        const uint8_t* src = bmp.ScanLine(r);
        for (int32_t x = std::max(from, 0); x < end;) {
            if (!src[x]) {
                x++;
                continue;
            }
            const int32_t start = x;
            // An index rather than a pointer, because colours may move in memory as it grows.
            const uint32_t first = uint32_t(c.colours.size());
            for (; x < end && src[x]; x++) c.colours.push_back(c.pal[src[x]]);
            c.spans.push_back({r, start, x - start, first});
        }
    }
}

// The returned reference holds only until the next call, which may clear or enlarge the store.
const tlayerspans& LayerSpans(const std::shared_ptr<TBitmap>& bmp, int32_t from, int32_t count, int32_t rows) {
    for (tlayerspans& c : layerSpans)
        if (c.bmp == bmp && c.from == from && c.count == count && c.rows == rows) {
            // Same layer, but its pixel store or the room's colours have changed, so the entry is
            // rebuilt in place.
            if (c.pixels != bmp->ScanLine(0) || c.pal != RoomPal) ConvertLayer(c, bmp, from, count, rows);
            return c;
        }
    // Two rooms of a few dozen layers each; anything beyond that is a test
    // building rooms of its own, and starting over costs only a conversion.
    if (layerSpans.size() >= 4 * MaxLayers) layerSpans.clear();
    layerSpans.emplace_back();
    ConvertLayer(layerSpans.back(), bmp, from, count, rows);
    return layerSpans.back();
}

}  // namespace

void DrawLayer(TBitmap& target, int32_t k) {
    if (k < 1 || k > LayerCount || target.PixelFormat() != pf16bit) return;
    const tlayer& layer = Layers[k];
    if (layer.pic < 1 || layer.pic > PicCount) return;
    const tpic& p = Pics[layer.pic];
    if (!p.bmp || p.bmp->PixelFormat() != pf8bit) return;
    int32_t from = 0, count = p.width;
    if (layer.part == PartLeft) {
        count = p.width / 2;
    } else if (layer.part == PartRight) {
        // The right half takes the odd column: of width 7, the left half has columns 0 to 2 and
        // the right half 3 to 6.
        from = p.width / 2;
        count = p.width - p.width / 2;
    }
    const int32_t rows = std::min(p.height, p.bmp->Height());
    if (count <= 0 || rows <= 0) return;
    const tlayerspans& c = LayerSpans(p.bmp, from, count, rows);
    // Clipped to the target as well, so a picture partly off it cannot write outside.
    const int32_t width = target.Width(), height = target.Height();
    for (const tlayerspans::tspan& s : c.spans) {
        const int32_t ty = p.y + s.row;
        if (ty < 0) continue;
        // Later runs lie on the same row or lower, so nothing after this one can be visible.
        if (ty >= height) break;
        int32_t x0 = p.x + s.col, x1 = x0 + s.len;
        const uint16_t* src = c.colours.data() + s.first;
        if (x0 < 0) {
            // x0 is negative here, so this moves src forward: at x0 = -3 the first three colours
            // are skipped. x1 was worked out before and still marks the true end.
            src -= x0;
            x0 = 0;
        }
        x1 = std::min(x1, width);
        // Catches runs wholly to the left or right of the target, whose length would otherwise be
        // zero or negative.
        if (x0 >= x1) continue;
        std::memcpy(reinterpret_cast<uint16_t*>(target.ScanLine(ty)) + x0, src, size_t(x1 - x0) * sizeof(uint16_t));
    }
}
