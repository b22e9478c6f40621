// SPDX-License-Identifier: GPL-3.0-or-later
// UGrMenu, the menus' unit: the picture menus, their keys, and the
// description of the chosen mode.
#include "ui/UGrMenu.h"

#include <cmath>
#include <filesystem>
#include <memory>

#include "content/lang.h"
#include "content/screens.h"
#include "platform/errorbox.h"
#include "platform/paths.h"
#include "sound/sound.h"
#include "content/lang.h"
#include "content/modes.h"
#include "ui/menupics.h"
#include "ui/rooms.h"
#include "ui/text.h"
#include "world/match.h"

namespace {

// Never returns null: a picture that can't be read throws DataFileError, which leaves LoadMenus
// before it has touched MenuPics.
std::unique_ptr<TBitmap> LoadMenuPicture(const std::string& file) {
    auto pic = std::make_unique<TBitmap>();
    std::string error;
    const std::string path = MenuPicturePath(file);
    if (!pic->LoadFromFile(path, &error))
        throw DataFileError(path, error.empty() ? path + ": cannot read the picture" : error);
    return pic;
}

// Entries count from 1, so selected == 0 means nothing is selected yet. The first action above
// zero takes the selection; a 0 is a gap and can't take it.
void AddItem(tmenu& menu, int32_t action) {
    menu.items[++menu.count] = action;
    if (menu.selected == 0 && action > 0) menu.selected = menu.count;
}

// Starting from an empty tmenu lets the menus be built again without doubling their entries; it
// also puts the selection back on the first real item.
void BuildMenu(int m, std::initializer_list<int32_t> actions) {
    Menus[m] = tmenu{};
    for (int32_t a : actions) AddItem(Menus[m], a);
}

// A sub-menu lists its modes in the order of the mode table, a gap, and the way back.
void BuildModeMenu(int m) {
    Menus[m] = tmenu{};
    for (int mode = 1; mode <= ModeCount; ++mode)
        if (ModeRules[mode].menu == m) AddItem(Menus[m], ModeRules[mode].menuItem);
    AddItem(Menus[m], 0);
    // The way back must stay the last entry, because MenuKey answers Back with whatever stands at
    // m.count.
    AddItem(Menus[m], MenuBack);
}

// The carousel offers the tour only where a result can be filed for it.
void BuildRoomLists() {
    for (int mode = 1; mode <= ModeCount; ++mode) {
        // The list below is filled to RoomAnswerCount for every mode; this count alone keeps a
        // versus mode to its first two entries.
        RoomListCount[mode] = IsVersusMode(mode) ? 2 : RoomAnswerCount;
        for (int k = 1; k <= RoomAnswerCount; ++k) RoomList[mode][k] = k;
        RoomShown[mode] = 1;
    }
}

}  // namespace

// A translated picture wins if it exists, otherwise the one directly under Menu/ serves, so a
// language may supply only some of them. For "cs" the plain folder is always used. The error_code
// overload makes a failed lookup count as no file instead of throwing.
std::string MenuPicturePath(const std::string& file) {
    const std::string own = DataPath("Menu/" + CurrentLanguage() + "/" + file);
    std::error_code ec;
    if (CurrentLanguage() != "cs" && std::filesystem::is_regular_file(own, ec)) return own;
    return DataPath("Menu/" + file);
}

void BuildMenus() {
    BuildMenu(1, {1, 2, 3, NetworkItem, 0, 4, SettingsItem, 5});
    for (int m = 2; m <= 4; ++m) BuildModeMenu(m);
    BuildRoomLists();
}

void LoadMenus() {
    tmenupics pics;
    pics.back = LoadMenuPicture("MainMenu0.bmp");
    // The items are drawn onto a 16-bit copy, whatever depth the background file has.
    pics.work = std::make_unique<TBitmap>(pics.back->Width(), pics.back->Height(), pf16bit);
    auto item = [&](int action, const std::string& plain, const std::string& lit) {
        pics.plain[action] = LoadMenuPicture(plain);
        pics.lit[action] = LoadMenuPicture(lit);
        pics.lit[action]->Transparent = true;
        pics.lit[action]->TransparentColor = RGBHex(0xFF0000);
    };
    for (int n : {1, 2, 3, 4, 5, SettingsItem, NetworkItem})
        item(n, "MainMenu" + std::to_string(n) + "s.bmp", "MainMenu" + std::to_string(n) + ".bmp");
    // Numbers that no mode uses are skipped, since asking for their pictures could throw and stop
    // the whole load. Their slots stay null, which DrawMainMenu tests before drawing.
    for (int n = FirstModeItem; n <= LastMenuItem; ++n)
        if (n == MenuBack || FirstModeWithItem(n) != 0) item(n, MenuItemPlain(n), MenuItemLit(n));
    pics.preview[1] = LoadMenuPicture("previewtel.bmp");
    pics.preview[2] = LoadMenuPicture("previewhosp.bmp");
    pics.preview[3] = LoadMenuPicture("previewtour.bmp");
    pics.title = LoadMenuPicture("title.bmp");
    // Only a complete set replaces what was there, so a failed load leaves nothing half-made.
    MenuPics = std::move(pics);
    BuildMenus();
    CurrentMenu = 1;
}

