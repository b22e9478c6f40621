// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/help.h"

#include <algorithm>
#include <vector>

#include "content/lang.h"
#include "content/modes.h"
#include "content/screens.h"
#include "gfx/colours.h"
#include "ui/text.h"

namespace {
// The controls follow the page about playing with one key, where a newcomer
// looks for them; the pages of texts keep their numbers and colours.
constexpr int ControlsPage = 3;

// Which of the text pages page p is; 0 for the controls.
int TextPageOf(int p) { return p < ControlsPage ? p : p == ControlsPage ? 0 : p - 1; }

// One row of the controls page. Both fields are text ids that Tr turns into words only when the
// row is drawn, so the table itself can be constexpr.
struct tcontrol {
    ttextid what, how;
};
// What each key does, from the players' own keys to the window.
constexpr tcontrol Controls[] = {
    {TrMarkC("controls", "Players 1 to 10"),
     TrMarkC("controls", "F1, Q, Ctrl, the space bar, N, the down arrow, 0 and + on the numeric keypad, the left and right mouse buttons")},
    {TrMarkC("controls", "Game pad"),
     TrMarkC("controls", "any button on its face or shoulders; its first press on the player set-up gives it the lowest free place")},
    {TrMarkC("controls", "Phones"),
     TrMarkC("controls", "T on the player set-up shows a code; scan it with the camera of a phone on the same Wi-Fi as this computer")},
    {TrMarkC("controls", "Player set-up"),
     TrMarkC("controls", "a player's key switches him on, pressed again off; J - name, P - side, ENTER - play")},
    {TrMarkC("controls", "Pistol"),
     TrMarkC("controls", "six shots, it reloads by itself: one shot in a little under a second and a half. A press on an empty pistol only clicks and starts the reloading again, so when it clicks, stop pressing for a moment")},
    {TrMarkC("controls", "After a match"),
     TrMarkC("controls", "O - rematch, R - watch again, Esc - back to the menu; the players' keys do not close the results")},
    {TrMarkC("controls", "Replay"), TrMarkC("controls", "F - 4x faster, P - pause, Esc - back to the results")},
    {TrMarkC("controls", "In a match"), TrMarkC("controls", "Esc - end the match")},
    {TrMarkC("controls", "Window"),
     TrMarkC("controls", "F11 or Alt+Enter - a window or the full screen; the window can be resized with the mouse")},
};
// Pixels on an 800 by 600 screen. Successive lines of one entry are ControlPitch apart, and
// ControlGap is added after its last line, so the next entry starts 18 + 9 = 27 below that line.
constexpr int ControlSize = 11, ControlPitch = 18, ControlLeft = 50, ControlTextLeft = 230, ControlGap = 9;

void DrawControls(TCanvas& canvas, TColor text, TColor shadow) {
    canvas.Font.Bold = true;
    const std::string title = Tr("Controls");
    // The size must be set before TextWidth measures the title, or the centring would use the
    // width of another font size.
    canvas.Font.Size = 15;
    DrawShadowText((800 - canvas.TextWidth(title)) / 2, 40, title, 15, 2, 2, shadow, text);
    const TColor label = RGBHex(0xFFFFA0);
    int y = 90;
    for (const tcontrol& c : Controls) {
        DrawShadowText(ControlLeft, y, Tr(c.what), ControlSize, 1, 1, shadow, label);
        // The title left the font at 15; wrapping has to measure at the size the lines are drawn
        // in. The column runs from 230 to 750, so a line may be 520 wide.
        canvas.Font.Size = ControlSize;
        const std::vector<std::string> lines = WrapText(Tr(c.how), 750 - ControlTextLeft,
                                                        [&](const std::string& t) { return canvas.TextWidth(t); });
        for (const std::string& line : lines) {
            DrawShadowText(ControlTextLeft, y, line, ControlSize, 1, 1, shadow, text);
            // The label shares its row with the first wrapped line, and y moves on with each line.
            // An entry of three lines thus takes 3 * 18 + 9 = 63.
            y += ControlPitch;
        }
        y += ControlGap;
    }
}
}  // namespace

// Page p's text and shadow colours: green on page 1 shading to orange on page 7.
void HelpColours(int p, TColor& text, TColor& shadow) {
    // Whole-number division: page 1 gives red 111 + 20 = 131 and green 159 + 82 = 241, page 7
    // gives 255 and 159. Red is already at its limit there; p = 8 would make 275, which wraps to
    // 19 in the uint8_t cast.
    int red = 111 + p * 144 / 7;
    int green = 159 + (7 - p) * 96 / 7;
    text = RgbColor(uint8_t(red), uint8_t(green), 40);
    shadow = RgbColor(uint8_t(red / 4), uint8_t(green / 4), 10);
}

void DrawHelp(TCanvas& canvas) {
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = clBlack;
    canvas.FillRect({0, 0, 800, 600});
    // Only the drawing is clamped; HelpPage itself keeps its value.
    const int p = std::clamp(HelpPage, 1, HelpPages);
    const int textPage = TextPageOf(p);
    TColor text, shadow;
    // The controls carry on from the page before them, in its colour.
    HelpColours(textPage == 0 ? ControlsPage - 1 : textPage, text, shadow);
    // DrawShadowText is given no canvas, so TextCanvas has to be set before either kind of page is
    // drawn.
    TextCanvas = &canvas;
    if (textPage == 0) DrawControls(canvas, text, shadow);
    else DrawTextBox(HelpTexts[textPage], 24, 50, 50, 700, 500, 15, 2, 2, shadow, text);
    // These hints spell out the branches of HelpKey, so the two must change together.
    const std::string hint = p == 1           ? Tr("any key - next page       Esc - back to the menu")
                             : p == HelpPages ? Tr("<- previous page        any other key - back to the menu")
                                              : Tr("<- previous page        any key - next page       Esc - back to the menu");
    DrawHintLine(canvas, hint);
}

void HelpKey(const tinput& in) {
    int p = HelpPage;
    // Tested first so that Left on the last page goes back instead of leaving. On page 1 it falls
    // through and turns to page 2 like other keys.
    if (in.command == tcommand::Left && p > 1) {
        HelpPage = p - 1;
    } else if (in.command == tcommand::Back || p >= HelpPages) {
        Screen = ScrMainMenu;
    } else {
        // Reached only while p is below HelpPages, so the page number cannot run past the last
        // page.
        HelpPage = p + 1;
    }
}
