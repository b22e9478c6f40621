// SPDX-License-Identifier: GPL-3.0-or-later
// Loading the menu pictures and where the menu, the carousel and the screens
// put them, checked with small flat-coloured fixture pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "content/screens.h"
#include "gfx/surface.h"
#include "platform/errorbox.h"
#include "platform/paths.h"
#include "ui/UGrMenu.h"
#include "ui/rooms.h"
#include "ui/menupics.h"
#include "world/match.h"

namespace fs = std::filesystem;

namespace {

// Each action adds 8 to the green byte, two steps of the six-bit green in 5-6-5, so no two actions
// look alike once stored. Action 20 gives 0x00E000, still green only.
TColor PlainColour(int action) { return RGBHex(0x004000 + 0x000800 * uint32_t(action)); }
constexpr TColor kLit = RGBHex(0x0000F8);
constexpr TColor kRed = RGBHex(0xFF0000);
constexpr TColor kBack = RGBHex(0x808080);
constexpr TColor kTitle = RGBHex(0xF8F800);
// Rooms 1 to 3 give a red of 0x40, 0x80 and 0xC0; a room 4 would run over the red byte.
TColor PreviewColour(int room) { return RGBHex(0x400000 * uint32_t(room)); }

// ASSERT_TRUE needs a function returning void, and a failure leaves only this function, not the
// SetUp that called it. With redColumn the four leftmost columns are painted red, the colour that
// drawing a highlight must leave out.
void WritePicture(const fs::path& path, int w, int h, TColor colour, bool redColumn = false) {
    TBitmap b(w, h, pf16bit);
    b.Canvas().Brush.Color = colour;
    b.Canvas().FillRect({0, 0, w, h});
    if (redColumn) {
        b.Canvas().Brush.Color = kRed;
        b.Canvas().FillRect({0, 0, 4, h});
    }
    std::string error;
    ASSERT_TRUE(b.SaveToFile(path.string(), &error)) << error;
}

struct MenuPictures : ::testing::Test {
    fs::path dir;
    TBitmap screen{800, 600, pf16bit};

