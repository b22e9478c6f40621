// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/help.h"

#include <algorithm>
#include <vector>

#include "content/modes.h"
#include "content/screens.h"
#include "gfx/colours.h"
#include "platform/cp1250.h"
#include "ui/text.h"

namespace {
// The controls follow the page about playing with one key, where a newcomer
// looks for them; the pages of texts keep their numbers and colours.
constexpr int ControlsPage = 3;

// Which of the text pages page p is; 0 for the controls.
int TextPageOf(int p) { return p < ControlsPage ? p : p == ControlsPage ? 0 : p - 1; }

struct tcontrol {
    const char* what;
    const char* how;
};
// What each key does, from the players' own keys to the window.
const tcontrol Controls[] = {
    {"Hráči 1 až 10", "F1, Q, Ctrl, mezerník, N, šipka dolů, 0 a + na numerické klávesnici, levé a pravé "
                      "tlačítko myši"},
    {"Herní ovladač", "kterékoli tlačítko vpředu nebo na rameni; jeho první stisk na obrazovce hráčů mu dá "
                      "nejnižší volné místo"},
    {"Telefony", "T na obrazovce hráčů ukáže kód; načtěte ho fotoaparátem telefonu, který je na stejné Wi-Fi "
                 "jako tento počítač"},
    {"Obrazovka hráčů", "svou klávesou se hráč zapne, dalším stiskem vypne; J - jméno, P - podoba, "
                        "ENTER - hrát"},
    {"Pistole", "šest nábojů, sama se nabíjí: jeden náboj za necelý jeden a půl sekundy. Stisk s prázdnou "
                "pistolí jen cvakne a nabíjení začne znovu, takže když cvaká, chvíli nemačkejte"},
    {"Po zápase", "O - odveta, R - znovu přehrát, Esc - zpět do menu; klávesy hráčů výsledky nezavřou"},
    {"Záznam", "F - 4× rychleji, P - pauza, Esc - zpět k výsledkům"},
    {"V zápase", "Esc - konec zápasu"},
    {"Okno", "F11 nebo Alt+Enter - okno nebo celá obrazovka; okno lze myší zvětšit"},
};
constexpr int ControlSize = 11, ControlPitch = 18, ControlLeft = 50, ControlTextLeft = 230, ControlGap = 9;

void DrawControls(TCanvas& canvas, TColor text, TColor shadow) {
    canvas.Font.Bold = true;
    static const std::string title = W("Ovládání");
    canvas.Font.Size = 15;
    DrawShadowText((800 - canvas.TextWidth(title)) / 2, 40, title, 15, 2, 2, shadow, text);
    const TColor label = RGBHex(0xFFFFA0);
    int y = 90;
    for (const tcontrol& c : Controls) {
        DrawShadowText(ControlLeft, y, W(c.what), ControlSize, 1, 1, shadow, label);
        canvas.Font.Size = ControlSize;
        const std::vector<std::string> lines = WrapText(W(c.how), 750 - ControlTextLeft,
                                                        [&](const std::string& t) { return canvas.TextWidth(t); });
        for (const std::string& line : lines) {
            DrawShadowText(ControlTextLeft, y, line, ControlSize, 1, 1, shadow, text);
            y += ControlPitch;
        }
        y += ControlGap;
    }
}
}  // namespace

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
    const int p = std::clamp(HelpPage, 1, HelpPages);
    const int textPage = TextPageOf(p);
    TColor text, shadow;
    // The controls carry on from the page before them, in its colour.
    HelpColours(textPage == 0 ? ControlsPage - 1 : textPage, text, shadow);
    TextCanvas = &canvas;
    if (textPage == 0) DrawControls(canvas, text, shadow);
    else DrawTextBox(HelpTexts[textPage], 24, 50, 50, 700, 500, 15, 2, 2, shadow, text);
    const char* hint = p == 1           ? "cokoliv - další stránka       Esc - zpět do menu"
                       : p == HelpPages ? "<- předchozí stránka        cokoliv jiného - zpět do menu"
                                        : "<- předchozí stránka        cokoliv - další stránka       Esc - zpět do menu";
    DrawHintLine(canvas, W(hint));
}

void HelpKey(const tinput& in) {
    int p = HelpPage;
    if (in.command == tcommand::Left && p > 1) {
        HelpPage = p - 1;
    } else if (in.command == tcommand::Back || p >= HelpPages) {
        Screen = ScrMainMenu;
    } else {
        HelpPage = p + 1;
    }
}
