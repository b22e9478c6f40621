// SPDX-License-Identifier: GPL-3.0-or-later
// Sprite-set and palette files and the frame decoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "Draw/UPic.h"
#include "platform/errorbox.h"
#include "platform/paths.h"

namespace {

// Low byte first, negatives as two's complement: -2 becomes FE FF.
void Put16(std::string& s, int v) {
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}
void Put32(std::string& s, int32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, (v >> 16) & 0xFFFF);
}

struct tframespec {
    int w, h, ox, oy;
    std::vector<uint8_t> runs;
};

// The layout is the mark, a 16-bit length and its block, the format letter, a 16-bit frame count,
// then the frames. With the default block "hi" the letter is byte 8 and the count bytes 9 and 10,
// which tests patch in place.
std::string MakeGmx(const std::vector<tframespec>& frames, char format = 'X', const std::string& block = "hi") {
    std::string s = "GMX1";
    Put16(s, int(block.size()));
    s += block;
    s += format;
    Put16(s, int(frames.size()));
    for (const tframespec& f : frames) {
        // The six bytes counted here are the two offsets and the two filler bytes below; the size
        // fields come after them.
        Put16(s, 6);
        Put16(s, f.ox);
        Put16(s, f.oy);
        s += "..";
        Put16(s, f.w);
        Put16(s, f.h);
        Put32(s, int32_t(f.runs.size()));
        s.append(f.runs.begin(), f.runs.end());
    }
    return s;
}

// A 5 x 4 frame mixing all three kinds of run, with runs that carry on from
// one row into the next; -1 marks a transparent pixel.
const tframespec Sample{5, 4, -2, -3,
                        {0x02, 0xC4, 1, 2, 3, 4,      // row 0: .. 1 2 3 | row 1: 4
                         0x83, 0,                     // row 1: 0 0 0
                         0x01,                        // row 1: .
                         0xC5, 5, 6, 7, 8, 9,         // row 2: 5 6 7 8 9
                         0x82, 10, 0x02, 0xC1, 11}};  // row 3: 10 10 . . 11
// Sample's pixels written out rather than decoded, so the tests do not lean on the decoder for
// what they expect. Index 0 is an ordinary opaque colour.
const int SampleIndex[4][5] = {{-1, -1, 1, 2, 3}, {4, 0, 0, 0, -1}, {5, 6, 7, 8, 9}, {10, 10, -1, -1, 11}};

tpal16 TestPal() {
    tpal16 pal{};
    // Index 5 gives 0x1005. A byte index reaches at most 0x10FF, so no drawn pixel can be taken
    // for Background.
    for (size_t i = 0; i < pal.size(); i++) pal[i] = uint16_t(0x1000 + i);
    return pal;
}

constexpr uint16_t Background = 0xBEEF;

// Starts as all Background, so a pixel left alone can be told from a drawn one. View points into
// px and holds only as long as the canvas does.
struct tcanvas16 {
    int w, h;
    std::vector<uint16_t> px;
    bool bottomUp;
    tcanvas16(int w_, int h_, bool bottomUp_ = false) : w(w_), h(h_), px(size_t(w_ * h_), Background), bottomUp(bottomUp_) {}
    tpixels16 View() {
        auto* base = reinterpret_cast<uint8_t*>(px.data());
        if (!bottomUp) return {base, ptrdiff_t(w * 2), w, h};
        // Row 0 is stored last and the step is negative: for 8 x 8 the base is 7 * 16 = 112 bytes
        // in and the step is -16.
        return {base + ptrdiff_t((h - 1) * w * 2), -ptrdiff_t(w * 2), w, h};
    }
    // Undoes the flip: in a bottom-up canvas of 8 rows, y = 0 reads stored row 7.
    uint16_t At(int x, int y) const { return px[size_t((bottomUp ? h - 1 - y : y) * w + x)]; }
};

