// SPDX-License-Identifier: GPL-3.0-or-later
// BMP pictures: read one, draw it as the menus and rooms do (plain,
// transparent, stretched, and as an 8-bit room layer's source), then save it
// and read it back: the copy must hold the same picture.
#include <cstring>

#include "fuzz/fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A tenth of the real screen in each direction: the pictures are cut at
    // its edges and corners as they would be at the real one's.
    constexpr int W = 80, H = 60;
    static TBitmap screen(W, H, pf16bit);
    TBitmap pic;
    std::string error;
    if (!pic.LoadFromBytes(FuzzBytes(data, size), "picture.bmp", &error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    FUZZ_CHECK(pic.Width() > 0 && pic.Height() > 0);
    TCanvas& canvas = screen.Canvas();
    canvas.Draw(0, 0, pic);
    canvas.Draw(-pic.Width() / 2, H - 5, pic);
    pic.Transparent = true;
    canvas.Draw(W - 10, -3, pic);
    canvas.StretchDraw({W / 8, H / 6, 3 * W / 8, 5 * H / 12}, pic);
    (void)pic.EffectiveTransparentColor();

    TBitmap copy;
    FUZZ_CHECK(copy.LoadFromBytes(pic.FileBytes(), "copy.bmp", &error));
    FUZZ_CHECK(copy.Width() == pic.Width() && copy.Height() == pic.Height());
    FUZZ_CHECK(copy.PixelFormat() == pic.PixelFormat());
    // The same indices with the same colour table, or the same 16-bit
    // colours: the same picture, compared a row at a time.
    if (pic.PixelFormat() == pf8bit) FUZZ_CHECK(copy.Palette == pic.Palette);
    const size_t rowBytes = size_t(pic.Width()) * (pic.PixelFormat() == pf8bit ? 1 : 2);
    for (int y = 0; y < pic.Height(); ++y) FUZZ_CHECK(std::memcmp(copy.ScanLine(y), pic.ScanLine(y), rowBytes) == 0);
    return 0;
}
