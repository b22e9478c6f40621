// SPDX-License-Identifier: GPL-3.0-or-later
#include "gfx/surface.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "gfx/bmp.h"
#include "platform/cp1250.h"
#include "platform/glyphs.h"

TBitmap* BackBitmap = nullptr;
TCanvas* BackCanvas = nullptr;

uint16_t ColorTo565(TColor c) {
    uint32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    return uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

TColor ColorFrom565(uint16_t p) {
    // Widened by repeating the top bits, so full intensity stays full and
    // the value converts back to the same pixel.
    uint32_t r5 = p >> 11, g6 = (p >> 5) & 0x3F, b5 = p & 0x1F;
    uint32_t r = (r5 << 3) | (r5 >> 2), g = (g6 << 2) | (g6 >> 4), b = (b5 << 3) | (b5 >> 2);
    return r | (g << 8) | (b << 16);
}

namespace {
int ColourDistance(TColor a, TColor b) {
    int dr = int(a & 0xFF) - int(b & 0xFF);
    int dg = int((a >> 8) & 0xFF) - int((b >> 8) & 0xFF);
    int db = int((a >> 16) & 0xFF) - int((b >> 16) & 0xFF);
    return dr * dr + dg * dg + db * db;
}

uint8_t NearestIndex(const std::array<TColor, 256>& pal, TColor c) {
    int best = 0, bestD = ColourDistance(pal[0], c);
    for (int i = 1; i < 256 && bestD; ++i) {
        int d = ColourDistance(pal[i], c);
        if (d < bestD) { best = i; bestD = d; }
    }
    return uint8_t(best);
}

}  // namespace

// ---------------------------------------------------------------- TBitmap

TBitmap::TBitmap() : canvas(std::make_unique<TCanvas>(*this)) {}

TBitmap::TBitmap(int w, int h, TPixelFormat f) : format(f), canvas(std::make_unique<TCanvas>(*this)) {
    SetSize(w, h);
}

TBitmap::~TBitmap() = default;

void TBitmap::SetSize(int w, int h) {
    w = std::clamp(w, 0, kMaxSide);
    h = std::clamp(h, 0, kMaxSide);
    width = w;
    height = h;
    size_t bytes = size_t(w) * size_t(h) * size_t(BytesPerPixel(format));
    pixels = bytes ? std::make_unique<uint8_t[]>(bytes) : nullptr;  // value-initialised: all zero
}

void TBitmap::SetPixelFormat(TPixelFormat f) {
    if (f == format) return;
    format = f;
    SetSize(width, height);
}

int TBitmap::RowStep() const { return width * BytesPerPixel(format); }

uint8_t* TBitmap::ScanLine(int row) {
    if (!pixels || row < 0 || row >= height) return nullptr;
    return pixels.get() + ptrdiff_t(row) * RowStep();
}

const uint8_t* TBitmap::ScanLine(int row) const {
    if (!pixels || row < 0 || row >= height) return nullptr;
    return pixels.get() + ptrdiff_t(row) * RowStep();
}

TColor TBitmap::PixelColor(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return clNone;
    const uint8_t* row = ScanLine(y);
    if (format == pf16bit) return ColorFrom565(reinterpret_cast<const uint16_t*>(row)[x]);
    return Palette[row[x]] & 0xFFFFFF;
}

TColor TBitmap::EffectiveTransparentColor() const {
    if (TransparentColor != clNone) return TransparentColor;
    return PixelColor(0, height - 1);
}

// ---------------------------------------------------------------- TCanvas

namespace {
// A colour as the target picture stores it: a 5-6-5 word or a palette index.
uint16_t StoredValue(const TBitmap& bmp, TColor c) {
    if (bmp.PixelFormat() == pf16bit) return ColorTo565(c);
    return NearestIndex(bmp.Palette, c & 0xFFFFFF);
}

struct tspanfiller {
    // The picture's rows as the fills need them, looked up once: shapes are
    // filled a few pixels at a time, thousands of times a frame.
    explicit tspanfiller(TBitmap& bmp)
        : row0(bmp.ScanLine(0)), step(bmp.RowStep()), width(bmp.Width()), height(row0 ? bmp.Height() : 0),
          sixteen(bmp.PixelFormat() == pf16bit) {}
    uint8_t* row0;
    ptrdiff_t step;
    int width, height;
    bool sixteen;
    // Columns x0 to x1 - 1 of row y, clipped to the picture.
    void Fill(int y, int x0, int x1, uint16_t v) const {
        if (y < 0 || y >= height) return;
        x0 = std::max(x0, 0);
        x1 = std::min(x1, width);
        if (x0 >= x1) return;
        uint8_t* row = row0 + y * step;
        // Black and white, the colours of whole screens cleared, are one
        // byte repeated: memset is the fastest fill wherever it is built.
        if (sixteen && (v >> 8) == (v & 0xFF))
            std::memset(row + 2 * x0, v & 0xFF, 2 * size_t(x1 - x0));
        else if (sixteen)
            std::fill(reinterpret_cast<uint16_t*>(row) + x0, reinterpret_cast<uint16_t*>(row) + x1, v);
        else
            std::memset(row + x0, int(v), size_t(x1 - x0));
    }
    void Block(int x0, int y0, int x1, int y1, uint16_t v) const {
        for (int y = std::max(y0, 0); y < std::min(y1, height); ++y) Fill(y, x0, x1, v);
    }
};

int PenWidth(const TPen& p) { return std::clamp(p.Width, 1, 64); }

// Half the width of an ellipse w wide and h high on its row j (from 0 at the
// top), judged at the pixel centre. It depends on the box's size only: the
// row's distance from the centre is a multiple of a half and exact wherever
// the box lies.
double EllipseHalfWidth(int w, int h, int j) {
    double a = w / 2.0, bb = h / 2.0;
    double dy = (j + 0.5 - bb) / bb;
    double k = 1.0 - dy * dy;
    if (k < 0) k = 0;
    return a * std::sqrt(k);
}

// One row of an ellipse of a given box size, as offsets from the floor of
// the box's centre, for a centre on a whole pixel (0) or between two (1).
// Moving the box by whole pixels moves these by as much, except where the
// half width lies within a rounding error of a multiple of a half but not on
// it: such a row (`exact` false) is computed in full every time.
struct tellipserow {
    double hw;
    int lo[2], hi[2];
    bool exact;
};

// The rows of the box sizes drawn so far: the bullets and shadows of a match
// come in a handful of sizes, drawn thousands of times a frame.
const tellipserow* EllipseRows(int w, int h) {
    constexpr int MaxRows = 512, MaxSizes = 64;
    if (h > MaxRows || w > 4 * MaxRows) return nullptr;
    struct tentry {
        int w, h;
        std::vector<tellipserow> rows;
    };
    static std::vector<tentry> sizes;
    static size_t last = 0;
    if (last < sizes.size() && sizes[last].w == w && sizes[last].h == h) return sizes[last].rows.data();
    for (size_t i = 0; i < sizes.size(); ++i)
        if (sizes[i].w == w && sizes[i].h == h) {
            last = i;
            return sizes[i].rows.data();
        }
    if (sizes.size() >= MaxSizes) sizes.clear();
    tentry e{w, h, std::vector<tellipserow>(size_t(h))};
    for (int j = 0; j < h; ++j) {
        tellipserow& row = e.rows[size_t(j)];
        row.hw = EllipseHalfWidth(w, h, j);
        const double twice = 2 * row.hw, off = std::fabs(twice - std::nearbyint(twice));
        row.exact = off == 0 || off > 1e-6;
        for (int half = 0; half < 2; ++half) {
            const double cx = half * 0.5;
            row.lo[half] = int(std::ceil(cx - row.hw - 0.5));
            row.hi[half] = int(std::floor(cx + row.hw - 0.5)) + 1;
        }
    }
    sizes.push_back(std::move(e));
    last = sizes.size() - 1;
    return sizes.back().rows.data();
}

// Horizontal extent of an ellipse filling the box [l, r) x [t, b) on row y,
// judged at pixel centres; empty when x0 >= x1. `rows`, when given, holds
// the rows of the box's size.
void EllipseSpan(int l, int t, int r, int b, int y, int& x0, int& x1, const tellipserow* rows = nullptr) {
    x0 = x1 = 0;
    if (y < t || y >= b) return;
    const tellipserow* row = rows ? rows + (y - t) : nullptr;
    if (row && row->exact) {
        const int base = (l + r) >> 1, half = (l + r) & 1;
        x0 = base + row->lo[half];
        x1 = base + row->hi[half];
    } else {
        double cx = (l + r) / 2.0;
        double hw = row ? row->hw : EllipseHalfWidth(r - l, b - t, y - t);
        x0 = int(std::ceil(cx - hw - 0.5));
        x1 = int(std::floor(cx + hw - 0.5)) + 1;
    }
    // An even-wide ellipse can miss both middle pixels on its flattest rows;
    // they still belong to it, or the outline would have a gap.
    if (x0 >= x1) {
        x0 = std::max(((l + r) >> 1) - 1, l);
        x1 = std::min(x0 + 2, r);
    }
}
// What row y of an ellipse in the box [l, r) x [t, b) drawn with a pen w
// wide covers: pen from s0 to i0 and from i1 to s1, the inside between;
// all pen when i0 >= i1, nothing when s0 >= s1.
struct tellipseseg {
    int s0, i0, i1, s1;
};

tellipseseg EllipseRow(int l, int t, int r, int b, int y, int w, const tellipserow* rows) {
    tellipseseg seg{0, 0, 0, 0};
    EllipseSpan(l, t, r, b, y, seg.s0, seg.s1, rows);
    if (seg.s0 >= seg.s1) return seg;
    // Inside the outline is what the rows within a pen width above and
    // below also cover, moved in by a pen width from the sides.
    int i0 = seg.s0 + w, i1 = seg.s1 - w;
    for (int k = 1; k <= w && i0 < i1; ++k) {
        int a0, a1, b0, b1;
        EllipseSpan(l, t, r, b, y - k, a0, a1, rows);
        EllipseSpan(l, t, r, b, y + k, b0, b1, rows);
        if (a0 >= a1 || b0 >= b1) {
            i0 = i1;
            break;
        }
        i0 = std::max({i0, a0, b0});
        i1 = std::min({i1, a1, b1});
    }
    seg.i0 = i0;
    seg.i1 = i1;
    return seg;
}

// Every row of an ellipse of one size and pen, from its box's left edge, so
// a bullet is drawn by a lookup per row. Valid for any place (`shifts`) only
// when every row of the size is.
struct tellipseshape {
    int w, h, pen;
    bool shifts;
    std::vector<tellipseseg> rows;
};

const tellipseshape* EllipseShape(int w, int h, int pen) {
    constexpr int MaxRows = 512, MaxShapes = 64;
    if (h > MaxRows || w > 4 * MaxRows) return nullptr;
    static std::vector<tellipseshape> shapes;
    static size_t last = 0;
    auto same = [&](const tellipseshape& e) { return e.w == w && e.h == h && e.pen == pen; };
    if (last < shapes.size() && same(shapes[last])) return &shapes[last];
    for (size_t i = 0; i < shapes.size(); ++i)
        if (same(shapes[i])) {
            last = i;
            return &shapes[i];
        }
    if (shapes.size() >= MaxShapes) shapes.clear();
    const tellipserow* rows = EllipseRows(w, h);
    tellipseshape e{w, h, pen, rows != nullptr, std::vector<tellipseseg>(size_t(h))};
    for (int j = 0; rows && j < h; ++j) e.shifts = e.shifts && rows[j].exact;
    for (int j = 0; j < h; ++j) e.rows[size_t(j)] = EllipseRow(0, 0, w, h, j, pen, rows);
    shapes.push_back(std::move(e));
    last = shapes.size() - 1;
    return &shapes.back();
}
}  // namespace

TColor TCanvas::Pixel(int x, int y) const { return bmp.PixelColor(x, y); }

void TCanvas::FillRect(const TRect& r) {
    if (Brush.Style == bsClear) return;
    tspanfiller(bmp).Block(r.left, r.top, r.right, r.bottom, StoredValue(bmp, Brush.Color));
}

namespace {
// Puts a box's corners in order; false when it is empty.
bool OrderCorners(int& x1, int& y1, int& x2, int& y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    return x1 != x2 && y1 != y2;
}
}  // namespace

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    if (!OrderCorners(x1, y1, x2, y2)) return;
    tspanfiller f(bmp);
    int w = PenWidth(Pen);
    if (Brush.Style == bsSolid) f.Block(x1 + w, y1 + w, x2 - w, y2 - w, StoredValue(bmp, Brush.Color));
    // The pen stays inside the rectangle, so its corners are the given ones.
    uint16_t pen = StoredValue(bmp, Pen.Color);
    f.Block(x1, y1, x2, std::min(y1 + w, y2), pen);
    f.Block(x1, std::max(y2 - w, y1), x2, y2, pen);
    f.Block(x1, y1, std::min(x1 + w, x2), y2, pen);
    f.Block(std::max(x2 - w, x1), y1, x2, y2, pen);
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    if (!OrderCorners(x1, y1, x2, y2)) return;
    tspanfiller f(bmp);
    int w = PenWidth(Pen);
    uint16_t pen = StoredValue(bmp, Pen.Color), brush = StoredValue(bmp, Brush.Color);
    int top = std::max(y1, -w), bottom = std::min(y2, bmp.Height() + w);
    if (top >= bottom) return;
    auto draw = [&](int y, const tellipseseg& s, int dx) {
        if (s.s0 >= s.s1) return;
        if (s.i0 >= s.i1) {
            f.Fill(y, dx + s.s0, dx + s.s1, pen);
            return;
        }
        f.Fill(y, dx + s.s0, dx + s.i0, pen);
        f.Fill(y, dx + s.i1, dx + s.s1, pen);
        if (Brush.Style == bsSolid) f.Fill(y, dx + s.i0, dx + s.i1, brush);
    };
    // Boxes far outside any picture are left to the plain computation.
    const bool near = std::abs(x1) < (1 << 24) && std::abs(x2) < (1 << 24);
    const tellipseshape* shape = near ? EllipseShape(x2 - x1, y2 - y1, w) : nullptr;
    if (shape && shape->shifts) {
        for (int y = top; y < bottom; ++y) draw(y, shape->rows[size_t(y - y1)], x1);
        return;
    }
    const tellipserow* rows = near ? EllipseRows(x2 - x1, y2 - y1) : nullptr;
    for (int y = top; y < bottom; ++y) draw(y, EllipseRow(x1, y1, x2, y2, y, w, rows), 0);
}