// Fill runs of 63 pixels each: two bytes of file for 63 pixels to draw.
std::vector<uint8_t> HugeFill(int64_t pixels) {
    std::vector<uint8_t> runs;
    // Six bits hold the length, hence 63. The 2048 x 2049 frame has 4196352 pixels: 66608 full
    // runs and one of 48 make 133218 bytes.
    for (; pixels > 0; pixels -= 63) runs.insert(runs.end(), {uint8_t(0x80 + std::min<int64_t>(pixels, 63)), 5});
    return runs;
}

std::unique_ptr<tgmx> SampleSet() { return ParseGmx(MakeGmx({Sample}), "sample.gmx"); }

}  // namespace

TEST(GmxDecoder, ClipsOnEveryEdgeAndKeepsRowsAligned) {
    const auto set = SampleSet();
    const tpal16 pal = TestPal();
    // The frame's top-left corner lands at (x - 2, y - 3).
    struct tcase {
        const char* what;
        int x, y;
    } cases[] = {
        {"inside", 4, 4},          {"half off the left", 1, 4},  {"half off the right", 8, 4},
        {"top rows off", 4, 1},    {"bottom rows off", 4, 7},    {"off a corner", 0, 1},
        {"wholly left", -3, 4},    {"wholly right", 10, 4},      {"wholly above", 4, -1},
        {"wholly below", 4, 11},   {"one column in", -2, 4},     {"one row in", 4, 0},
    };
    for (bool bottomUp : {false, true}) {
        for (const tcase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (bottomUp ? " (rows bottom-up)" : ""));
            tcanvas16 pic(8, 8, bottomUp);
            DrawGmxFrame(pic.View(), c.x, c.y, &pal, 1, set.get());
            for (int py = 0; py < pic.h; py++)
                for (int px = 0; px < pic.w; px++) {
                    // Goes back from canvas to frame. At x = 1, y = 4 the corner is (-1, 1), so
                    // canvas pixel (1, 1) is frame pixel (2, 0), index 1, colour 0x1001.
                    const int fx = px - (c.x - 2), fy = py - (c.y - 3);
                    int idx = -1;
                    // Outside the frame idx stays -1, so stray pixels beside it fail the test as
                    // well as wrong ones within it.
                    if (fx >= 0 && fx < 5 && fy >= 0 && fy < 4) idx = SampleIndex[fy][fx];
                    const uint16_t want = idx < 0 ? Background : pal[size_t(idx)];
                    ASSERT_EQ(pic.At(px, py), want) << "pixel " << px << "," << py;
                }
        }
    }
}

// Encodes a grid of indices (-1 transparent) as one run stream over the
// whole frame, so runs carry on from row to row; equal neighbours become
// fill runs.
tframespec EncodeGrid(const std::vector<std::vector<int>>& grid) {
    tframespec f{int(grid[0].size()), int(grid.size()), 0, 0, {}};
    std::vector<int> px;
    for (const auto& row : grid) px.insert(px.end(), row.begin(), row.end());
    for (size_t i = 0; i < px.size();) {
        size_t n = 1;
        if (px[i] < 0) {
            while (i + n < px.size() && px[i + n] < 0 && n < 0x7F) n++;
            // A clear top bit means skip and leaves seven bits of length, so up to 127 pixels.
            f.runs.push_back(uint8_t(n));
        } else if (i + 2 < px.size() && px[i + 1] == px[i] && px[i + 2] == px[i]) {
            while (i + n < px.size() && px[i + n] == px[i] && n < 0x3F) n++;
            f.runs.push_back(uint8_t(0x80 + n));
            f.runs.push_back(uint8_t(px[i]));
        } else {
            while (i + n < px.size() && px[i + n] >= 0 && n < 0x3F) n++;
            // A copy run goes on to the next transparent pixel or to 63 pixels and does not stop
            // for equal neighbours: 1, 5, 5, 5 becomes C4 1 5 5 5, not a copy and a fill.
            f.runs.push_back(uint8_t(0xC0 + n));
            for (size_t k = 0; k < n; k++) f.runs.push_back(uint8_t(px[i + k]));
        }
        i += n;
    }
    return f;
}

