// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing surface's hot paths: every menu frame copies a full 800 x 600
// picture and fills rectangles; every screen draws a few lines of text.
#include <benchmark/benchmark.h>

#include "gfx/surface.h"
#include "ui/text.h"

namespace {
// Fills by RowStep, which counts bytes, so one loop serves both the 8-bit and the 16-bit pictures.
// The byte wraps at 256: x = 40, y = 2 gives 280 + 26 = 306, stored as 50.
void FillWhole(TBitmap& pic) {
    for (int y = 0; y < pic.Height(); ++y) {
        uint8_t* row = pic.ScanLine(y);
        for (int x = 0; x < pic.RowStep(); ++x) row[x] = uint8_t(x * 7 + y * 13);
    }
}

// The argument sets Transparent: 0 times the plain copy, 1 the transparent one, both over the same
// pattern.
void BM_DrawFullFrame16(benchmark::State& state) {
    TBitmap back(800, 600, pf16bit), pic(800, 600, pf16bit);
    FillWhole(pic);
    pic.Transparent = state.range(0) != 0;
    for (auto _ : state) {
        back.Canvas().Draw(0, 0, pic);
        // Makes the compiler treat the pixels as read, so it cannot drop the draw whose result
        // nobody uses.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawFullFrame16)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_DrawFullFrame8(benchmark::State& state) {
    TBitmap back(800, 600, pf16bit), pic(800, 600, pf8bit);
    FillWhole(pic);
    // Gives the indexes differing colours: 2 becomes 0x060A0E. From index 85 on the product passes
    // 24 bits and the mask cuts it.
    for (int i = 0; i < 256; ++i) pic.Palette[size_t(i)] = TColor(i * 0x030507 & 0xFFFFFF);
    pic.Transparent = true;
    for (auto _ : state) {
        back.Canvas().Draw(0, 0, pic);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawFullFrame8)->Unit(benchmark::kMicrosecond);

void BM_FillRectFullFrame(benchmark::State& state) {
    TBitmap back(800, 600, pf16bit);
    back.Canvas().Brush.Color = RGBHex(0x304050);
    for (auto _ : state) {
        back.Canvas().FillRect({0, 0, 800, 600});
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FillRectFullFrame)->Unit(benchmark::kMicrosecond);

void BM_TextBox(benchmark::State& state) {
    TBitmap back(800, 600, pf16bit);
    back.Canvas().Font.Bold = true;
    // DrawTextBox is handed no canvas, so the target is set here, before the timed loop.
    TextCanvas = &back.Canvas();
    std::string text = "Každý hráč ovládá svého policistu jedinou klávesou. Výstřel ho odhodí "
                       "opačným směrem, takže se pohybuje střílením.\rKdo vydrží nejdéle, vyhrává.";
    for (auto _ : state) {
        DrawTextBox(text, 20, 100, 100, 600, 200, 12, 2, 2, clBlack, clWhite);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TextBox)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
