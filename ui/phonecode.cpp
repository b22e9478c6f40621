// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/phonecode.h"

#include <string>
#include <vector>

#include "content/lang.h"
#include "phones/qr.h"
#include "phones/server.h"
#include "ui/text.h"

namespace {
constexpr int QuietModules = 4;
constexpr int PhoneHowToSize = 10, PhoneHowToPitch = 17;
}  // namespace

int DrawQrCode(TCanvas& canvas, const tqrcode& code, int left, int top, int module) {
    const int side = (code.size + 2 * QuietModules) * module;
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = RGBHex(0xFFFFFF);
    canvas.FillRect({left, top, left + side, top + side});
    canvas.Brush.Color = clBlack;
    const int x0 = left + QuietModules * module, y0 = top + QuietModules * module;
    for (int y = 0; y < code.size; ++y)
        for (int x = 0; x < code.size; ++x)
            if (code.Dark(x, y))
                canvas.FillRect({x0 + x * module, y0 + y * module, x0 + (x + 1) * module, y0 + (y + 1) * module});
    return side;
}

namespace {
// The code at (left, top) with `module` pixels a module, and the address
// under it; false when the phones are closed. The code's side goes to *side.
bool DrawCodeAt(TCanvas& canvas, int left, int top, int module, int* sideOut) {
    const std::string text = PhonesCodeText();
    if (text.empty()) return false;
    // Coded once per opening: the address stays the same until the phones close.
    static std::string codedText;
    static tqrcode code;
    if (text != codedText) {
        code = MakeQrCode(text);
        codedText = text;
    }
    if (code.size == 0) return false;
    const int side = DrawQrCode(canvas, code, left, top, module);
    // The address for a phone that cannot scan: right under the code, ending
    // where the code ends, as wide as it needs.
    TextCanvas = &canvas;
    canvas.Font.Bold = true;
    canvas.Font.Size = 9;
    const std::string address = PhonesAddress();
    const int width = canvas.TextWidth(address);
    DrawShadowText(left + side - width, top + side + 3, address, 9, 1, 1, clBlack, RGBHex(0xFFFFFF));
    *sideOut = side;
    return true;
}
}  // namespace

void DrawPhoneCode(TCanvas& canvas) {
    int side = 0;
    if (!DrawCodeAt(canvas, PhoneCodeLeft, PhoneCodeTop, PhoneCodeModule, &side)) return;
    // What to do with the code, left of it and level with its foot, where
    // the set-up's own texts leave room.
    const std::string howTo = Tr("Phones: point the phone's camera at the code on the right and open the link. "
                                 "The phone must be on the same Wi-Fi as this computer.");
    canvas.Font.Size = PhoneHowToSize;
    const std::vector<std::string> lines =
        WrapText(howTo, PhoneCodeLeft - 20 - 50, [&](const std::string& t) { return canvas.TextWidth(t); });
    int y = PhoneCodeTop + side - int(lines.size()) * PhoneHowToPitch;
    for (const std::string& line : lines) {
        DrawShadowText(50, y, line, PhoneHowToSize, 1, 1, clBlack, RGBHex(0xFFFFFF));
        y += PhoneHowToPitch;
    }
}

void DrawResultsPhoneCode(TCanvas& canvas) {
    int side = 0;
    if (!DrawCodeAt(canvas, ResultsCodeLeft, ResultsCodeTop, ResultsCodeModule, &side)) return;
    // Over the code, ending where it ends: what it is for.
    TextCanvas = &canvas;
    canvas.Font.Bold = true;
    canvas.Font.Size = PhoneHowToSize;
    const std::vector<std::string> lines = WrapText(Tr("The clip of this match on your phone:"), side + 30,
                                                    [&](const std::string& t) { return canvas.TextWidth(t); });
    int y = ResultsCodeTop - 4 - int(lines.size()) * PhoneHowToPitch;
    for (const std::string& line : lines) {
        DrawShadowText(ResultsCodeLeft + side - canvas.TextWidth(line), y, line, PhoneHowToSize, 1, 1, clBlack,
                       RGBHex(0xFFFF40));
        y += PhoneHowToPitch;
    }
}
