// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/text.h"

#include "platform/cp1250.h"

TCanvas* TextCanvas = nullptr;

namespace {
TCanvas* Target() { return TextCanvas ? TextCanvas : BackCanvas; }
}

std::vector<std::string> WrapText(const std::string& text, int width,
                                  const std::function<int(const std::string&)>& textWidth) {
    std::vector<std::string> lines;
    std::string remaining = text;
    // Paragraphs end at CR; the first one is always taken, so an empty text
    // is one empty line and a CR at the very end adds nothing.
    do {
        std::string paragraph;
        size_t cr = remaining.find('\r');
        if (cr == std::string::npos) {
            paragraph = remaining;
            remaining.clear();
        } else {
            paragraph = remaining.substr(0, cr);
            remaining.erase(0, cr + 1);
        }
        do {
            std::string carry;
            // Whole words go to the next line, each with the space before it.
            while (!paragraph.empty() && textWidth(paragraph) > width) {
                char moved;
                do {
                    moved = paragraph.back();
                    paragraph.pop_back();
                    carry.insert(carry.begin(), moved);
                } while (moved != ' ' && !paragraph.empty());
            }
            if (paragraph.empty() && !carry.empty()) {
                // Not even the first word fits. Breaking it is no better than
                // letting it stick out, so it gets a line of its own.
                size_t start = carry.find_first_not_of(' ');
                size_t end = start == std::string::npos ? carry.size() : carry.find(' ', start);
                if (end == std::string::npos) end = carry.size();
                paragraph = carry.substr(0, end);
                carry.erase(0, end);
            }
            lines.push_back(paragraph);
            size_t firstChar = carry.find_first_not_of(' ');
            paragraph = firstChar == std::string::npos ? std::string() : carry.substr(firstChar);
        } while (!paragraph.empty());
    } while (!remaining.empty());
    return lines;
}

std::string FitText(const std::string& text, int size, int width) {
    TCanvas* c = Target();
    if (!c) return text;
    c->Font.Size = size;
    return FitWithEllipsis(text, width, [c](const std::string& s) { return c->TextWidth(s); });
}

std::string FitWithEllipsis(const std::string& text, int width, const std::function<int(const std::string&)>& textWidth) {
    if (textWidth(text) <= width) return text;
    const std::string ellipsis = "\u2026";
    // A head ends between two letters: at one of these.
    std::vector<size_t> ends;
    for (size_t i = 0; i < text.size(); ++i)
        if (StartsCodePoint(text, i)) ends.push_back(i);
    // Widths only add up along a line, so the longest head that fits with
    // the ellipsis is found by halving.
    size_t lo = 0, hi = ends.size() - 1;
    while (lo < hi) {
        size_t mid = (lo + hi + 1) / 2;
        if (textWidth(text.substr(0, ends[mid]) + ellipsis) <= width) lo = mid;
        else hi = mid - 1;
    }
    if (lo == 0 && textWidth(ellipsis) > width) return {};
    std::string head = text.substr(0, ends[lo]);
    // "Jan …" or "Jan, …" reads worse than "Jan…".
    while (!head.empty() && (head.back() == ' ' || head.back() == ',' || head.back() == '+')) head.pop_back();
    return head + ellipsis;
}

void DrawShadowText(int x, int y, const std::string& text, int size, int dx, int dy, TColor shadow,
                    TColor colour) {
    TCanvas* c = Target();
    if (!c) return;
    c->Font.Size = size;
    if (dx != 0 || dy != 0) {
        c->Font.Color = shadow;
        c->TextOut(x + dx, y + dy, text);
    }
    c->Font.Color = colour;
    c->TextOut(x, y, text);
}

void DrawTextBox(const std::string& text, int lineHeight, int left, int top, int width, int height, int size,
                 int dx, int dy, TColor shadow, TColor colour) {
    TCanvas* c = Target();
    if (!c) return;
    c->Font.Size = size;
    std::vector<std::string> lines = WrapText(text, width, [c](const std::string& s) { return c->TextWidth(s); });
    // A text taller than its box overhangs it equally at the top and bottom.
    int firstTop = top + (height - lineHeight * int(lines.size())) / 2;
    for (size_t k = 0; k < lines.size(); ++k) {
        int x = left + (width - c->TextWidth(lines[k])) / 2;
        DrawShadowText(x, firstTop + int(k) * lineHeight, lines[k], size, dx, dy, shadow, colour);
    }
}

void DrawHintLine(TCanvas& canvas, const std::string& text) {
    TextCanvas = &canvas;
    canvas.Font.Bold = true;
    DrawTextBox(text, 16, 50, 550, 700, 50, 8, 1, 1, RGBHex(0x404000), RGBHex(0xC0C080));
}