void TCanvas::MoveTo(int x, int y) {
    penX = x;
    penY = y;
}

void TCanvas::LineTo(int x, int y) {
    tspanfiller f(bmp);
    int w = PenWidth(Pen);
    int off = (w - 1) / 2;
    uint16_t v = StoredValue(bmp, Pen.Color);
    int x0 = penX, y0 = penY;
    int dx = std::abs(x - x0), dy = -std::abs(y - y0);
    int sx = x0 < x ? 1 : -1, sy = y0 < y ? 1 : -1;
    int err = dx + dy;
    // Bresenham's walk, stopping before the end point.
    // A wide pen thickens across the line's main direction only, so the end
    // pixel stays out for it too.
    bool flat = dx >= -dy;
    while (x0 != x || y0 != y) {
        if (w == 1) f.Fill(y0, x0, x0 + 1, v);
        else if (flat) f.Block(x0, y0 - off, x0 + 1, y0 - off + w, v);
        else f.Fill(y0, x0 - off, x0 - off + w, v);
        int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x0 += sx; }
        if (e2 <= dx) { err += dx; y0 += sy; }
    }
    penX = x;
    penY = y;
}

int TCanvas::TextWidth(const std::string& text) {
    int width = 0;
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = NextCodePoint(text, i);
        if (cp < 32) continue;
        if (const tglyph* g = FindGlyph(Font.Size, Font.Bold, cp)) width += g->advance;
    }
    return width;
}

