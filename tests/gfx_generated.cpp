// SPDX-License-Identifier: GPL-3.0-or-later
// The generated data folder, read back through the game's own loaders: every
// file loads, every frame stays inside its bounds, figures stand where the
// world puts their feet, rooms cover the whole screen and sit on their walls,
// and the generator makes the same bytes every time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Draw/UPic.h"
#include "gfx/figures.h"
#include "gfx/projection.h"
#include "gfx/room.h"
#include "gfx/surface.h"
#include "platform/paths.h"
#include "world/chars.h"
#include "world/match.h"
#include "world/walls.h"

namespace {

// Ends in a slash, so file names can be appended directly.
const std::string Game = std::string(GAME_DIR) + "/";

// Walks a frame's runs: the pixels it names must be exactly width x height.
bool RunsFill(const tgmxframe& f, std::string& why) {
    // A byte below 0x80 counts that many pixels with no data after it, 0x80+n fills n pixels from
    // one following byte, and 0xC0+n copies the next n bytes. So 05 83 07 C2 01 02 stands for 5 +
    // 3 + 2 = 10 pixels.
    size_t at = 0, pixels = 0, want = size_t(f.width) * f.height;
    while (at < f.data.size()) {
        uint8_t c = f.data[at++];
        if (c < 0x80) {
            pixels += c;
        } else if (c < 0xC0) {
            // The position has already moved past the code byte, so it must still point at a data
            // byte here. The comma stores the reason and then returns false.
            if (c == 0x80 || at >= f.data.size()) return why = "empty or cut fill run", false;
            pixels += c - 0x80, at++;
        } else {
            // A copy run may end exactly at the end of the data, so only going beyond it is an
            // error.
            if (c == 0xC0 || at + (c - 0xC0) > f.data.size()) return why = "empty or cut copy run", false;
            pixels += c - 0xC0, at += c - 0xC0;
        }
    }
    // The total alone is compared; where rows begin and end isn't looked at.
    if (pixels != want) return why = std::to_string(pixels) + " pixels for " + std::to_string(want), false;
    return true;
}

// The frame decoded onto a clean picture with its anchor at (200, 200).
struct Decoded {
    // With the anchor in the middle, a frame has 200 pixels of room to each side. At takes offsets
    // from the anchor and doesn't check them, so callers must stay within -200 to 199.
    TBitmap bmp{400, 400, pf16bit};
    uint16_t At(int x, int y) { return reinterpret_cast<const uint16_t*>(bmp.ScanLine(200 + y))[200 + x]; }
};

std::unique_ptr<Decoded> Decode(const tgmx* set, const tpal16* pal, int frame) {
    // A new picture for each frame, so pixels of an earlier one can't be mistaken for this one's.
    auto d = std::make_unique<Decoded>();
    DrawGmxFrame(&d->bmp, 200, 200, pal, frame, set);
    return d;
}

// One of the four pixels around a point is drawn.
bool DrawnNear(Decoded& d, int x, int y) {
    // Looks at the 3 x 3 block around the point, which forgives one pixel of rounding between the
    // world's projection and the drawn picture. A pixel of 0 counts as not drawn.
    for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++)
            if (d.At(x + dx, y + dy) != 0) return true;
    return false;
}

// Contents are stored under paths relative to the root, which lets trees in different folders be
// compared. Empty folders leave no entry, and binary mode keeps the bytes unchanged.
std::map<std::string, std::string> ReadTree(const std::filesystem::path& root) {
    std::map<std::string, std::string> files;
    for (auto& e : std::filesystem::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        files[std::filesystem::relative(e.path(), root).string()] = s.str();
    }
    return files;
}

}  // namespace

