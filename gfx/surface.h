// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The drawing surface: pictures (16-bit RGB 5-6-5 or 8-bit indexed) and the
// canvas that draws shapes, text and other pictures onto them.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/colour.h"

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clNone = 0x1FFFFFFF;

enum TPixelFormat { pf8bit, pf16bit };
enum TBrushStyle { bsSolid, bsClear };

struct TRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

class TBitmap;

struct TPen {
    TColor Color = clBlack;
    int Width = 1;
};
struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
};
struct TFont {
    int Size = 8;  // points, at 96 pixels per inch
    TColor Color = clBlack;
    bool Bold = false;  // fsBold
};

class TCanvas {
public:
    explicit TCanvas(TBitmap& owner) : bmp(owner) {}
    TPen Pen;
    TBrush Brush;
    TFont Font;

    // Right and bottom edges are exclusive; a pen wider than 1 stays inside
    // the rectangle. bsClear: FillRect paints nothing, shapes only outline.
    void FillRect(const TRect& r);
    void Rectangle(int x1, int y1, int x2, int y2);
    void Ellipse(int x1, int y1, int x2, int y2);
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    // Text with its top-left corner at (x, y), in the font's colour; the
    // background is left untouched (the game always draws text transparent).
    // The pen moves to the end of the text. Control characters draw nothing.
    void TextOut(int x, int y, const std::string& text);  // UTF-8
    int TextWidth(const std::string& text);
    int TextHeight(const std::string& text);
    // Copies a picture, leaving out its transparent colour when Transparent is set.
    void Draw(int x, int y, const TBitmap& pic);
    void StretchDraw(const TRect& r, const TBitmap& pic);
    // Pixel read; used as a brush colour it paints the same 16-bit value.
    // Outside the picture: clNone.
    TColor Pixel(int x, int y) const;
    int PenX() const { return penX; }
    int PenY() const { return penY; }

private:
    TBitmap& bmp;
    int penX = 0, penY = 0;
};

class TBitmap {
public:
    TBitmap();
    TBitmap(int width, int height, TPixelFormat format);
    ~TBitmap();
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int Width() const { return width; }
    int Height() const { return height; }
    TPixelFormat PixelFormat() const { return format; }
    void SetSize(int w, int h);              // keeps the format, clears to 0
    void SetPixelFormat(TPixelFormat f);     // clears to 0

    // Rows are stored top-down; RowStep() is ScanLine(1) - ScanLine(0) in bytes.
    uint8_t* ScanLine(int row);
    const uint8_t* ScanLine(int row) const;
    int RowStep() const;

    // Reads a BMP file: 8-bit indexed files stay 8-bit with their indices and
    // colour table; 24-bit files become 16-bit. False with a message naming
    // the file when it is missing or damaged.
    bool LoadFromFile(const std::string& path, std::string* error = nullptr);
    // The same reading of a file's bytes; `path` names it in the message.
    bool LoadFromBytes(const std::string& bytes, const std::string& path, std::string* error = nullptr);
    // Writes a 24-bit BMP (16-bit pictures) or an 8-bit indexed BMP.
    bool SaveToFile(const std::string& path, std::string* error = nullptr) const;
    // The bytes SaveToFile writes.
    std::string FileBytes() const;

    // Colour table of an 8-bit picture, as canvas colours (0x00BBGGRR).
    std::array<TColor, 256> Palette{};

    bool Transparent = false;
    TColor TransparentColor = clNone;  // none: the lower-left pixel's colour
    // The canvas colour a pixel stands for (8-bit: through the palette).
    TColor PixelColor(int x, int y) const;
    // The colour Draw leaves out.
    TColor EffectiveTransparentColor() const;

    TCanvas& Canvas() { return *canvas; }

private:
    int width = 0, height = 0;
    TPixelFormat format = pf16bit;
    std::unique_ptr<uint8_t[]> pixels;
    std::unique_ptr<TCanvas> canvas;
};

// 5-6-5 pixel of a canvas colour, and back.
uint16_t ColorTo565(TColor c);
TColor ColorFrom565(uint16_t p);

// The one 800 x 600 off-screen picture every screen draws into, and its canvas.
// Made by the main window at start-up; tests and the runner make their own.
extern TBitmap* BackBitmap;
extern TCanvas* BackCanvas;