int TCanvas::TextHeight(const std::string&) { return FontMetrics(Font.Size, Font.Bold).height; }

void TCanvas::TextOut(int x, int y, const std::string& text) {
    int baseline = y + FontMetrics(Font.Size, Font.Bold).ascent;
    int penAt = x;
    bool sixteen = bmp.PixelFormat() == pf16bit;
    uint32_t fr = Font.Color & 0xFF, fg = (Font.Color >> 8) & 0xFF, fb = (Font.Color >> 16) & 0xFF;
    uint16_t solid = StoredValue(bmp, Font.Color);
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = NextCodePoint(text, i);
        if (cp < 32) continue;
        const tglyph* g = FindGlyph(Font.Size, Font.Bold, cp);
        if (!g) break;
        int gx = penAt + g->left, gy = baseline - g->top;
        for (int row = 0; row < g->rows; ++row) {
            int py = gy + row;
            if (py < 0 || py >= bmp.Height()) continue;
            uint8_t* line = bmp.ScanLine(py);
            const uint8_t* cov = g->coverage.data() + ptrdiff_t(row) * g->width;
            int c0 = std::max(0, -gx), c1 = std::min(g->width, bmp.Width() - gx);
            for (int col = c0; col < c1; ++col) {
                uint32_t a = cov[col];
                if (!a) continue;
                if (!sixteen) {
                    if (a >= 128) line[gx + col] = uint8_t(solid);
                    continue;
                }
                uint16_t& p = reinterpret_cast<uint16_t*>(line)[gx + col];
                if (a == 255) {
                    p = solid;
                    continue;
                }
                TColor bg = ColorFrom565(p);
                uint32_t br = bg & 0xFF, bgg = (bg >> 8) & 0xFF, bb = (bg >> 16) & 0xFF;
                uint32_t r = (br * (255 - a) + fr * a + 127) / 255;
                uint32_t gg = (bgg * (255 - a) + fg * a + 127) / 255;
                uint32_t b = (bb * (255 - a) + fb * a + 127) / 255;
                p = uint16_t(((r >> 3) << 11) | ((gg >> 2) << 5) | (b >> 3));
            }
        }
        penAt += g->advance;
    }
    MoveTo(penAt, y);
}