    void SetUp() override {
        // Process id and test name keep test runs going on at the same time out of each other's
        // folders.
        dir = fs::temp_directory_path() / ("menus-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir / "Menu");
        fs::path m = dir / "Menu";
        WritePicture(m / "MainMenu0.bmp", 300, 500, kBack);
        for (int n = 1; n <= 7; ++n) {
            // A plain item is 20 x 10 and its highlighted twin 30 x 20, so a probe can tell by
            // place and colour which of the two was drawn.
            WritePicture(m / ("MainMenu" + std::to_string(n) + "s.bmp"), 20, 10, PlainColour(n));
            WritePicture(m / ("MainMenu" + std::to_string(n) + ".bmp"), 30, 20, kLit, true);
        }
        for (int n = 10; n <= 20; ++n) {
            WritePicture(m / ("n" + std::to_string(n) + ".bmp"), 20, 10, PlainColour(n));
            WritePicture(m / ("m" + std::to_string(n) + ".bmp"), 30, 20, kLit, true);
        }
        WritePicture(m / "previewtel.bmp", 140, 70, PreviewColour(1));
        WritePicture(m / "previewhosp.bmp", 140, 70, PreviewColour(2));
        WritePicture(m / "previewtour.bmp", 140, 70, PreviewColour(3));
        WritePicture(m / "title.bmp", 100, 60, kTitle);
        SetDataDir(dir.string());
    }
    void TearDown() override {
        // The loaded pictures and the data folder are global; both are put back so that later
        // tests do not depend on a folder about to be deleted.
        MenuPics = tmenupics{};
        SetDataDir(GAME_DIR);
        fs::remove_all(dir);
    }
    // Compared as stored, so a colour need not survive the trip through 5-6-5.
    uint16_t At(int x, int y) const { return ColorTo565(screen.PixelColor(x, y)); }
    // Nothing but black in the rectangle.
    bool Black(int x0, int y0, int x1, int y1) const {
        // The right and lower bounds are left out: rows 550 to 600 means 550 to 599, the last row
        // of the screen.
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (At(x, y) != 0) return false;
        return true;
    }
};

TEST_F(MenuPictures, AMissingOrDamagedPictureIsNamed) {
    for (const char* file : {"MainMenu0.bmp", "MainMenu3s.bmp", "m17.bmp", "previewtour.bmp", "title.bmp"}) {
        // Writes the whole set again, so the file spoiled in the last round is good and only the
        // present victim can be the one named.
        SetUp();
        fs::path victim = dir / "Menu" / file;
        fs::remove(victim);
        try {
            LoadMenus();
            ADD_FAILURE() << file << " missing, yet the menus loaded";
        } catch (const DataFileError& e) {
            EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
        }
        // The file starts with the two letters of a bitmap, so it fails on what follows them.
        std::ofstream(victim, std::ios::binary) << "BM not really";
        EXPECT_THROW(LoadMenus(), DataFileError) << file << " damaged";
    }
}

TEST_F(MenuPictures, TheGeneratedPicturesLoad) {
    SetDataDir(GAME_DIR);
    // Any menu but 1 would do; it shows that loading goes back to the main menu.
    CurrentMenu = 3;
    EXPECT_NO_THROW(LoadMenus());
    EXPECT_EQ(CurrentMenu, 1);
    ASSERT_TRUE(MenuPics.work);
    EXPECT_EQ(MenuPics.work->Width(), MenuPics.back->Width());
}

TEST_F(MenuPictures, StillMenuColumn) {
    LoadMenus();
    // The 300 x 500 work picture is centred on the 800 x 600 screen: (800 - 300) / 2 = 250 and
    // (600 - 500) / 2 = 50.
    DrawMainMenu(screen.Canvas(), 1.0);
    // Work picture at (250, 50); eight items give spacing 0, the column starts at y 205.
    const int ox = 250, oy = 50;
    EXPECT_EQ(At(ox + 10, oy + 300 + 80), ColorTo565(kBack));
    EXPECT_EQ(At(ox + 3 + 10, oy + 190 + 5), ColorTo565(kLit)) << "highlighted item 1 at (3, y - 16)";
    // One pixel in lies within the four red columns, ten pixels in lies past them.
    EXPECT_EQ(At(ox + 3 + 1, oy + 190 + 5), ColorTo565(kBack)) << "red pixels of the highlight are left out";
    // The added 5 aims at the middle of a plain picture 10 high. From item 2 on the rows are 15
    // apart, and the gap takes up a row too: 280, 295 for the gap, then 310.
    EXPECT_EQ(At(ox + 43 + 5, oy + 250 + 5), ColorTo565(PlainColour(2)));
    EXPECT_EQ(At(ox + 43 + 5, oy + 265 + 5), ColorTo565(PlainColour(3)));
    EXPECT_EQ(At(ox + 43 + 5, oy + 280 + 5), ColorTo565(PlainColour(7))) << "the network game, after the ways to play here";
    EXPECT_EQ(At(ox + 43 + 5, oy + 295 + 5), ColorTo565(kBack)) << "the gap";
    EXPECT_EQ(At(ox + 43 + 5, oy + 310 + 5), ColorTo565(PlainColour(4)));
    EXPECT_EQ(At(ox + 43 + 5, oy + 325 + 5), ColorTo565(PlainColour(6))) << "the settings, after the help";
    EXPECT_EQ(At(ox + 43 + 5, oy + 340 + 5), ColorTo565(PlainColour(5)));
    EXPECT_EQ(At(20, 40), ColorTo565(kTitle));
    // The last pixel of the 100 x 60 title, whose corner is at (20, 40).
    EXPECT_EQ(At(119, 99), ColorTo565(kTitle));
    EXPECT_FALSE(Black(50, 550, 750, 600)) << "hint line";

    // Highlight moved to the last item of the training menu (seven items, spacing 3).
    CurrentMenu = 2;
    Menus[2].selected = 7;
    DrawMainMenu(screen.Canvas(), 1.0);
    // With spacing 3 the rows are 18 apart: item 5 is 4 * 18 = 72 below the first and item 7 is 6
    // * 18 = 108. The highlighted picture again sits 16 higher and 40 further left than a plain
    // one.
    EXPECT_EQ(At(ox + 43 + 5, oy + 206 + 5), ColorTo565(PlainColour(10)));
    EXPECT_EQ(At(ox + 43 + 5, oy + 206 + 72 + 5), ColorTo565(PlainColour(14)));
    EXPECT_EQ(At(ox + 3 + 10, oy + 206 + 108 - 16 + 5), ColorTo565(kLit));
}

TEST_F(MenuPictures, ZoomShrinksAboutTheCentre) {
    LoadMenus();
    DrawMainMenu(screen.Canvas(), 0.0);
    // The two rectangles go round the title, which ends at (119, 99), and stop above the hint
    // line, since both are still drawn at zoom 0.
    EXPECT_TRUE(Black(150, 0, 800, 550)) << "zoom 0 shows no menu";
    EXPECT_TRUE(Black(0, 110, 150, 550));
    EXPECT_EQ(At(60, 60), ColorTo565(kTitle));
    EXPECT_FALSE(Black(50, 550, 750, 600));

    DrawMainMenu(screen.Canvas(), 0.5);
    // 300 x 500 at half size: (325, 175) to (475, 425).
    EXPECT_NE(At(325, 175), ColorTo565(clBlack));
    // The far edges are exclusive, so (474, 424) is the last pixel of the menu and column 475 and
    // row 425 are black again.
    EXPECT_NE(At(474, 424), ColorTo565(clBlack));
    EXPECT_EQ(At(324, 300), ColorTo565(clBlack));
    EXPECT_EQ(At(475, 300), ColorTo565(clBlack));
    EXPECT_EQ(At(400, 174), ColorTo565(clBlack));
    EXPECT_EQ(At(400, 425), ColorTo565(clBlack));
}

TEST_F(MenuPictures, CarouselPlacesThePreviews) {
    LoadMenus();
    GameMode = 1;
    CarouselPhase = 0;
    DrawRoomChoice(screen.Canvas());
    // A 140 x 70 preview centred here covers x 330 to 469 and y 205 to 274. The probes for the
    // rooms behind are at y 170, above its upper edge.
    EXPECT_EQ(At(400, 240), ColorTo565(PreviewColour(1))) << "front room centred at (400, 240)";
    EXPECT_EQ(At(330, 206), ColorTo565(PreviewColour(1)));
    EXPECT_EQ(At(329, 240), ColorTo565(clBlack));
    EXPECT_EQ(At(470, 170), ColorTo565(PreviewColour(2))) << "next room back right";
    // Going back from room 1 wraps round to 3.
    EXPECT_EQ(At(300, 170), ColorTo565(PreviewColour(3))) << "previous room back left";

    GameMode = 7;
    // Mode 7 has two rooms to show, so with room 2 in front the only one behind is room 1, 60
    // pixels wide from x 370 to 429.
    RoomShown[7] = 2;
    DrawRoomChoice(screen.Canvas());
    EXPECT_EQ(At(400, 240), ColorTo565(PreviewColour(2)));
    EXPECT_EQ(At(400, 150), ColorTo565(PreviewColour(1))) << "the other room sits centred behind";
    EXPECT_EQ(At(369, 150), ColorTo565(clBlack));
    EXPECT_EQ(At(370, 150), ColorTo565(PreviewColour(1)));
    EXPECT_EQ(At(429, 150), ColorTo565(PreviewColour(1)));
    EXPECT_EQ(At(430, 150), ColorTo565(clBlack));
    // RoomShown is global and SetUp does not reset it. The EXPECT checks above do not end the
    // test, so this line is reached even when one of them fails.
    RoomShown[7] = 1;
}

}  // namespace
