// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/msgbox.h"

#include <algorithm>

#include "content/lang.h"
#include "ui/text.h"

namespace {
// Paints a message box into an off-screen 800 by 600 bitmap and hands the pixels back as one flat
// array. The text is first broken into lines by measured width, the line count gives the box its
// height, and the box is then filled from the top down: title, lines, key button. The rectangle
// query runs the same measuring and box steps without painting, so both agree on where the box
// lands. Measuring goes by the canvas font, so bold has to be set before the lines are made.
constexpr int kWidth = 800, kHeight = 600;
constexpr int kBoxWidth = 580, kPad = 22, kTextWidth = kBoxWidth - 2 * kPad;
constexpr int kTitleSize = 14, kTitleHeight = 30, kTextSize = 11, kLineHeight = 19;
constexpr int kButtonWidth = 110, kButtonHeight = 30, kGap = 14;
// What stays for text once 20 pixels above and below the box, the padding, title, gaps and button
// are taken off: 428 / 19 gives 22 lines.
constexpr int kMaxLines = (kHeight - 40 - 2 * kPad - kTitleHeight - 2 * kGap - kButtonHeight) / kLineHeight;

const TColor kFill = RGBHex(0x2C3340), kEdge = RGBHex(0xE0C060), kTitle = RGBHex(0xFFFF80),
             kText = RGBHex(0xF0F0F0), kShadow = RGBHex(0x000000), kButton = RGBHex(0x4A5568);

// Pieces of one word that each fit, cut after '/' where possible.
std::vector<std::string> CutWord(const std::string& word, int width,
                                 const std::function<int(const std::string&)>& textWidth) {
    std::vector<std::string> pieces;
    std::string rest = word;
    while (!rest.empty() && textWidth(rest) > width) {
        // At least one byte is taken even when it is wider than the line, so each round shortens
        // the rest and the loop ends.
        size_t fit = 1;
        while (fit < rest.size() && textWidth(rest.substr(0, fit + 1)) <= width) ++fit;
        // Looks back from the last byte that fits. With "/home/user" and 8 bytes fitting, the
        // slash at 5 is found and the piece is "/home/"; a slash at 0 is passed over, as it would
        // leave a piece of "/" alone.
        size_t slash = rest.rfind('/', fit - 1);
        size_t cut = slash != std::string::npos && slash > 0 ? slash + 1 : fit;
        pieces.push_back(rest.substr(0, cut));
        rest.erase(0, cut);
    }
    if (!rest.empty()) pieces.push_back(rest);
    return pieces;
}

// Sets the size itself but takes the weight as it finds it: the caller must have set bold.
std::vector<std::string> MessageLines(const std::string& text, TCanvas& c) {
    c.Font.Size = kTextSize;
    std::vector<std::string> lines =
        BreakMessage(text, kTextWidth, [&c](const std::string& s) { return c.TextWidth(s); });
    // Surplus lines are dropped, which keeps the box at 550 pixels or less.
    if (int(lines.size()) > kMaxLines) {
        lines.resize(kMaxLines);
        lines.back() += "...";
    }
    return lines;
}

// Three lines give h = 22 + 30 + 14 + 57 + 14 + 30 + 22 = 189, so top is 205 and bottom 394.
TRect BoxFor(int lineCount) {
    int h = kPad + kTitleHeight + kGap + lineCount * kLineHeight + kGap + kButtonHeight + kPad;
    TRect r;
    r.left = (kWidth - kBoxWidth) / 2;
    r.top = (kHeight - h) / 2;
    r.right = r.left + kBoxWidth;
    r.bottom = r.top + h;
    return r;
}
}  // namespace

