// SPDX-License-Identifier: GPL-3.0-or-later
// BMP pictures: read one, draw it as the menus and rooms do (plain,
// transparent, stretched, and as an 8-bit room layer's source), then save it
// and read it back: the copy must hold the same picture.
#include "fuzz/fuzz_files.h"
#include "gfx/surface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TBitmap screen(800, 600, pf16bit);
    const std::string path = FuzzDir() + "picture.bmp";
    FuzzWrite(path, data, size);
    TBitmap pic;
    if (!pic.LoadFromFile(path)) return 0;
    FUZZ_CHECK(pic.Width() > 0 && pic.Height() > 0);
    TCanvas& canvas = screen.Canvas();
    canvas.Draw(0, 0, pic);
    canvas.Draw(-pic.Width() / 2, 550, pic);
    pic.Transparent = true;
    canvas.Draw(790, -3, pic);
    canvas.StretchDraw({100, 100, 300, 250}, pic);
    (void)pic.EffectiveTransparentColor();

    const std::string copyPath = FuzzDir() + "copy.bmp";
    std::string error;
    FUZZ_CHECK(pic.SaveToFile(copyPath, &error));
    TBitmap copy;
    FUZZ_CHECK(copy.LoadFromFile(copyPath, &error));
    FUZZ_CHECK(copy.Width() == pic.Width() && copy.Height() == pic.Height());
    FUZZ_CHECK(copy.PixelFormat() == pic.PixelFormat());
    for (int y = 0; y < pic.Height(); ++y)
        for (int x = 0; x < pic.Width(); ++x) FUZZ_CHECK(copy.PixelColor(x, y) == pic.PixelColor(x, y));
    return 0;
}