namespace {
// An 8-bit source goes through a table from its indices to what the target
// stores, with the transparent entries marked. Onto a picture of the same
// palette the indices are kept as they are.
struct tindexmap {
    std::array<uint16_t, 256> value{};
    std::array<bool, 256> skip{};
};

tindexmap IndexMap(const TBitmap& target, const TBitmap& pic, bool transparent, TColor tc, bool keepIndices) {
    tindexmap m;
    for (int i = 0; i < 256; ++i) {
        TColor c = pic.Palette[size_t(i)] & 0xFFFFFF;
        m.value[size_t(i)] = keepIndices ? uint16_t(i) : StoredValue(target, c);
        m.skip[size_t(i)] = transparent && c == tc;
    }
    return m;
}

// Pixel `from` of the source row `src` onto pixel `to` of the target row
// `dst`, unless it is the transparent colour. A 16-bit pixel onto a 16-bit
// target is stored as it is.
inline void CopyPixel(const TBitmap& target, const TBitmap& pic, const tindexmap& map, bool transparent,
                      uint16_t key, const uint8_t* src, int from, uint8_t* dst, int to) {
    uint16_t v;
    if (pic.PixelFormat() == pf8bit) {
        uint8_t i = src[from];
        if (map.skip[i]) return;
        v = map.value[i];
    } else {
        uint16_t p = reinterpret_cast<const uint16_t*>(src)[from];
        if (transparent && p == key) return;
        v = target.PixelFormat() == pf16bit ? p : StoredValue(target, ColorFrom565(p));
    }
    if (target.PixelFormat() == pf16bit) reinterpret_cast<uint16_t*>(dst)[to] = v;
    else dst[to] = uint8_t(v);
}
}  // namespace

