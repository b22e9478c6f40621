// SPDX-License-Identifier: GPL-3.0-or-later
// Room pictures: the list file, the colour table, layers and drawing them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Draw/UPic.h"
#include "gfx/colours.h"
#include "gfx/room.h"
#include "platform/errorbox.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace {

// Low byte first, as BMP headers store their numbers: 0x0436 becomes the bytes 36 04. Bits above
// the lowest 16 are dropped, which Put32 relies on when it splits a value in two.
void Put16(std::string& s, uint32_t v) {
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

// An 8-bit indexed BMP whose pixel (x, y) is index(x, y).
std::string Bmp8(int w, int h, uint8_t (*index)(int, int)) {
    // BMP rows are padded to a multiple of 4 bytes: widths 5, 7 and 8 all give a stride of 8.
    const int stride = (w + 3) & ~3;
    std::string px;
    // With a positive height in the header the file starts with the picture's lowest row, so the
    // rows are written from the bottom up.
    for (int y = h - 1; y >= 0; y--) {
        for (int x = 0; x < w; x++) px += char(index(x, y));
        px.append(size_t(stride - w), '\0');
    }
    std::string s = "BM";
    // File header, info header and 256 table entries of 4 bytes make 1078 bytes before the pixels.
    // The 5 x 3 box adds three rows of 8, so its size field says 1102.
    Put32(s, uint32_t(14 + 40 + 1024 + px.size()));
    Put32(s, 0);
    Put32(s, 14 + 40 + 1024);
    Put32(s, 40);
    Put32(s, uint32_t(w));
    Put32(s, uint32_t(h));
    Put16(s, 1);
    Put16(s, 8);
    Put32(s, 0);
    Put32(s, uint32_t(px.size()));
    Put32(s, 2835);
    Put32(s, 2835);
    Put32(s, 256);
    Put32(s, 0);
    // A plain grey table. The tests expect RoomPal to hold the colours of the .act file, so a
    // loader that took them from the picture instead would fail on entry 200.
    for (int i = 0; i < 256; i++) Put32(s, uint32_t(i * 0x010101));
    return s + px;
}

// Seven columns give the indices 0 11 12 0 14 15 0. Index 0 tests the pixels that must stay
// undrawn, and the other columns all differ, so a picture shifted sideways is noticed.
uint8_t Stripes(int x, int) { return uint8_t(x % 3 == 0 ? 0 : 10 + x); }
// Has no index 0, so each pixel of such a picture is drawn.
uint8_t Solid(int, int) { return 7; }

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// the next call reads it.
void Write(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// 256 entries of red, green and blue, 768 bytes in all. Entry 200 is (200, 55, 100); its three
// parts differ, so swapped channels would show.
std::string Act() {
    std::string s;
    for (int i = 0; i < 256; i++) s += {char(i), char(255 - i), char(i / 2)};
    return s;
}

// Each test gets its own data folder, named after the process and the test, so that runs side by
// side do not share files. Loaded rooms are kept between calls, so they are forgotten both before
// and after a test; otherwise a room "r" from an earlier test would be used in place of the new
// files.
struct RoomFiles : testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("hlidka-room-" + std::to_string(::getpid()) + "-" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir / "Graphics");
        SetDataDir(dir.string());
        ForgetRoomGraphics();
        Write(dir / "Graphics/floor.bmp", Bmp8(8, 6, Solid));
        Write(dir / "Graphics/box.bmp", Bmp8(5, 3, Stripes));
        Write(dir / "Graphics/wide.bmp", Bmp8(7, 2, Stripes));
        Write(dir / "Graphics/r.act", Act() + "trailing bytes are not read");
    }
    void TearDown() override {
        ForgetRoomGraphics();
        fs::remove_all(dir);
    }
    // SetUp writes the pictures and the colour table but no list, so a test calls this before it
    // loads room "r".
    void List(const std::string& text) { Write(dir / "Graphics/r.dat", text); }
};

// A record is four lines: name, depth and left depth, x and y, and a closing line whose text is
// ignored, here "-", "not read" and an empty one. A left depth of -1 leaves the picture whole; any
// other value used here splits it into two layers.
const char* GoodList =
    "floor\n0 -1\n0 0\n-\n"
    "box\n500 300\n100 200\nnot read\n"
    "wide\n500 -1\n30 40\n\n"
    "END\n";

}  // namespace