// Leaves the chosen action in MenuResult, or 0 when the key chose nothing. The result is cleared
// on every call, so the caller has to read it before the next key.
void MenuKey(const tinput& in) {
    MenuResult = 0;
    if (CurrentMenu < 1 || CurrentMenu > 4) return;
    tmenu& m = Menus[CurrentMenu];
    if (m.count == 0) return;
    switch (in.command) {
        case tcommand::Confirm: MenuResult = m.items[m.selected]; break;
        case tcommand::Back: MenuResult = m.items[m.count]; break;
        case tcommand::Up:
            for (int k = m.selected - 1; k >= 1; --k)
                if (m.items[k] > 0) { m.selected = k; break; }
            PlaySound("MenuUp", 0);
            break;
        case tcommand::Down:
            // Gaps are stepped over and the ends don't wrap: in the main menu, Down from entry 4
            // passes the 0 at entry 5 and lands on entry 6. On the last item the selection stays,
            // yet the sound still plays.
            for (int k = m.selected + 1; k <= m.count; ++k)
                if (m.items[k] > 0) { m.selected = k; break; }
            PlaySound("MenuDown", 0);
            break;
        default: break;
    }
}

void DrawMainMenu(TCanvas& canvas, double zoom) {
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = clBlack;
    canvas.FillRect({0, 0, 800, 600});
    bool known = CurrentMenu >= 1 && CurrentMenu <= 4 && MenuPics.work && MenuPics.back;
    if (known) {
        TBitmap& work = *MenuPics.work;
        // Repainting the background first wipes the lit item of the previous frame from the work
        // bitmap.
        work.Canvas().Draw(0, 0, *MenuPics.back);
        const tmenu& m = Menus[CurrentMenu];
        if (m.count > 0) {
            int n = m.count;
            // Shares 126 pixels among the rows, 15 of each being fixed. Eight entries give g = 0
            // and start at y = 205; five give g = 10 and start at 210. The selected row takes 30
            // more, pushing the later ones down.
            int g = (126 - 15 * n) / n;
            int y = 205 + g / 2;
            for (int k = 1; k <= n; ++k) {
                int action = m.items[k];
                if (action <= 0 || action > 20) {
                    y += g + 15;
                } else if (k == m.selected) {
                    if (MenuPics.lit[action]) work.Canvas().Draw(3, y - 16, *MenuPics.lit[action]);
                    y += g + 45;
                } else {
                    if (MenuPics.plain[action]) work.Canvas().Draw(43, y, *MenuPics.plain[action]);
                    y += g + 15;
                }
            }
        }
        int w = work.Width(), h = work.Height();
        if (zoom == 1.0) {
            canvas.Draw((800 - w) / 2, (600 - h) / 2, work);
        } else if (zoom > 0) {
            // Each edge is rounded by itself around the centre of the 800 by 600 screen: a width
            // of 400 at zoom 0.5 runs from 300 to 500. A very small zoom can round to an empty
            // rectangle, which is not drawn.
            auto N = [](double v) { return int(std::nearbyint(v)); };
            TRect r{N((800 - w * zoom) / 2), N((600 - h * zoom) / 2), N(w * zoom + (800 - w * zoom) / 2),
                    N(h * zoom + (600 - h * zoom) / 2)};
            if (r.right > r.left && r.bottom > r.top) canvas.StretchDraw(r, work);
        }
    }
    // Drawn straight onto the canvas after the menu, so the title keeps its size and place while
    // the menu zooms.
    if (MenuPics.title) canvas.Draw(20, 40, *MenuPics.title);
    DrawHintLine(canvas, CurrentMenu == 1 ? Tr("ARROWS choose      ENTER confirms     ESC quits the game")
                                          : Tr("ARROWS choose      ENTER confirms     ESC previous menu"));
}

void DrawModeIntro() {
    if (!TextCanvas) return;
    TCanvas& c = *TextCanvas;
    c.Font.Bold = true;
    c.Brush.Style = bsSolid;
    c.Brush.Color = clBlack;
    c.FillRect({0, 0, 800, 600});
    // The screen is already black here, so an unknown mode number shows an empty page rather than
    // reading outside ModeTexts.
    if (GameMode < 1 || GameMode > ModeCount) return;
    DrawTextBox(ModeTexts[GameMode], 36, 50, 0, 700, 600, 18, 2, 2, RGBHex(0x804000), RGBHex(0xFFFF80));
    DrawModeIntroHint(c);
}

void DrawModeIntroHint(TCanvas& canvas) {
    // The description waits for a key like every other screen; say which.
    DrawHintLine(canvas, Tr("any key - go on      ESC previous menu"));
}
