// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/help.h"

#include "content/lang.h"
#include "content/modes.h"
#include "content/screens.h"
#include "gfx/colours.h"
#include "platform/cp1250.h"
#include "ui/text.h"

// Page p's text and shadow colours: green on page 1 shading to orange on page 7.
void HelpColours(int p, TColor& text, TColor& shadow) {
    int red = 111 + p * 144 / 7;
    int green = 159 + (7 - p) * 96 / 7;
    text = RgbColor(uint8_t(red), uint8_t(green), 40);
    shadow = RgbColor(uint8_t(red / 4), uint8_t(green / 4), 10);
}

void DrawHelp(TCanvas& canvas) {
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = clBlack;
    canvas.FillRect({0, 0, 800, 600});
    int p = HelpPage < 1 ? 1 : HelpPage > HelpPageCount ? HelpPageCount : HelpPage;
    TColor text, shadow;
    HelpColours(p, text, shadow);
    TextCanvas = &canvas;
    DrawTextBox(HelpTexts[p], 24, 50, 50, 700, 500, 15, 2, 2, shadow, text);
    const std::string hint = p == 1 ? Tr("any key - next page       Esc back to the game")
                             : p == HelpPageCount
                                 ? Tr("<- previous page        any other key - back to the game")
                                 : Tr("<- previous page        any key - next page       Esc back to the game");
    DrawHintLine(canvas, hint);
}

void HelpKey(const tinput& in) {
    int p = HelpPage;
    if (in.command == tcommand::Left && p > 1) {
        HelpPage = p - 1;
    } else if (in.command == tcommand::Back || p >= HelpPageCount) {
        Screen = ScrMainMenu;
    } else {
        HelpPage = p + 1;
    }
}