TEST(GmxDecoder, SpansOfEveryLengthStayWithinThemselvesInsideAndAtEachEdge) {
    // Opaque spans of 1 to 13 pixels beside single transparent gaps, a full
    // row, and a span running from one row's end into the next: every way a
    // span can end on the wide writes.
    const int w = 24, h = 14;
    std::vector<std::vector<int>> grid(size_t(h), std::vector<int>(size_t(w), -1));
    for (int r = 0; r < 12; r++) {
        // Row 0 has 1 pixel in column 0, a gap, then 12 in columns 2 to 13; row 11 has 12 from
        // column 2, a gap at 14, then 1 in column 15. No row gets past column 15 here, which
        // leaves the last column's pixel on its own.
        int col = r % 3;
        // The rising indices encode as copy runs, the equal ones of the second span, from three
        // pixels up, as fills.
        for (int k = 0; k <= r; k++) grid[size_t(r)][size_t(col++)] = (r * 7 + k) % 256;
        col++;
        for (int k = 0; k < 12 - r; k++) grid[size_t(r)][size_t(col++)] = 200 + r % 2;
        // Opaque at the right edge: where the next row starts in column 0, the span crosses the
        // row end, as from row 2 into row 3.
        grid[size_t(r)][size_t(w - 1)] = 90 + r;
    }
    // No three neighbours are equal here, so row 11's last pixel, these 24 and the 5 below go into
    // one copy run of 30.
    for (int c = 0; c < w; c++) grid[12][size_t(c)] = c % 5 == 0 ? 255 : 30 + c;
    for (int c = 0; c < 5; c++) grid[13][size_t(c)] = 40 + c;  // carries on from row 12
    const auto set = ParseGmx(MakeGmx({EncodeGrid(grid)}), "spans.gmx");
    ASSERT_TRUE(set);
    const tpal16 pal = TestPal();
    // At (8, 8) the 24 x 14 frame has 8 pixels of Background on each side.
    const int pw = 40, ph = 30;
    // Top-left corners: wholly inside, touching each edge from inside, and
    // one pixel over each edge.
    struct tcase {
        const char* what;
        int x, y;
    } cases[] = {
        {"inside", 8, 8},          {"touching the left", 0, 8},     {"touching the right", pw - w, 8},
        {"touching the top", 8, 0}, {"touching the bottom", 8, ph - h}, {"filling a corner", 0, 0},
        {"one over the left", -1, 8}, {"one over the right", pw - w + 1, 8}, {"one over the top", 8, -1},
        {"one over the bottom", 8, ph - h + 1}, {"over two edges", pw - w + 3, -5},
    };
    for (bool bottomUp : {false, true}) {
        for (const tcase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (bottomUp ? " (rows bottom-up)" : ""));
            tcanvas16 pic(pw, ph, bottomUp);
            DrawGmxFrame(pic.View(), c.x, c.y, &pal, 1, set.get());
            for (int py = 0; py < ph; py++)
                for (int px = 0; px < pw; px++) {
                    const int fx = px - c.x, fy = py - c.y;
                    const int idx = fx >= 0 && fx < w && fy >= 0 && fy < h ? grid[size_t(fy)][size_t(fx)] : -1;
                    const uint16_t want = idx < 0 ? Background : pal[size_t(idx)];
                    ASSERT_EQ(pic.At(px, py), want) << "pixel " << px << "," << py;
                }
        }
    }
}

TEST(GmxDecoder, DrawsNothingForBadFrameNumbersFormatsOrMissingPieces) {
    const auto set = SampleSet();
    const auto other = ParseGmx(MakeGmx({Sample}, 'Y'), "other.gmx");
    const tpal16 pal = TestPal();
    // Frames are numbered from 1 and this set has one, so 0 and 2 lie just outside.
    struct tcase {
        const char* what;
        const tgmx* set;
        const tpal16* pal;
        int frame;
    } cases[] = {
        {"frame 0", set.get(), &pal, 0},         {"frame above the count", set.get(), &pal, 2},
        {"format not X", other.get(), &pal, 1},  {"no set", nullptr, &pal, 1},
        {"no palette", set.get(), nullptr, 1},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.what);
        tcanvas16 pic(8, 8);
        DrawGmxFrame(pic.View(), 4, 4, c.pal, c.frame, c.set);
        for (uint16_t v : pic.px) ASSERT_EQ(v, Background);
    }
}