TEST(GeneratedFigures, EverySetLoadsAndEveryFrameDecodesInsideItsBounds) {
    struct Case {
        const char* file;
        int frames;
    };
    // The first entry names its type so that the compiler can deduce the type of the whole braced
    // list.
    for (Case c : {Case{"polda", 144}, {"polda-s", 144}, {"poldapad", 18}, {"poldapad-s", 18}, {"lump", 144},
                   {"lump-s", 144}, {"lumppad", 18}, {"lumppad-s", 18}}) {
        SCOPED_TRACE(c.file);
        auto set = LoadGmx(Game + "Gmx/" + c.file + ".gmx");
        ASSERT_TRUE(set);
        EXPECT_EQ(set->format, GmxFormatRle);
        // Has to stop the test on a mismatch, as the loop below indexes up to the expected count.
        ASSERT_EQ(set->count, c.frames);
        for (int k = 1; k <= c.frames; k++) {
            const tgmxframe& f = set->frames[size_t(k - 1)];
            std::string why;
            EXPECT_TRUE(RunsFill(f, why)) << "frame " << k << ": " << why;
            EXPECT_GT(f.width, 0);
            // A figure is a few dozen pixels; anything larger is a broken render.
            EXPECT_LT(f.width, 120) << "frame " << k;
            EXPECT_LT(f.height, 120) << "frame " << k;
        }
    }
    // Palettes are looked for under the names without -s.
    for (const char* p : {"polda", "poldapad", "lump", "lumppad"}) {
        auto pal = LoadPal16(Game + "Gmx/" + p + ".p16");
        ASSERT_TRUE(pal) << p;
    }
}

// Drawn between steps, the poses one degree apart must meet the step's
// picture exactly where the two show the same angle.
TEST(GeneratedFigures, EveryFifthPoseBetweenStepsIsTheStepsOwn) {
    for (const char* name : {"polda", "polda-s", "lump", "lump-s"}) {
        SCOPED_TRACE(name);
        std::string between = name;
        // The infix goes before the suffix: polda becomes poldamezi, and polda-s becomes
        // poldamezi-s.
        between.insert(between.find('-') == std::string::npos ? between.size() : between.find('-'), "mezi");
        auto stand = LoadGmx(Game + "Gmx/" + name + ".gmx");
        auto fine = LoadGmx(Game + "Gmx/" + between + ".gmx");
        ASSERT_TRUE(stand && fine) << between;
        ASSERT_EQ(fine->count, BetweenPoseCount);
        for (int leg = 0; leg <= 1; ++leg)
            for (int32_t angle = 0; angle < 3600; angle += 50) {
                const tgmxframe& a = stand->frames[size_t(StandFrame(angle, leg) - 1)];
                // StandFrame takes the raw angle, while BetweenFrame is given the angle the step's
                // picture shows. Both return numbers from 1, hence the -1. The offsets are
                // compared along with the data, since the same pixels at another offset would make
                // the figure jump.
                const tgmxframe& b = fine->frames[size_t(BetweenFrame(ShownStandAngle(angle), leg) - 1)];
                EXPECT_TRUE(a.data == b.data && a.offsetX == b.offsetX && a.offsetY == b.offsetY)
                    << "leg " << leg << " angle " << angle;
            }
    }
}

TEST(GeneratedFigures, StandingFramesTurnAndStandOnTheirFeet) {
    for (const char* name : {"polda", "lump"}) {
        SCOPED_TRACE(name);
        auto set = LoadGmx(Game + "Gmx/" + name + ".gmx");
        auto pal = LoadPal16(Game + "Gmx/" + name + ".p16");
        ASSERT_TRUE(set && pal);
        tpal16 solid;
        solid.fill(0xFFFF);  // every drawn pixel shows, whatever its index
        for (int k = 1; k <= 144; k++) {
            const tgmxframe& f = set->frames[size_t(k - 1)];
            // Frame 144 is compared with frame 1, as 144 % 144 is index 0, so the turn is checked
            // across its end as well.
            const tgmxframe& next = set->frames[size_t(k % 144)];
            EXPECT_FALSE(f.data == next.data && f.offsetX == next.offsetX && f.offsetY == next.offsetY)
                << "frames " << k << " and " << k % 144 + 1 << " are the same";
            tchar ch;
            // Frames 1 to 72 stand on leg 1 and 73 to 144 on leg 0, each covering 50 tenths of a
            // degree. The 25 aims at the middle of that span: frame 74 is leg 0 at 75, in the span
            // from 50 to 100.
            ch.pivotLeg = k <= 72 ? 1 : 0;
            ch.legAngle = ((k - 1) % 72) * 50 + 25;
            ComputePose(ch);
            auto d = Decode(set.get(), &solid, k);
            // The decoded frame has its anchor at the standing foot, while WorldToScreen gives
            // screen positions. Subtracting the foot's own position turns the swinging foot into
            // an offset from the anchor.
            tscreenpos pivot = WorldToScreen(0, 0, 0), swing = WorldToScreen(ch.swingX, ch.swingY, 0);
            EXPECT_TRUE(DrawnNear(*d, 0, 0)) << "frame " << k << ": no boot on the standing foot";
            EXPECT_TRUE(DrawnNear(*d, swing.x - pivot.x, swing.y - pivot.y)) << "frame " << k << ": no swinging foot";
        }
    }
}

