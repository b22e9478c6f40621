// SPDX-License-Identifier: GPL-3.0-or-later
// UPic, the sprite unit: sprite-set and palette files and the frame decoder.
#include "Draw/UPic.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unordered_map>
#include <utility>

#include "platform/bytes.h"
#include "platform/errorbox.h"
#include "platform/paths.h"

namespace {

constexpr int64_t MaxFramePixels = int64_t(1) << 22;

std::string ReadDataFile(const std::string& fileName) {
    std::string bytes;
    const tReadStatus read = ReadFileLimited(fileName, bytes, MaxDataFileBytes);
    if (read == tReadStatus::notAFile || read == tReadStatus::tooLarge)
        ThrowDamagedFile(fileName, ReadProblem(read, MaxDataFileBytes));
    if (read != tReadStatus::ok) throw DataFileError(fileName, fileName + ": cannot read the file");
    return bytes;
}

// Little-endian reads with the bounds checked against the whole file.
struct treader {
    const std::string& bytes;
    const std::string& name;
    size_t pos = 0;

    void Need(size_t n, const char* what) const {
        if (n > bytes.size() || pos > bytes.size() - n) ThrowDamagedFile(name, std::string(what) + " runs past the end");
    }
    uint8_t U8(const char* what) {
        Need(1, what);
        return uint8_t(bytes[pos++]);
    }
    uint16_t U16(const char* what) {
        Need(2, what);
        uint16_t v = GetLE16(bytes, pos);
        pos += 2;
        return v;
    }
    int32_t I32(const char* what) {
        Need(4, what);
        int32_t v = int32_t(GetLE32(bytes, pos));
        pos += 4;
        return v;
    }
    std::vector<uint8_t> Bytes(size_t n, const char* what) {
        Need(n, what);
        std::vector<uint8_t> v(bytes.begin() + ptrdiff_t(pos), bytes.begin() + ptrdiff_t(pos + n));
        pos += n;
        return v;
    }
};

// Walks the runs the way the decoder will, so that drawing never has to
// check for the end of the data: the stream must cover every pixel.
bool StreamCoversFrame(const tgmxframe& f) {
    const int64_t total = int64_t(f.width) * f.height;
    const uint8_t* p = f.data.data();
    const uint8_t* end = p + f.data.size();
    int64_t covered = 0;
    while (covered < total) {
        if (p == end) return false;
        const uint8_t c = *p++;
        if (c < 0x80) {
            covered += c;
        } else if (c < 0xC0) {
            if (p == end) return false;
            p++;
            covered += c - 0x80;
        } else {
            const int n = c - 0xC0;
            if (end - p < n) return false;
            p += n;
            covered += n;
        }
    }
    return true;
}

// Lays the runs out as opaque spans per row. Runs carry on from one row into
// the next; what lies beyond the last pixel is never read.
void BuildSpans(tgmxframe& f) {
    const int w = f.width, h = f.height;
    f.rowSpans.assign(size_t(h) + 1, 0);
    f.spans.clear();
    f.indices.clear();
    if (w == 0 || h == 0) return;
    const uint8_t* p = f.data.data();
    int row = 0, col = 0;
    bool open = false;  // the last span of this row can still grow
    auto put = [&](uint8_t index) {
        if (!open) {
            f.spans.push_back({uint16_t(row), uint16_t(col), 0, uint32_t(f.indices.size())});
            open = true;
        }
        f.spans.back().len++;
        f.indices.push_back(index);
        if (++col == w) {
            col = 0;
            open = false;
            f.rowSpans[size_t(++row)] = uint32_t(f.spans.size());
        }
    };
    while (row < h) {
        const uint8_t c = *p++;
        if (c < 0x80) {
            for (int n = c; n > 0 && row < h; n--) {
                open = false;
                if (++col == w) {
                    col = 0;
                    f.rowSpans[size_t(++row)] = uint32_t(f.spans.size());
                }
            }
        } else if (c < 0xC0) {
            const uint8_t index = *p++;
            for (int n = c - 0x80; n > 0 && row < h; n--) put(index);
        } else {
            const int n = c - 0xC0;
            for (int k = 0; k < n && row < h; k++) put(p[k]);
            p += n;
        }
    }
}

}  // namespace