std::vector<std::string> BreakMessage(const std::string& text, int width,
                                      const std::function<int(const std::string&)>& textWidth) {
    std::vector<std::string> lines;
    size_t from = 0;
    for (;;) {
        size_t lf = text.find('\n', from);
        std::string paragraph = text.substr(from, lf == std::string::npos ? std::string::npos : lf - from);
        std::string line;
        size_t at = 0;
        while (at < paragraph.size()) {
            size_t end = paragraph.find(' ', at);
            if (end == std::string::npos) end = paragraph.size();
            std::string word = paragraph.substr(at, end - at);
            at = end + 1;
            // Several spaces in a row give empty words; skipping them leaves one space between
            // words and none at a line's start.
            if (word.empty()) continue;
            if (!line.empty() && textWidth(line + " " + word) <= width) {
                line += " " + word;
                continue;
            }
            if (!line.empty()) lines.push_back(line);
            std::vector<std::string> pieces = CutWord(word, width, textWidth);
            // A word that is not empty gives at least one piece, so back() is valid. The last
            // piece stays open for the words after it; the earlier ones are finished lines.
            line = pieces.back();
            pieces.pop_back();
            lines.insert(lines.end(), pieces.begin(), pieces.end());
        }
        // Pushed even when empty: that makes the blank line of an empty paragraph, and gives an
        // empty text one line.
        lines.push_back(line);
        if (lf == std::string::npos) break;
        from = lf + 1;
    }
    return lines;
}

TRect MessageBoxRect(const std::string& text) {
    TBitmap scratch(1, 1, pf16bit);
    scratch.Canvas().Font.Bold = true;
    return BoxFor(int(MessageLines(text, scratch.Canvas()).size()));
}

std::vector<uint16_t> MessageBoxFrame(const TBitmap* under, const std::string& title, const std::string& text) {
    TBitmap picture(kWidth, kHeight, pf16bit);
    TCanvas& c = picture.Canvas();
    if (under) c.Draw(0, 0, *under);
    // The game's picture stays visible behind the box, at half brightness.
    for (int y = 0; y < kHeight; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(picture.ScanLine(y));
        // One shift halves all three colour fields; the mask clears the bits that slid into the
        // top of the field below. White, 0xFFFF, becomes 0x7BEF.
        for (int x = 0; x < kWidth; ++x) row[x] = uint16_t((row[x] >> 1) & 0x7BEF);
    }

    c.Font.Bold = true;
    std::vector<std::string> lines = MessageLines(text, c);
    TRect box = BoxFor(int(lines.size()));
    c.Pen.Color = kEdge;
    c.Pen.Width = 3;
    c.Brush.Style = bsSolid;
    c.Brush.Color = kFill;
    c.Rectangle(box.left, box.top, box.right, box.bottom);

    // DrawShadowText is given no canvas, so the shared TextCanvas points at this picture while the
    // box is drawn and is put back afterwards.
    TCanvas* oldTarget = TextCanvas;
    TextCanvas = &c;
    auto centred = [&](const std::string& s, int size, int y, TColor colour) {
        // Set before TextWidth is asked, or the line would be centred by the width of the previous
        // size.
        c.Font.Size = size;
        DrawShadowText((kWidth - c.TextWidth(s)) / 2, y, s, size, 1, 1, kShadow, colour);
    };
    int y = box.top + kPad;
    centred(title, kTitleSize, y, kTitle);
    y += kTitleHeight + kGap;
    for (const std::string& line : lines) {
        centred(line, kTextSize, y, kText);
        y += kLineHeight;
    }
    y += kGap;
    const int bx = (kWidth - kButtonWidth) / 2;
    c.Pen.Width = 2;
    c.Brush.Color = kButton;
    c.Rectangle(bx, y, bx + kButtonWidth, y + kButtonHeight);
    centred(TrC("key", "Enter"), 12, y + 6, kTitle);
    TextCanvas = oldTarget;

    // Rows are fetched one by one through ScanLine and packed without gaps: pixel (x, y) ends up
    // at y * 800 + x.
    std::vector<uint16_t> frame(size_t(kWidth) * kHeight);
    for (int row = 0; row < kHeight; ++row)
        std::copy_n(reinterpret_cast<const uint16_t*>(picture.ScanLine(row)), kWidth,
                    frame.begin() + ptrdiff_t(row) * kWidth);
    return frame;
}
