// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/glyphs.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

namespace {
// Finds a regular and a bold font file through fontconfig, opens both with FreeType, and turns
// code points into coverage bitmaps and line metrics. Everything hangs on one shared state: the
// first request opens the faces, and that outcome, good or bad, stands for the rest of the run.
// Lookups go to a cache first; on a miss they set the face to the wanted size, then rasterise or
// measure and store the result. A face holds one size at a time, so its size must be set before
// anything is read from it.
struct tface {
    FT_Face face = nullptr;
    bool fakeBold = false;  // the face found has no bold weight of its own
    int currentPoints = 0;
};

struct tfontstate {
    bool tried = false;
    bool ok = false;
    std::string error;
    FT_Library library = nullptr;
    tface faces[2];  // regular, bold
    // Entries are never erased and the map keeps its elements in place when it grows, so a pointer
    // FindGlyph returned stays valid.
    std::unordered_map<uint64_t, tglyph> glyphs;
    std::unordered_map<uint32_t, tfontmetrics> metrics;
};
tfontstate font;

// Sizes outside this range are caller mistakes; clamping keeps a glyph bitmap sane.
int ClampPoints(int points) { return std::clamp(points, 1, 400); }

// Fontconfig answers with the nearest font it has, not necessarily one of these families or
// weights; the family added first is preferred. Both substitution steps must come before the
// match. An empty result means no file was found.
std::string MatchFontFile(bool bold, int* index) {
    std::string path;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>("DejaVu Sans"));
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    if (match) {
        FcChar8* file = nullptr;
        // The string belongs to the match, so it is copied before the pattern is destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
            path = reinterpret_cast<const char*>(file);
        if (FcPatternGetInteger(match, FC_INDEX, 0, index) != FcResultMatch) *index = 0;
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    return path;
}

// Hands everything back at exit, so leak checkers see only the game's own leaks.
void CloseFaces() {
    // Faces go before the library: FT_Done_FreeType frees the faces still open, and closing one
    // afterwards would touch freed memory.
    for (tface& f : font.faces)
        if (f.face) FT_Done_Face(f.face), f.face = nullptr;
    if (font.library) FT_Done_FreeType(font.library), font.library = nullptr;
    FcFini();
}

bool OpenFaces() {
    if (font.tried) return font.ok;
    font.tried = true;
    // Registered before anything is opened, so a start that fails halfway is cleaned up too.
    std::atexit(CloseFaces);
    if (!FcInit()) {
        font.error = "cannot start fontconfig";
        return false;
    }
    if (FT_Init_FreeType(&font.library) != 0) {
        font.error = "cannot start FreeType";
        return false;
    }
    for (int b = 0; b < 2; ++b) {
        int index = 0;
        std::string path = MatchFontFile(b == 1, &index);
        if (path.empty() || FT_New_Face(font.library, path.c_str(), index, &font.faces[b].face) != 0) {
            font.error = "no usable sans-serif font found (install fonts-dejavu-core)";
            return false;
        }
        font.faces[b].fakeBold = b == 1 && !(font.faces[b].face->style_flags & FT_STYLE_FLAG_BOLD);
        FT_Select_Charmap(font.faces[b].face, FT_ENCODING_UNICODE);
    }
    font.ok = true;
    return true;
}

tface* FaceAt(int points, bool bold) {
    if (!OpenFaces()) return nullptr;
    tface& f = font.faces[bold ? 1 : 0];
    if (f.currentPoints != points) {
        // FreeType takes sizes in 64ths of a point: 12 points is 768, which at 96 pixels per inch
        // makes 16 pixels. The width of 0 means the same as the height.
        FT_Set_Char_Size(f.face, 0, FT_F26Dot6(points) * 64, 96, 96);
        f.currentPoints = points;
    }
    return &f;
}

// The code point fills the low 32 bits, bold is bit 32 and the size sits above it, so no two
// requests share a key: 12 points, bold, 0x41 gives 0x1900000041.
uint64_t GlyphKey(int points, bool bold, uint32_t cp) {
    return (uint64_t(points) << 33) | (uint64_t(bold) << 32) | cp;
}
}  // namespace

bool GlyphsAvailable(std::string* error) {
    bool ok = OpenFaces();
    if (!ok && error) *error = font.error;
    return ok;
}

const tglyph* FindGlyph(int points, bool bold, uint32_t codepoint) {
    points = ClampPoints(points);
    uint64_t key = GlyphKey(points, bold, codepoint);
    auto it = font.glyphs.find(key);
    if (it != font.glyphs.end()) return &it->second;
    tface* f = FaceAt(points, bold);
    if (!f) return nullptr;

    tglyph g;
    FT_UInt index = FT_Get_Char_Index(f->face, codepoint);
    // Light hinting keeps the letters' own shapes and still lands stems on whole pixels.
    if (FT_Load_Glyph(f->face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) == 0) {
        FT_GlyphSlot slot = f->face->glyph;
        // Thickening works on the outline, so it has to precede rendering.
        if (f->fakeBold) FT_GlyphSlot_Embolden(slot);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
            const FT_Bitmap& bm = slot->bitmap;
            g.left = slot->bitmap_left;
            g.top = slot->bitmap_top;
            g.width = int(bm.width);
            g.rows = int(bm.rows);
            g.coverage.resize(size_t(g.width) * size_t(g.rows));
            for (int y = 0; y < g.rows; ++y) {
                // A FreeType row may be padded, so the source steps by pitch while the copy is
                // packed to exactly width bytes a row.
                const uint8_t* src = bm.buffer + ptrdiff_t(y) * bm.pitch;
                std::copy(src, src + g.width, g.coverage.begin() + ptrdiff_t(y) * g.width);
            }
        }
        // The advance is in 64ths of a pixel and is rounded to the nearest: 600 gives 9, 608 gives
        // 10. It is set even when rendering fails.
        g.advance = int((slot->advance.x + 32) >> 6);
    }
    // A glyph that failed to load is stored as well, empty and with no advance, so it is not tried
    // again.
    return &font.glyphs.emplace(key, std::move(g)).first->second;
}

tfontmetrics FontMetrics(int points, bool bold) {
    points = ClampPoints(points);
    uint32_t key = uint32_t(points) * 2 + (bold ? 1 : 0);
    auto it = font.metrics.find(key);
    if (it != font.metrics.end()) return it->second;
    tfontmetrics m;
    if (tface* f = FaceAt(points, bold)) {
        const FT_Size_Metrics& sm = f->face->size->metrics;
        // Both parts round up so that no ink is cut off: an ascender of 950 gives 15 pixels. The
        // descender is negative below the baseline, hence the sign change: -241 gives 4.
        m.ascent = int((sm.ascender + 63) >> 6);
        m.descent = int((-sm.descender + 63) >> 6);
        m.height = m.ascent + m.descent;
    }
    font.metrics.emplace(key, m);
    return m;
}
