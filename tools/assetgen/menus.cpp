// SPDX-License-Identifier: GPL-3.0-or-later
// The menu screens' pictures: the title card shown at start, the menu board
// with its items, the banner above it and the room previews.
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/lang.h"
#include "content/modes.h"
#include "tools/assetgen/art.h"
#include "tools/assetgen/font.h"
#include "tools/assetgen/image.h"
#include "tools/assetgen/paint.h"
#include "ui/menupics.h"

namespace {

// The menu board. Its item column (drawn by the menu from x 3, y ~190 to
// ~370) sits on a flat panel so the opaque plain items blend in anywhere.
constexpr int kBoardW = 400, kBoardH = 400;
constexpr Rgb kPanel = 0x3C1E1A;
constexpr Rgb kRed = 0xFF0000;  // the menu leaves this out of highlighted items

const TextStyle kPlain = [] {
    TextStyle s;
    s.scale = 2, s.bold = 1, s.top = 0xF4E2B8, s.bottom = 0xD8B880, s.shadowX = 1, s.shadowY = 1, s.shadowColour = 0x180A08;
    return s;
}();

const TextStyle kLit = [] {
    TextStyle s;
    s.scale = 3, s.bold = 1, s.top = 0x4A1E06, s.bottom = 0x2A0E02, s.shadowX = 1, s.shadowY = 1, s.shadowColour = 0xFFF2B0;
    return s;
}();

void DrawBoard(Image& b) {
    WoodFrame(b, 0, 0, kBoardW, kBoardH, 14, 0x8A5A2E, 11);
    b.FillRect(14, 14, kBoardW - 14, kBoardH - 14, kPanel);
    // A dark inner bevel gives the panel some depth.
    b.FillRect(14, 14, kBoardW - 14, 17, Shade(kPanel, 0.6));
    b.FillRect(14, 14, 17, kBoardH - 14, Shade(kPanel, 0.7));
    // The badge of the patrol above the items, with a bottle on each side.
    PoliceStar(b, kBoardW / 2, 96, 64, 0xF2C040);
    Bottle(b, 70, 150, 1.4, 0x3E7A2E, true);
    Bottle(b, kBoardW - 70, 150, 1.4, 0x8A4A14, true);
    // A brass rail between the picture and the items.
    b.FillRect(30, 182, kBoardW - 30, 185, 0xC89838);
    b.FillRect(30, 185, kBoardW - 30, 186, 0x6A4A18);
    // Small bubbles rising from the bottles, for the mood.
    ArtRandom rnd(7);
    for (int i = 0; i < 14; i++) {
        int x = 40 + rnd.Below(60) + (i % 2) * (kBoardW - 140), y = 30 + rnd.Below(70);
        b.FillCircle(x, y, 1.5 + rnd.Below(3), Mix(kPanel, 0xF0D890, 0.35));
    }
}

Image PlainItem(const std::string& text) {
    int w = TextWidthPx(text, kPlain) + 4;
    Image img(w, 18, kPanel);
    DrawText(img, 0, 0, text, kPlain);
    return img;
}

// A lit item is at most as wide as the board; a name too long for its
// lettering there takes the plain items' smaller one.
constexpr int kLitTextRoom = kBoardW - 4 - 40 - 20;

Image LitItem(const std::string& text) {
    TextStyle st = kLit;
    if (TextWidthPx(text, st) > kLitTextRoom) st.scale = 2;
    if (TextWidthPx(text, st) > kLitTextRoom)
        throw std::runtime_error("the menu item \"" + text + "\" is too long for the menu board");
    int tw = TextWidthPx(text, st);
    Image img(std::min(kBoardW - 4, 40 + tw + 20), 66, kRed);
    // An amber ribbon behind the text, a beer mug pointing at it.
    int x2 = img.w - 2;
    Ribbon(img, 26, 22, x2, 60, 0xFFD858, 0xE08A18, 0x3A1606);
    BeerMug(img, 2, 18, 0.95);
    DrawText(img, 40, st.scale == kLit.scale ? 30 : 34, text, st);
    return img;
}

// A line of the title card, which must stay on the 800 pixels of the screen.
void TitleLine(Image& img, int y, const std::string& text, const TextStyle& st) {
    if (TextWidthPx(text, st) > 780) throw std::runtime_error("the title line \"" + text + "\" is too long");
    DrawTextCentred(img, 400, y, text, st);
}

void MakeTitleCard(const std::string& dir, const std::string& menu) {
    Image img(800, 600);
    NightStreet(img);
    // The name staggers like its heroes.
    TextStyle big;
    big.scale = 8, big.bold = 2, big.top = 0xFFF07A, big.bottom = 0xF08A1A, big.outline = 3, big.outlineColour = 0x3A1404,
    big.shadowX = 5, big.shadowY = 6, big.shadowColour = 0x120818;
    DrawWobblyCentred(img, 400, 70, "Vrávoravá", big, 9, 0.9);
    DrawWobblyCentred(img, 400, 170, "hlídka", big, 9, 2.1);
    TextStyle sub;
    sub.scale = 2, sub.bold = 1, sub.top = 0xFFE8C0, sub.bottom = 0xF0C890, sub.shadowX = 2, sub.shadowY = 2, sub.shadowColour = 0x100818;
    TitleLine(img, 268, TrC("title", "A game for one to ten players at one keyboard"), sub);
    TextStyle credit = sub;
    credit.top = 0xC8D8FF, credit.bottom = 0xA0B0E8;
    TitleLine(img, 526, TrC("title", "Written, drawn and given its sounds by"), credit);
    TitleLine(img, 548, TrC("title", "The {game} development team"), sub);
    TextStyle hint = sub;
    hint.scale = 1, hint.top = hint.bottom = 0xA09070, hint.shadowX = hint.shadowY = 1;
    TitleLine(img, 580, TrC("title", "Press any key"), hint);
    SaveBmp8Reduced(img, dir + menu + "loading.bmp");
}

void MakeBanner(const std::string& dir) {
    // Drawn at (20, 40) over the black menu screen, above the board.
    Image img(560, 58, 0);
    TextStyle st;
    st.scale = 5, st.bold = 2, st.top = 0xFFF07A, st.bottom = 0xF08A1A, st.outline = 2, st.outlineColour = 0x3A1404,
    st.shadowX = 3, st.shadowY = 3, st.shadowColour = 0x2A1A30;
    DrawWobbly(img, 6, 10, "Vrávoravá hlídka", st, 4, 0.5);
    SaveBmp24(img, dir + "Menu/title.bmp");
}

// The pictures with words, in the current language, into dir + menu.
void MakeWordPictures(const std::string& dir, const std::string& menu) {
    MakeTitleCard(dir, menu);
    const std::string mainItems[NetworkItem] = {TrC("menu", "Training"), TrC("menu", "Together"),
                                                TrC("menu", "Against Each Other"), TrC("menu", "Help"),
                                                TrC("menu", "Quit"), TrC("menu", "Settings"),
                                                TrC("menu", "Network Game")};
    for (int n = 1; n <= NetworkItem; n++) {
        SaveBmp24(PlainItem(mainItems[n - 1]), dir + menu + "MainMenu" + std::to_string(n) + "s.bmp");
        SaveBmp24(LitItem(mainItems[n - 1]), dir + menu + "MainMenu" + std::to_string(n) + ".bmp");
    }
    // A sub-menu's item shows the name of the first mode offered under it
    // (the co-operation forms share their training forms' items).
    for (int n = FirstModeItem; n <= LastMenuItem; n++) {
        const int mode = FirstModeWithItem(n);
        if (mode == 0 && n != MenuBack) continue;
        const std::string text = mode != 0 ? ModeNames[mode] : TrC("menu", "Back");
        SaveBmp24(PlainItem(text), dir + menu + MenuItemPlain(n));
        SaveBmp24(LitItem(text), dir + menu + MenuItemLit(n));
    }
}

}  // namespace

void GenerateMenus(const std::string& dir) {
    MakeBanner(dir);

    Image board(kBoardW, kBoardH);
    DrawBoard(board);
    SaveBmp24(board, dir + "Menu/MainMenu0.bmp");

    // Czech, the game's own, in Menu/; every other language the game
    // folder has a catalogue for in Menu/<language>/.
    std::vector<std::string> problems;
    LoadCatalogues(dir + "po", &problems);
    if (!problems.empty()) throw std::runtime_error(problems.front());
    for (const std::string& language : LanguagesAvailable()) {
        SetLanguage(language);
        const std::string menu = language == "cs" ? "Menu/" : "Menu/" + language + "/";
        std::filesystem::create_directories(dir + menu);
        MakeWordPictures(dir, menu);
    }
    SetLanguage("cs");
}