std::unique_ptr<tgmx> ParseGmx(const std::string& bytes, const std::string& name) {
    if (bytes.empty()) return nullptr;
    treader in{bytes, name, 4};
    const uint16_t blockLen = in.U16("the header");
    in.Need(blockLen, "the header block");
    in.pos += blockLen;
    auto set = std::make_unique<tgmx>();
    set->format = in.U8("the header");
    set->count = in.U16("the header");
    // Every frame takes at least its header words: a count the file cannot
    // hold is refused before any frame is set up.
    constexpr size_t MinFrameBytes = 2 + 2 + 2 + 4;
    if (size_t(set->count) > (bytes.size() - in.pos) / MinFrameBytes)
        ThrowDamagedFile(name, std::to_string(set->count) + " frames do not fit in the file");
    set->frames.resize(set->count);
    for (int k = 0; k < set->count; k++) {
        tgmxframe& f = set->frames[size_t(k)];
        const std::string what = "frame " + std::to_string(k + 1);
        const uint16_t hlen = in.U16(what.c_str());
        if (hlen != 0) {
            if (hlen < 4) ThrowDamagedFile(name, what + " has a header block shorter than 4 bytes");
            f.header = in.Bytes(hlen, what.c_str());
            f.offsetX = int16_t(GetLE16(f.header.data()));
            f.offsetY = int16_t(GetLE16(f.header.data() + 2));
        }
        f.width = in.U16(what.c_str());
        f.height = in.U16(what.c_str());
        f.size = in.I32(what.c_str());
        if (f.size < 0) ThrowDamagedFile(name, what + " has a negative data size");
        if (f.size > 0) f.data = in.Bytes(size_t(f.size), what.c_str());
        if (set->format == GmxFormatRle) {
            // Runs of skipped pixels cost a byte per 127, so a few bytes could
            // claim a frame of billions of pixels; laid out for drawing, that
            // would take gigabytes. No figure comes near this.
            if (int64_t(f.width) * f.height > MaxFramePixels)
                ThrowDamagedFile(name, what + " is larger than " + std::to_string(MaxFramePixels) + " pixels");
            if (!StreamCoversFrame(f)) ThrowDamagedFile(name, what + ": the pixel data ends before the frame is complete");
            BuildSpans(f);
        }
    }
    return set;
}

std::unique_ptr<tpal16> ParsePal16(const std::string& bytes, const std::string& name) {
    if (bytes.empty()) return nullptr;
    if (bytes.size() <= 4) ThrowDamagedFile(name, "a palette needs more than 4 bytes");
    if (bytes.size() > 2 * 512) ThrowDamagedFile(name, "a palette holds at most 512 colours");
    auto pal = std::make_unique<tpal16>();
    pal->fill(0);
    for (size_t i = 0; i < bytes.size(); i++) (*pal)[i / 2] |= uint16_t(uint8_t(bytes[i]) << (8 * (i % 2)));
    return pal;
}

std::unique_ptr<tgmx> LoadGmx(const std::string& fileName) { return ParseGmx(ReadDataFile(fileName), fileName); }

std::unique_ptr<tpal16> LoadPal16(const std::string& fileName) { return ParsePal16(ReadDataFile(fileName), fileName); }

// A figure is drawn with one of a few palettes (twelve owner colours per
// kind, the room's shadow), hundreds of times a second, so each frame is
// looked up in a palette once and then only copied. A palette is known by
// its colours, not by where it lies: every figure of one colour shares the
// coloured frames, and a palette changed in place is never drawn stale.
struct tgmxcolours {
    using tcolours = std::array<uint16_t, 256>;
    struct tentry {
        tcolours pal;
        std::vector<std::vector<uint16_t>> frames;  // empty until first drawn
    };
    std::vector<std::unique_ptr<tentry>> entries;
    std::unordered_map<const tpal16*, tentry*> byAddress;
    const tpal16* lastPal = nullptr;
    tentry* last = nullptr;
};