TEST_F(RoomFiles, ListColoursAndLayers) {
    List(GoodList);
    LoadRoomGraphics("r", false);
    ASSERT_EQ(PicCount, 3);
    EXPECT_EQ(Pics[2].name, "box");
    EXPECT_EQ(Pics[2].width, 5);
    EXPECT_EQ(Pics[2].height, 3);
    EXPECT_EQ(Pics[2].depth, 500);
    EXPECT_EQ(Pics[2].leftDepth, 300);
    EXPECT_EQ(Pics[2].x, 100);
    EXPECT_EQ(Pics[2].y, 200);
    // Split pictures give their right half first; the sort keeps equal depths in order.
    ASSERT_EQ(LayerCount, 4);
    // The box's left half sorts to 300, ahead of its right half at 500. That right half and the
    // wide picture tie at 500 and stay in list order.
    const tlayer want[] = {{1, PartWhole, 0}, {2, PartLeft, 300}, {2, PartRight, 500}, {3, PartWhole, 500}};
    // Pics and Layers count from 1, the want table from 0.
    for (int k = 1; k <= 4; k++) {
        SCOPED_TRACE(k);
        EXPECT_EQ(Layers[k].pic, want[k - 1].pic);
        EXPECT_EQ(Layers[k].part, want[k - 1].part);
        EXPECT_EQ(Layers[k].depth, want[k - 1].depth);
    }
    EXPECT_EQ(RoomPal[0], Rgb16(0, 255, 0));
    EXPECT_EQ(RoomPal[200], Rgb16(200, 55, 100));
    ASSERT_TRUE(ShadowPal);
    for (uint16_t v : *ShadowPal) ASSERT_EQ(v, 0x49A3);
}

TEST_F(RoomFiles, PubMovesPicturesAndDarkensShadows) {
    // The pub flag moves each picture by -4 and -23: (4, 23) becomes (0, 0) and (104, 223) becomes
    // (100, 200). The END line also carries a carriage return here and must still be recognised.
    List("floor\n0 -1\n4 23\n-\nbox\n5 -1\n104 223\n-\nEND\r\n");
    LoadRoomGraphics("r", true);
    ASSERT_EQ(PicCount, 2);
    EXPECT_EQ(Pics[1].x, 0);
    EXPECT_EQ(Pics[1].y, 0);
    EXPECT_EQ(Pics[2].x, 100);
    EXPECT_EQ(Pics[2].y, 200);
    for (uint16_t v : *ShadowPal) ASSERT_EQ(v, 0x4041);
}

TEST_F(RoomFiles, DamagedRoomsAreRefusedAndTheLoadedOneStays) {
    List(GoodList);
    LoadRoomGraphics("r", false);
    Write(dir / "Graphics/deep.bmp", Bmp8(4, 4, Solid));
    std::string many, split;
    for (int i = 0; i < 51; i++) many += "box\n1 -1\n0 0\n-\n";
    // A split picture makes two layers, so 26 records reach 52 layers with about half the pictures
    // of the case above.
    for (int i = 0; i < 26; i++) split += "box\n1 0\n0 0\n-\n";
    // The position cases miss by one pixel. The box is 5 x 3, so x 796 ends at 801 and y 598 at
    // 601 on an 800 x 600 screen, and the pub shift turns (3, 22) into (-1, -1). The colour table
    // of 767 bytes lacks its last one.
    struct tcase {
        const char* what;
        std::string list;
        std::string act;
        const char* named;
        bool pub = false;
    } cases[] = {
        {"no END", "floor\n0 -1\n0 0\n-\n", Act(), "bad.dat"},
        {"END in lower case", "floor\n0 -1\n0 0\n-\nend\n", Act(), "bad.dat"},
        {"picture cut short", "floor\n0 -1\n", Act(), "bad.dat"},
        {"51 pictures", many + "END\n", Act(), "bad.dat"},
        {"52 layers", split + "END\n", Act(), "bad.dat"},
        {"depths not numbers", "floor\nfar -1\n0 0\n-\nEND\n", Act(), "bad.dat"},
        {"past the right edge", "box\n1 -1\n796 0\n-\nEND\n", Act(), "bad.dat"},
        {"past the bottom", "box\n1 -1\n0 598\n-\nEND\n", Act(), "bad.dat"},
        {"left of the screen", "box\n1 -1\n-1 0\n-\nEND\n", Act(), "bad.dat"},
        {"missing picture", "nothing\n1 -1\n0 0\n-\nEND\n", Act(), "nothing.bmp"},
        {"short colour table", GoodList, Act().substr(0, 767), "bad.act"},
        // Added in 32 bits these wrapped round and passed as on screen.
        {"x at the top of the 32-bit range", "box\n1 -1\n2147483647 0\n-\nEND\n", Act(), "bad.dat"},
        {"y at the top of the 32-bit range", "box\n1 -1\n0 2147483647\n-\nEND\n", Act(), "bad.dat"},
        {"pub shift below the 32-bit range", "box\n1 -1\n-2147483648 -2147483648\n-\nEND\n", Act(), "bad.dat", true},
        {"pub shift below zero", "box\n1 -1\n3 22\n-\nEND\n", Act(), "bad.dat", true},
        // Pictures are taken from beside the list only.
        {"picture name leading up a folder", "../Graphics/box\n1 -1\n0 0\n-\nEND\n", Act(), "bad.dat"},
        {"picture name with a folder", "sub/box\n1 -1\n0 0\n-\nEND\n", Act(), "bad.dat"},
        {"picture name with a backslash", "..\\box\n1 -1\n0 0\n-\nEND\n", Act(), "bad.dat"},
        {"picture name of two dots", "..\n1 -1\n0 0\n-\nEND\n", Act(), "bad.dat"},
        {"picture name that is empty", "\n1 -1\n0 0\n-\nEND\n", Act(), "bad.dat"},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.what);
        Write(dir / "Graphics/bad.dat", c.list);
        Write(dir / "Graphics/bad.act", c.act);
        // Reaching ADD_FAILURE means the load returned normally. Only DataFileError is caught, so
        // an exception of another kind also fails the test.
        try {
            LoadRoomGraphics("bad", c.pub);
            ADD_FAILURE() << "accepted";
        } catch (const DataFileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
            // The player's box names the file from here.
            EXPECT_EQ(fs::path(e.file).filename(), c.named);
        }
        // The good room loaded at the start must survive each refusal, so a loader may replace the
        // pictures and colours only once the new room has passed all its checks.
        EXPECT_EQ(PicCount, 3);
        EXPECT_EQ(Pics[2].name, "box");
        EXPECT_EQ(RoomPal[200], Rgb16(200, 55, 100));
    }
    EXPECT_THROW(LoadRoomGraphics("absent", false), DataFileError);
}