void TCanvas::Draw(int x, int y, const TBitmap& pic) {
    int sw = pic.Width(), sh = pic.Height();
    int c0 = std::max(0, -x), c1 = std::min(sw, bmp.Width() - x);
    int r0 = std::max(0, -y), r1 = std::min(sh, bmp.Height() - y);
    if (c0 >= c1 || r0 >= r1) return;
    bool transparent = pic.Transparent;
    TColor tc = pic.EffectiveTransparentColor() & 0xFFFFFF;

    if (pic.PixelFormat() == pf16bit && bmp.PixelFormat() == pf16bit) {
        uint16_t key = ColorTo565(tc);
        for (int r = r0; r < r1; ++r) {
            const uint16_t* src = reinterpret_cast<const uint16_t*>(pic.ScanLine(r)) + c0;
            uint16_t* dst = reinterpret_cast<uint16_t*>(bmp.ScanLine(y + r)) + x + c0;
            int n = c1 - c0;
            if (!transparent) {
                std::memcpy(dst, src, size_t(n) * 2);
                continue;
            }
            for (int i = 0; i < n; ++i)
                if (src[i] != key) dst[i] = src[i];
        }
        return;
    }

    tindexmap map;
    if (pic.PixelFormat() == pf8bit)
        map = IndexMap(bmp, pic, transparent, tc, bmp.PixelFormat() == pf8bit && bmp.Palette == pic.Palette);
    uint16_t key = ColorTo565(tc);
    for (int r = r0; r < r1; ++r) {
        const uint8_t* src = pic.ScanLine(r);
        uint8_t* dst = bmp.ScanLine(y + r);
        for (int c = c0; c < c1; ++c) CopyPixel(bmp, pic, map, transparent, key, src, c, dst, x + c);
    }
}