namespace {

bool SameColours(const tgmxcolours::tcolours& a, const tpal16& b) {
    return std::memcmp(a.data(), b.data(), sizeof a) == 0;
}

// The colours of every index of frame `frame` in palette `pal`, in the order
// of the frame's indices.
const uint16_t* ColouredFrame(const tgmx& set, int32_t frame, const tpal16& pal) {
    if (!set.coloured.p) set.coloured.p = std::make_shared<tgmxcolours>();
    tgmxcolours& c = *set.coloured.p;
    tgmxcolours::tentry* e = nullptr;
    if (c.lastPal == &pal && SameColours(c.last->pal, pal)) {
        e = c.last;
    } else {
        auto at = c.byAddress.find(&pal);
        if (at != c.byAddress.end() && SameColours(at->second->pal, pal)) e = at->second;
        if (!e) {
            for (auto& entry : c.entries)
                if (SameColours(entry->pal, pal)) e = entry.get();
            if (!e) {
                // Menus and tests draw with palettes of their own; past a
                // bound the cache starts over rather than grow.
                if (c.entries.size() >= 64 || c.byAddress.size() >= 4096) {
                    c.entries.clear();
                    c.byAddress.clear();
                }
                c.entries.push_back(std::make_unique<tgmxcolours::tentry>());
                e = c.entries.back().get();
                std::memcpy(e->pal.data(), pal.data(), sizeof e->pal);
                e->frames.resize(set.frames.size());
            }
            c.byAddress[&pal] = e;
        }
        c.lastPal = &pal;
        c.last = e;
    }
    std::vector<uint16_t>& out = e->frames[size_t(frame - 1)];
    const std::vector<uint8_t>& indices = set.frames[size_t(frame - 1)].indices;
    if (out.size() != indices.size()) {
        out.resize(indices.size());
        for (size_t i = 0; i < indices.size(); i++) out[i] = e->pal[indices[i]];
    }
    return out.data();
}

// Copies n pixels a word at a time; like PutSpan nothing beside the span is touched.
[[gnu::always_inline]] inline void CopySpan(uint16_t* __restrict dst, const uint16_t* __restrict src, uint32_t n) {
    uint32_t i = 0;
    for (; i + 4 <= n; i += 4) std::memcpy(dst + i, src + i, 8);
    if (n & 2) {
        std::memcpy(dst + i, src + i, 4);
        i += 2;
    }
    if (n & 1) dst[i] = src[i];
}

}  // namespace