// A room file is read only when it is a regular file of a sane size: a link
// to a device or a huge file is a damaged room, not a hang or a crash.
TEST_F(RoomFiles, RoomFilesThatAreNotFilesAreRefused) {
    // Each make step writes both files of room "bad" and spoils just one, so the message can only
    // be about the file in named.
    const struct {
        const char* what;
        std::function<void()> make;
        const char* named;
        const char* says;
    } cases[] = {
        {"list linked to /dev/zero",
         [&] {
             // Reading /dev/zero never reaches an end, so the kind of file has to be checked
             // before its contents are read.
             fs::create_symlink("/dev/zero", dir / "Graphics/bad.dat");
             Write(dir / "Graphics/bad.act", Act());
         },
         "bad.dat", "not a regular file"},
        {"colour table linked to /dev/zero",
         [&] {
             Write(dir / "Graphics/bad.dat", GoodList);
             fs::create_symlink("/dev/zero", dir / "Graphics/bad.act");
         },
         "bad.act", "not a regular file"},
        {"list that is a folder",
         [&] {
             fs::create_directory(dir / "Graphics/bad.dat");
             Write(dir / "Graphics/bad.act", Act());
         },
         "bad.dat", "not a regular file"},
        {"list of two megabytes",
         [&] {
             Write(dir / "Graphics/bad.dat", std::string(2 << 20, '\n'));
             Write(dir / "Graphics/bad.act", Act());
         },
         "bad.dat", "larger than"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the last case left, be it a file, a link or a folder; creating a link or
        // folder over an existing name would fail. For a link, remove_all deletes the link and not
        // its target.
        fs::remove_all(dir / "Graphics/bad.dat");
        fs::remove_all(dir / "Graphics/bad.act");
        c.make();
        try {
            LoadRoomGraphics("bad", false);
            ADD_FAILURE() << "accepted";
        } catch (const DataFileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

TEST_F(RoomFiles, KeptRoomsAreNotReadAgain) {
    List(GoodList);
    LoadRoomGraphics("r", false);
    // With the list gone, a second load that went back to the disk would throw.
    fs::remove(dir / "Graphics/r.dat");
    LoadRoomGraphics("r", false);
    EXPECT_EQ(PicCount, 3);
}

TEST_F(RoomFiles, LayersDrawHalvesAndLeaveIndexZero) {
    List("wide\n500 300\n2 1\n-\nEND\n");
    LoadRoomGraphics("r", false);
    ASSERT_EQ(LayerCount, 2);
    struct tcase {
        const char* what;
        int layer;
        int firstCol, cols;
    } cases[] = {
        {"left half: 7 div 2 columns", 1, 0, 3},  // Layers[1] is the left half (depth 300)
        {"right half: the other 4", 2, 3, 4},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.what);
        // The picture covers columns 2 to 8 and rows 1 and 2, which leaves a margin on each side
        // where stray pixels would show.
        TBitmap target(12, 4, pf16bit);
        for (int y = 0; y < 4; y++) {
            auto* row = reinterpret_cast<uint16_t*>(target.ScanLine(y));
            for (int x = 0; x < 12; x++) row[x] = 0xAAAA;
        }
        DrawLayer(target, c.layer);
        for (int y = 0; y < 4; y++) {
            const auto* row = reinterpret_cast<const uint16_t*>(target.ScanLine(y));
            for (int x = 0; x < 12; x++) {
                // Back from target to picture coordinates: x 5 is picture column 3, the first of
                // the right half, whose index 0 keeps the background; x 6 is column 4 and shows
                // RoomPal[14].
                const int px = x - 2, py = y - 1;
                uint16_t want = 0xAAAA;
                if (py >= 0 && py < 2 && px >= c.firstCol && px < c.firstCol + c.cols && Stripes(px, py) != 0)
                    want = RoomPal[Stripes(px, py)];
                ASSERT_EQ(row[x], want) << x << "," << y;
            }
        }
    }
}

// Layers are drawn from runs converted once; a run kept past a change of the
// colour table or of the pictures would show last room's colours.
TEST_F(RoomFiles, KeptLayerRunsFollowColoursPicturesAndClipping) {
    List("wide\n500 -1\n2 1\n-\nEND\n");
    LoadRoomGraphics("r", false);
    ASSERT_EQ(LayerCount, 1);
    // Compares the whole target with the picture placed at (atX, atY), background included. A
    // failed ASSERT inside a lambda leaves only the lambda, so the later blocks still run.
    auto expect = [&](TBitmap& target, int atX, int atY, uint8_t (*index)(int, int), int w, int h) {
        for (int y = 0; y < target.Height(); y++) {
            const auto* row = reinterpret_cast<const uint16_t*>(target.ScanLine(y));
            for (int x = 0; x < target.Width(); x++) {
                const int px = x - atX, py = y - atY;
                uint16_t want = 0xAAAA;
                if (py >= 0 && py < h && px >= 0 && px < w && index(px, py) != 0) want = RoomPal[index(px, py)];
                ASSERT_EQ(row[x], want) << x << "," << y;
            }
        }
    };
    auto blank = [](int w, int h) {
        auto t = std::make_unique<TBitmap>(w, h, pf16bit);
        for (int y = 0; y < h; y++) {
            auto* row = reinterpret_cast<uint16_t*>(t->ScanLine(y));
            for (int x = 0; x < w; x++) row[x] = 0xAAAA;
        }
        return t;
    };
    {
        SCOPED_TRACE("first draw");
        auto t = blank(12, 4);
        DrawLayer(*t, 1);
        expect(*t, 2, 1, Stripes, 7, 2);
    }
    {
        SCOPED_TRACE("another colour table for the same room");
        // Changes each entry in place with no reload, so DrawLayer has to notice the new contents
        // of the table by itself.
        for (auto& c : RoomPal) c = uint16_t(c ^ 0x5A5A);
        auto t = blank(12, 4);
        DrawLayer(*t, 1);
        expect(*t, 2, 1, Stripes, 7, 2);
    }
    {
        SCOPED_TRACE("cut by the target's right edge, and partly left of it");
        auto t = blank(5, 2);
        DrawLayer(*t, 1);
        expect(*t, 2, 1, Stripes, 7, 2);
        // Moved directly, again without a reload. Picture columns 3 to 6 now land on x 0 to 3, and
        // x 4 and 5 must stay blank.
        Pics[1].x = -3;
        auto u = blank(6, 3);
        DrawLayer(*u, 1);
        expect(*u, -3, 1, Stripes, 7, 2);
    }
    {
        SCOPED_TRACE("the room read again with other pictures");
        // Without this the load would hand back the kept room and never see the new wide.bmp.
        // Reading it again also restores the colours and the x changed above.
        ForgetRoomGraphics();
        Write(dir / "Graphics/wide.bmp", Bmp8(7, 2, Solid));
        LoadRoomGraphics("r", false);
        auto t = blank(12, 4);
        DrawLayer(*t, 1);
        expect(*t, 2, 1, Solid, 7, 2);
    }
}