void TCanvas::StretchDraw(const TRect& r, const TBitmap& pic) {
    int tw = r.right - r.left, th = r.bottom - r.top;
    int sw = pic.Width(), sh = pic.Height();
    if (tw <= 0 || th <= 0 || sw <= 0 || sh <= 0) return;
    if (tw == sw && th == sh) {
        Draw(r.left, r.top, pic);
        return;
    }
    bool transparent = pic.Transparent;
    TColor tc = pic.EffectiveTransparentColor() & 0xFFFFFF;
    uint16_t key = ColorTo565(tc);
    tindexmap map;
    if (pic.PixelFormat() == pf8bit) map = IndexMap(bmp, pic, transparent, tc, false);
    int x0 = std::max(r.left, 0), x1 = std::min(r.right, bmp.Width());
    int y0 = std::max(r.top, 0), y1 = std::min(r.bottom, bmp.Height());
    if (x0 >= x1) return;
    // Source column of every target column, sampled at the pixel centres.
    std::vector<int> cols(size_t(x1 - x0));
    for (int x = x0; x < x1; ++x)
        cols[size_t(x - x0)] = int((int64_t(2 * (x - r.left) + 1) * sw) / (2 * int64_t(tw)));
    for (int y = y0; y < y1; ++y) {
        int sy = int((int64_t(2 * (y - r.top) + 1) * sh) / (2 * int64_t(th)));
        const uint8_t* src = pic.ScanLine(sy);
        uint8_t* dst = bmp.ScanLine(y);
        for (int x = x0; x < x1; ++x) CopyPixel(bmp, pic, map, transparent, key, src, cols[size_t(x - x0)], dst, x);
    }
}