void DrawGmxFrame(const tpixels16& picture, int32_t x, int32_t y, const tpal16* pal, int32_t frame, const tgmx* set) {
    if (!set || !pal || !picture.row0 || set->format != GmxFormatRle) return;
    if (frame < 1 || frame > set->count || size_t(frame) > set->frames.size()) return;
    const tgmxframe& f = set->frames[size_t(frame - 1)];
    const int64_t fx = int64_t(x) + f.offsetX, fy = int64_t(y) + f.offsetY;
    const int64_t w = f.width, h = f.height;
    if (w == 0 || h == 0 || f.rowSpans.size() != size_t(h) + 1) return;
    if (fx >= picture.width || fy >= picture.height || fx + w <= 0 || fy + h <= 0) return;

    // Visible columns and rows, in the frame's own coordinates.
    const int64_t left = std::max<int64_t>(-fx, 0), right = std::min<int64_t>(w, picture.width - fx);
    const int64_t top = std::max<int64_t>(-fy, 0), bottom = std::min<int64_t>(h, picture.height - fy);
    const tgmxframe::tspan* __restrict spans = f.spans.data();
    const uint16_t* __restrict colours = ColouredFrame(*set, frame, *pal);
    uint8_t* const row0 = picture.row0;
    const ptrdiff_t step = picture.step;
    // Rows cut off above or below only shorten the list of spans; only a
    // frame cut at the left or right needs each span clipped. Nearly every
    // figure stands wholly inside the picture and takes the plain loop.
    const uint32_t first = f.rowSpans[size_t(top)], last = f.rowSpans[size_t(bottom)];
    if (left == 0 && right == w) {
        // The spans' colours lie back to back, so one pointer walks them all.
        uint16_t* const base = reinterpret_cast<uint16_t*>(row0 + (fy + top) * step) + fx;
        const ptrdiff_t stepPixels = step / ptrdiff_t(sizeof(uint16_t));
        const uint16_t* src = colours + (first < last ? spans[first].first : 0);
        for (uint32_t k = first; k < last; k++) {
            const tgmxframe::tspan s = spans[k];
            CopySpan(base + (s.row - top) * stepPixels + s.col, src, s.len);
            src += s.len;
        }
        return;
    }
    for (uint32_t k = first; k < last; k++) {
        const tgmxframe::tspan s = spans[k];
        const int64_t a = std::max<int64_t>(s.col, left), b = std::min<int64_t>(int64_t(s.col) + s.len, right);
        if (a >= b) continue;
        uint16_t* dst = reinterpret_cast<uint16_t*>(row0 + (fy + s.row) * step) + (fx + a);
        CopySpan(dst, colours + s.first + (a - s.col), uint32_t(b - a));
    }
}

void LoadFigureSets() {
    struct tentry {
        std::unique_ptr<tgmx>* set;
        std::unique_ptr<tpal16>* pal;
        const char* file;
    };
    const tentry files[] = {
        {&CopSet, nullptr, "Gmx/polda.gmx"},          {&CopShadowSet, nullptr, "Gmx/polda-s.gmx"},
        {nullptr, &CopPal, "Gmx/polda.p16"},          {&CopFallSet, nullptr, "Gmx/poldapad.gmx"},
        {&CopFallShadowSet, nullptr, "Gmx/poldapad-s.gmx"}, {nullptr, &CopFallPal, "Gmx/poldapad.p16"},
        {&CrookSet, nullptr, "Gmx/lump.gmx"},         {&CrookShadowSet, nullptr, "Gmx/lump-s.gmx"},
        {nullptr, &CrookPal, "Gmx/lump.p16"},         {&CrookFallSet, nullptr, "Gmx/lumppad.gmx"},
        {&CrookFallShadowSet, nullptr, "Gmx/lumppad-s.gmx"}, {nullptr, &CrookFallPal, "Gmx/lumppad.p16"},
    };
    for (const tentry& e : files) {
        if (e.set) *e.set = LoadGmx(DataPath(e.file));
        else *e.pal = LoadPal16(DataPath(e.file));
    }
}

void LoadBetweenFigureSets() {
    const std::pair<std::unique_ptr<tgmx>*, const char*> files[] = {
        {&CopBetweenSet, "Gmx/poldamezi.gmx"},
        {&CopBetweenShadowSet, "Gmx/poldamezi-s.gmx"},
        {&CrookBetweenSet, "Gmx/lumpmezi.gmx"},
        {&CrookBetweenShadowSet, "Gmx/lumpmezi-s.gmx"},
    };
    bool whole = true;
    for (const auto& [set, file] : files) {
        const std::string path = DataPath(file);
        std::error_code missing;
        if (!std::filesystem::exists(path, missing)) {
            whole = false;
            continue;
        }
        try {
            *set = LoadGmx(path);
            if (*set && (*set)->count != BetweenPoseCount)
                ThrowDamagedFile(path, std::to_string((*set)->count) + " frames instead of " +
                                           std::to_string(BetweenPoseCount));
        } catch (const DataFileError& e) {
            std::fprintf(stderr, "hlidka: %s (the figures move in coarser steps)\n", e.what());
            set->reset();
        }
        whole = whole && *set;
    }
    if (!whole)
        for (const auto& [set, file] : files) set->reset();
}