TEST(GmxLoader, ReadsFramesOffsetsAndTheSkippedBlock) {
    tframespec noHeader{1, 1, 0, 0, {0x81, 7}};
    // A length over 255 needs both bytes of its field: 300 is 2C 01.
    std::string bytes = MakeGmx({Sample, noHeader}, 'X', std::string(300, 'z'));
    // Make the second frame's header block empty: its offsets must read as 0.
    const size_t second = bytes.size() - (2 + 6 + 2 + 2 + 4 + 2);
    // The length field and its six bytes give way to a zero length. The explicit 2 is needed, as
    // the literal would otherwise end at its first zero.
    bytes.replace(second, 8, std::string("\0\0", 2));
    const auto set = ParseGmx(bytes, "two.gmx");
    ASSERT_TRUE(set);
    EXPECT_EQ(set->format, 'X');
    ASSERT_EQ(set->count, 2);
    // The offsets are signed: FE FF must read as -2, not 65534.
    EXPECT_EQ(set->frames[0].offsetX, -2);
    EXPECT_EQ(set->frames[0].offsetY, -3);
    EXPECT_EQ(set->frames[0].header.size(), 6u);
    EXPECT_EQ(set->frames[1].offsetX, 0);
    EXPECT_EQ(set->frames[1].offsetY, 0);
    EXPECT_EQ(set->frames[1].width, 1);
    EXPECT_EQ(set->frames[1].data, (std::vector<uint8_t>{0x81, 7}));
}

TEST(GmxLoader, RefusesDamagedSetsNamingTheFile) {
    const std::string good = MakeGmx({Sample});
    std::string shortHlen = good;
    shortHlen[12] = 2;  // first frame's hlen
    std::string negative = MakeGmx({{1, 1, 0, 0, {}}});
    negative.replace(negative.size() - 4, 4, std::string("\xff\xff\xff\xff", 4));
    // In "pixel data short of the frame", C3 copies 3 and 02 skips 2, so 5 of the 6 pixels are
    // covered. In "more frames counted than present", byte 10 is the high half of the count, so 1
    // becomes 0x0201 = 513.
    struct tcase {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"header cut short", good.substr(0, 7)},
        {"skipped block past the end", good.substr(0, 6) + "\xff\x7f"},
        {"frame table past the end", good.substr(0, good.size() - 3)},
        {"more frames counted than present", MakeGmx({Sample}).replace(10, 1, "\x02")},
        {"header block under 4 bytes", shortHlen},
        {"negative data size", negative},
        {"pixel data short of the frame", MakeGmx({{3, 2, 0, 0, {0xC3, 1, 2, 3, 0x02}}})},
        {"copy run past its data", MakeGmx({{3, 1, 0, 0, {0xC3, 1, 2}}})},
        {"fill run without its index", MakeGmx({{3, 1, 0, 0, {0x83}}})},
        {"pixels and no data", MakeGmx({{2, 2, 0, 0, {}}})},
        {"65535 frames counted in a few bytes", MakeGmx({Sample}).replace(9, 2, "\xff\xff")},
        {"a frame of more than four million pixels", MakeGmx({{2048, 2049, 0, 0, HugeFill(2048 * 2049)}})},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            ParseGmx(c.bytes, "Gmx/bad.gmx");
            // Not fatal, so the cases after it still run.
            ADD_FAILURE() << "accepted";
        } catch (const DataFileError& e) {
            EXPECT_NE(std::string(e.what()).find("Gmx/bad.gmx"), std::string::npos) << e.what();
        }
    }
    // Empty input does not count as damage: it gives null instead of throwing.
    EXPECT_EQ(ParseGmx("", "empty.gmx"), nullptr);
    // A set in another format is kept (it just never draws), whatever its data.
    EXPECT_TRUE(ParseGmx(MakeGmx({{3, 2, 0, 0, {0x01}}}, 'Y'), "y.gmx"));
}