TEST(GeneratedFigures, TheOwnersColourLivesInEntriesOneToTwentyFour) {
    auto pal = LoadPal16(Game + "Gmx/polda.p16");
    auto set = LoadGmx(Game + "Gmx/polda.gmx");
    ASSERT_TRUE(pal && set);
    // Only the ramp entries lit: the uniform must still show a good part of the man.
    tpal16 ramp{};
    // The other entries stay 0 and so look the same as undrawn pixels in At, which leaves just the
    // ramp's pixels to count.
    for (int i = 1; i <= 24; i++) ramp[size_t(i)] = 0xFFFF;
    auto d = Decode(set.get(), &ramp, 1);
    int lit = 0;
    for (int y = -100; y < 100; y++)
        for (int x = -100; x < 100; x++) lit += d->At(x, y) != 0;
    EXPECT_GT(lit, 40);
    // The ramp runs from dark to bright.
    auto luma = [](uint16_t c) { return ((c >> 11) & 31) * 2 + ((c >> 5) & 63) + (c & 31) * 2; };
    // Red and blue have five bits and green six, so luma doubles the first two to put them on the
    // same scale.
    EXPECT_LT(luma((*pal)[1]), luma((*pal)[24]));
}

TEST(GeneratedPictures, ThingsMenusAndTitleLoad) {
    struct Case {
        std::string file;
        int w, h;  // 0: any size
        bool eightBit;
    };
    std::vector<Case> cases = {{"Menu/loading.bmp", 800, 600, true}, {"Menu/MainMenu0.bmp", 0, 0, false},
                               {"Menu/title.bmp", 0, 0, false},      {"Menu/previewtel.bmp", 0, 0, false},
                               {"Menu/previewhosp.bmp", 0, 0, false}, {"Menu/previewtour.bmp", 0, 0, false}};
    // The list is built in code because the files are numbered: three b- pictures, five menu items
    // with an s twin each, and the m and n pairs from 10 to 20.
    for (int n = 0; n <= 2; n++) cases.push_back({"Graphics/b-" + std::to_string(n) + ".bmp", 0, 0, false});
    for (int n = 1; n <= 5; n++) {
        cases.push_back({"Menu/MainMenu" + std::to_string(n) + ".bmp", 0, 0, false});
        cases.push_back({"Menu/MainMenu" + std::to_string(n) + "s.bmp", 0, 0, false});
    }
    for (int n = 10; n <= 20; n++) {
        cases.push_back({"Menu/m" + std::to_string(n) + ".bmp", 0, 0, false});
        cases.push_back({"Menu/n" + std::to_string(n) + ".bmp", 0, 0, false});
    }
    // Loaded before the loop because its width is the limit for the items.
    TBitmap board;
    ASSERT_TRUE(board.LoadFromFile(Game + "Menu/MainMenu0.bmp"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TBitmap b;
        std::string error;
        ASSERT_TRUE(b.LoadFromFile(Game + c.file, &error)) << error;
        // A width of 0 means the size is free, and the picture then just has to load.
        if (c.w) {
            EXPECT_EQ(b.Width(), c.w);
            EXPECT_EQ(b.Height(), c.h);
        }
        if (c.eightBit) {
            EXPECT_EQ(b.PixelFormat(), pf8bit);
        }
        // Items fit the board from the columns the menu draws them at.
        if (c.file.find("Menu/m") == 0 || c.file.find("Menu/MainMenu") == 0) {
            // A name ending in s.bmp is the unlit twin and starts at column 43, the others at
            // column 3. An item's width is added to that column, so an unlit one has 40 pixels
            // less room. The board itself is left out.
            bool lit = c.file.find("s.bmp") == std::string::npos;
            if (c.file != "Menu/MainMenu0.bmp") {
                EXPECT_LE((lit ? 3 : 43) + b.Width(), board.Width());
            }
        }
    }
}

TEST(GeneratedPictures, HighlightedItemsAreTransparentInPureRedAndNothingElse) {
    for (int n : {1, 2, 3, 4, 5, 10, 15, 19, 20}) {
        std::string file = Game + (n <= 5 ? "Menu/MainMenu" : "Menu/m") + std::to_string(n) + ".bmp";
        SCOPED_TRACE(file);
        TBitmap b;
        ASSERT_TRUE(b.LoadFromFile(file));
        int red = 0, nearRed = 0;
        for (int y = 0; y < b.Height(); y++)
            for (int x = 0; x < b.Width(); x++) {
                TColor c = b.PixelColor(x, y);
                // Sixteen-bit colour keeps five bits of red. With the low bits dropped, F80000 and
                // FF0000 both become F800, so a near red would turn see-through on screen although
                // it differs in the file.
                uint16_t p = ColorTo565(c);
                if (c == RGBHex(0xFF0000)) red++;
                else if (p == ColorTo565(RGBHex(0xFF0000))) nearRed++;
            }
        // Without some pure red the item would have no see-through part and would be drawn as a
        // full rectangle.
        EXPECT_GT(red, 0);
        EXPECT_EQ(nearRed, 0) << "a colour that turns into the transparent red on screen";
    }
}

TEST(GeneratedRooms, LayersCoverTheScreenAndSitOnTheWorldsWalls) {
    // LoadRoomGraphics is given just a room name, so the folder has to be known beforehand.
    SetDataDir(Game);
    struct Case {
        const char* name;
        bool pub;
        int room;
    };
    for (Case c : {Case{"tel", false, 1}, Case{"hos", true, 2}}) {
        SCOPED_TRACE(c.name);
        // The room's pictures and layers are global; those of the first room must be gone before
        // the second is loaded.
        ForgetRoomGraphics();
        LoadRoomGraphics(c.name, c.pub);
        // At least the floor and one cut-out; the checks below use layer 1 and search from layer
        // 2.
        ASSERT_GE(LayerCount, 2);
        ASSERT_LE(PicCount, MaxPics);
        // The first layer is the whole view, with nothing left see-through.
        const tpic& floor = Pics[Layers[1].pic];
        ASSERT_EQ(Layers[1].part, PartWhole);
        EXPECT_EQ(floor.x, 0);
        EXPECT_EQ(floor.y, 0);
        ASSERT_EQ(floor.width, 800);
        ASSERT_EQ(floor.height, 600);
        int holes = 0;
        // Room pictures hold one byte per pixel, and 0 is see-through.
        for (int y = 0; y < 600; y++)
            for (int x = 0; x < 800; x++) holes += floor.bmp->ScanLine(y)[x] == 0;
        EXPECT_EQ(holes, 0);
        for (int i = 1; i <= PicCount; i++) {
            EXPECT_GE(Pics[i].x, 0) << Pics[i].name;
            EXPECT_GE(Pics[i].y, 0) << Pics[i].name;
            EXPECT_LE(Pics[i].x + Pics[i].width, 800) << Pics[i].name;
            EXPECT_LE(Pics[i].y + Pics[i].height, 600) << Pics[i].name;
        }
        // The world's furniture: each box's middle is painted by a cut-out
        // layer, so a figure behind it disappears behind what he bumps into.
        wallCount = 0;
        // The world's lists are global too. Emptied here, they hold just the boxes of the room
        // built next, so the gym's furniture isn't looked for in the pub.
        for (int l = 1; l <= AreaListCount; l++) AreaCounts[l] = 0;
        GameMode = 1;
        if (c.room == 1) {
            BuildGym();
        } else {
            BuildPub();
        }
        // Starts at layer 2 because layer 1 is the whole floor and would cover every point. The
        // point is moved into the picture's own coordinates and checked against its size before a
        // pixel is read.
        auto coveredByCutOut = [&](int sx, int sy) {
            for (int k = 2; k <= LayerCount; k++) {
                const tpic& p = Pics[Layers[k].pic];
                int px = sx - p.x, py = sy - p.y;
                if (px >= 0 && py >= 0 && px < p.width && py < p.height && p.bmp->ScanLine(py)[px] != 0) return true;
            }
            return false;
        };
        // The top left pixel lies outside the room's outline on screen, so its value can serve as
        // the colour of the space around the room.
        uint8_t backdrop = floor.bmp->ScanLine(0)[0];
        int firstBox = c.room == 1 ? 2 : 5;  // the pub lists its corner and jutting walls first
        for (int i = firstBox; i <= AreaCounts[1]; i++) {
            const tarea& a = AreaLists[1][i];
            // The middle of the box at floor height.
            tscreenpos s = WorldToScreen(a.x + a.w / 2, a.y + a.h / 2, 0);
            EXPECT_TRUE(coveredByCutOut(s.x, s.y)) << "box " << i << " at " << a.x << "," << a.y;
        }
        // Open floor inside the room is painted; the space in front of the near wall is not.
        for (int x = 1500; x <= 8500; x += 1000)
            for (int y = 1500; y <= 13500; y += 1000) {
                // Points closer than 400 to a box are passed over, as its picture may rise over
                // the floor there. The grid has 8 x 13 points, and this search starts at entry 2
                // in both rooms, so the pub's corner and jutting walls are avoided as well.
                bool clear = true;
                for (int i = 2; i <= AreaCounts[1]; i++) {
                    const tarea& a = AreaLists[1][i];
                    if (x > a.x - 400 && x < a.x + a.w + 400 && y > a.y - 400 && y < a.y + a.h + 400) clear = false;
                }
                if (!clear) continue;
                tscreenpos s = WorldToScreen(x, y, 0);
                EXPECT_NE(floor.bmp->ScanLine(s.y)[s.x], backdrop) << x << "," << y;
            }
        // Beyond the near wall at x = 10000, but still on the picture, at about column 291 and row
        // 549.
        tscreenpos out = WorldToScreen(11500, 7500, 0);
        EXPECT_EQ(floor.bmp->ScanLine(out.y)[out.x], backdrop);
    }
}

TEST(Generator, TwoRunsWriteTheSameBytes) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's folder.
    fs::path base = fs::temp_directory_path() / ("hlidka-gen-" + std::to_string(::getpid()));
    fs::remove_all(base);
    std::map<std::string, std::string> runs[2];
    for (int i = 0; i < 2; i++) {
        fs::path out = base / std::to_string(i);
        fs::create_directories(out);
        // The quotes keep paths with blanks together when the shell splits the command.
        std::string cmd = std::string("\"") + TOOLS_DIR + "/assetgen\" \"" + out.string() + "\"";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        runs[i] = ReadTree(out);
    }
    // Both trees are in memory by now, so the folders can go before a check below has a chance to
    // end the test.
    fs::remove_all(base);
    // Two empty trees would be equal too, so a generator that wrote nothing must fail here.
    ASSERT_FALSE(runs[0].empty());
    EXPECT_EQ(runs[0].size(), runs[1].size());
    // With equal sizes, finding each name of the first run in the second proves that the sets of
    // files are the same. count comes first because indexing a map with a missing name would add
    // it.
    for (auto& [name, bytes] : runs[0]) EXPECT_TRUE(runs[1].count(name) && runs[1][name] == bytes) << name;
}
