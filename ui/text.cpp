#include "ui/text.h"

TCanvas* TextCanvas = nullptr;

// Filled in with the text drawing; until then nothing is drawn.
void DrawShadowText(int, int, const std::string&, int, int, int, TColor, TColor) {}
void DrawTextBox(const std::string&, int, int, int, int, int, int, int, int, TColor, TColor) {}
void DrawHintLine(TCanvas& canvas, const std::string&) { TextCanvas = &canvas; }
std::vector<std::string> WrapText(const std::string& text, int, const std::function<int(const std::string&)>&) {
    return {text};
}