TEST(Pal16Loader, SizesAndContents) {
    EXPECT_EQ(ParsePal16("", "p.p16"), nullptr);
    // Both limits are tried from each side: 4 and 1025 bytes are refused, 5 and 1024 load below.
    for (size_t n : {1u, 4u, 1025u, 2000u}) {
        SCOPED_TRACE(n);
        EXPECT_THROW(ParsePal16(std::string(n, '\x11'), "p.p16"), DataFileError);
    }
    // Low byte first: 41 00 is 0x0041, FB 3E is 0x3EFB, and the odd 07 at the end is a low byte
    // alone, 0x0007. Colours past the data are 0.
    const auto small = ParsePal16(std::string("\x41\x00\xFB\x3E\x07", 5), "p.p16");
    ASSERT_TRUE(small);
    EXPECT_EQ((*small)[0], 0x0041);
    EXPECT_EQ((*small)[1], 0x3EFB);
    EXPECT_EQ((*small)[2], 0x0007);
    EXPECT_EQ((*small)[3], 0);
    EXPECT_EQ((*small)[511], 0);
    const auto full = ParsePal16(std::string(1024, '\xFF'), "p.p16");
    ASSERT_TRUE(full);
    EXPECT_EQ((*full)[511], 0xFFFF);
}

// Sets and palettes are read only from regular files: a link to a device is
// a damaged file named in the message, never a hang or a crash.
TEST(GmxLoader, OnlyRegularFilesAreRead) {
    const std::string link = testing::TempDir() + "upic-zero-" + std::to_string(::getpid());
    // A link left by an earlier run under the same process number would make create_symlink throw.
    std::filesystem::remove(link);
    // /dev/zero never ends, so a loader that read to the end of it would not come back.
    std::filesystem::create_symlink("/dev/zero", link);
    for (int kind = 0; kind < 2; kind++) {
        try {
            if (kind == 0) LoadGmx(link);
            else LoadPal16(link);
            ADD_FAILURE() << "accepted";
        } catch (const DataFileError& e) {
            EXPECT_NE(std::string(e.what()).find(link + ": damaged file (not a regular file)"), std::string::npos)
                << e.what();
        }
    }
    std::filesystem::remove(link);
}

TEST(Pal16Loader, MissingFileIsNamed) {
    try {
        LoadPal16("/nonexistent/Gmx/polda.p16");
        FAIL() << "accepted";
    } catch (const DataFileError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/Gmx/polda.p16"), std::string::npos);
    }
}

