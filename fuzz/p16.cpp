// SPDX-License-Identifier: GPL-3.0-or-later
// Palettes: read one and draw every seventh frame of a generated figure set
// (the fallen policeman's, the smallest) with it, tinted for a player as the
// set-up screen does.
#include "Draw/UPic.h"
#include "fuzz/fuzz_files.h"
#include "gfx/colours.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TBitmap picture(800, 600, pf16bit);
    static const std::unique_ptr<tgmx> set = LoadGmx(FuzzGameDir + "Gmx/poldapad.gmx");
    const std::unique_ptr<tpal16> pal = FuzzParse([&] { return ParsePal16(FuzzBytes(data, size), "figure.p16"); });
    if (!pal) return 0;
    TintPalette(pal.get(), 1, 24, 1.0, 0x4040FF);
    for (int32_t k = 1; k <= set->count; k += 7) DrawGmxFrame(&picture, 400, 300, pal.get(), k, set.get());
    // The frames coloured with this palette go with it: an input that leaves
    // memory behind makes libFuzzer search the whole heap for a leak.
    set->coloured = {};
    return 0;
}
