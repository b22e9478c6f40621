// Palettes: read one and draw every frame of a generated figure set with it,
// tinted for a player as the set-up screen does.
#include "Draw/UPic.h"
#include "fuzz/fuzz_files.h"
#include "gfx/colours.h"
#include "gfx/figures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TBitmap picture(800, 600, pf16bit);
    static const std::unique_ptr<tgmx> set = LoadGmx(FuzzGameDir + "Gmx/polda.gmx");
    const std::unique_ptr<tpal16> pal = FuzzLoad("figure.p16", data, size, LoadPal16);
    if (!pal) return 0;
    TintPalette(pal.get(), 1, 24, 1.0, 0x4040FF);
    for (int32_t k = 1; k <= set->count; k += 7) DrawGmxFrame(&picture, 400, 300, pal.get(), k, set.get());
    return 0;
}