// Frames are coloured once per palette and then copied. A palette is known by
// its colours: one changed in place (the room's shadow colour), another one
// at the same place, or several figures' palettes in turn must each draw in
// their own colours.
TEST(GmxDecoder, ColouredFramesFollowThePaletteTheyAreDrawnWith) {
    const auto set = SampleSet();
    auto check = [&](const tpal16& pal, const char* what) {
        SCOPED_TRACE(what);
        tcanvas16 pic(8, 8);
        // With Sample's offsets the corner lands at (2, 1), hence fx + 2 and fy + 1 below.
        DrawGmxFrame(pic.View(), 4, 4, &pal, 1, set.get());
        for (int fy = 0; fy < 4; fy++)
            for (int fx = 0; fx < 5; fx++) {
                const int idx = SampleIndex[fy][fx];
                ASSERT_EQ(pic.At(fx + 2, fy + 1), idx < 0 ? Background : pal[size_t(idx)]) << fx << "," << fy;
            }
    };
    tpal16 pal = TestPal();
    check(pal, "first");
    // Same address, new colours: 0x1005 becomes 0x1F0A. Frames remembered by the palette's address
    // alone would come out in the old ones.
    for (auto& c : pal) c = uint16_t(c ^ 0x0F0F);
    check(pal, "the same palette changed in place");
    auto other = std::make_unique<tpal16>(TestPal());
    // Entry 5, changed next, is used in Sample's third row, so the one difference shows in the
    // picture.
    auto third = std::make_unique<tpal16>(TestPal());
    (*third)[5] = 0x1234;
    for (int round = 0; round < 3; round++) {
        check(*other, "a second palette");
        check(*third, "a third differing in one colour");
        check(pal, "the first again");
    }
    // Freed before the next one is made, so the allocator may hand out the same address again.
    other.reset();
    auto reused = std::make_unique<tpal16>();
    reused->fill(0x4321);
    check(*reused, "a new palette, perhaps where the second was");
    const tgmx copy = *set;
    tcanvas16 a(8, 8), b(8, 8);
    DrawGmxFrame(a.View(), 4, 4, &pal, 1, set.get());
    DrawGmxFrame(b.View(), 4, 4, &pal, 1, &copy);
    EXPECT_EQ(a.px, b.px) << "a copied set draws the same";
}

// The poses between steps are a nicety: without them, or with a damaged one,
// the game goes on with the standing sets alone, and says so for a damaged one.
TEST(GmxLoader, PosesBetweenStepsAreAllOrNothing) {
    namespace fs = std::filesystem;
    const fs::path game = GAME_DIR;
    const fs::path dir = fs::temp_directory_path() / ("hlidka-between-" + std::to_string(getpid()));
    struct tcase {
        const char* what;
        const char* file;      // changed in the copy of the game's files
        const char* change;    // "", "remove", "truncate", "other set"
        bool loaded;
        const char* message;   // what standard error must name, or "" for silence
    };
    const tcase cases[] = {
        {"all four whole", "", "", true, ""},
        {"one missing", "Gmx/lumpmezi-s.gmx", "remove", false, ""},
        {"one cut short", "Gmx/poldamezi.gmx", "truncate", false, "poldamezi.gmx"},
        {"a standing set in its place", "Gmx/lumpmezi.gmx", "other set", false, "lumpmezi.gmx"},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from whole files; the damage done by the case before would otherwise
        // carry over.
        fs::remove_all(dir);
        fs::create_directories(dir / "Gmx");
        for (const char* f : {"poldamezi.gmx", "poldamezi-s.gmx", "lumpmezi.gmx", "lumpmezi-s.gmx"})
            fs::copy_file(game / "Gmx" / f, dir / "Gmx" / f);
        const std::string change = c.change;
        if (change == "remove") fs::remove(dir / c.file);
        if (change == "truncate") fs::resize_file(dir / c.file, 100);
        // A whole set, but not the one that belongs there. The target was copied above, so without
        // overwrite_existing this copy would throw.
        if (change == "other set") fs::copy_file(game / "Gmx/lump.gmx", dir / c.file, fs::copy_options::overwrite_existing);
        SetDataDir(dir.string());
        testing::internal::CaptureStderr();
        LoadBetweenFigureSets();
        const std::string said = testing::internal::GetCapturedStderr();
        const bool all = CopBetweenSet && CopBetweenShadowSet && CrookBetweenSet && CrookBetweenShadowSet;
        // The first case leaves all four sets loaded, so the later ones also show that a failed
        // load clears what was there.
        const bool none = !CopBetweenSet && !CopBetweenShadowSet && !CrookBetweenSet && !CrookBetweenShadowSet;
        EXPECT_TRUE(c.loaded ? all : none);
        if (*c.message) EXPECT_NE(said.find(c.message), std::string::npos) << said;
        else EXPECT_EQ(said, "");
    }
    fs::remove_all(dir);
    // The data directory outlives this test; left as it is, later tests would look in the one just
    // removed.
    SetDataDir(GAME_DIR);
}
