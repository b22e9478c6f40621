// SPDX-License-Identifier: GPL-3.0-or-later
// Sprite sets: read a set, then draw each of its frames as the game does,
// whole and cut off at every edge of the picture.
#include "Draw/UPic.h"
#include "fuzz/fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Small enough that most frames are cut somewhere, large enough to hold
    // a figure whole in the middle.
    constexpr int32_t W = 160, H = 120;
    static TBitmap picture(W, H, pf16bit);
    static const tpal16 pal = [] {
        tpal16 p{};
        for (size_t i = 0; i < p.size(); ++i) p[i] = uint16_t(i * 0x0101);
        return p;
    }();
    const std::unique_ptr<tgmx> set = FuzzParse([&] { return ParseGmx(FuzzBytes(data, size), "set.gmx"); });
    if (!set) return 0;
    FUZZ_CHECK(set->frames.size() == set->count);
    const int32_t spots[][2] = {{W / 2, H / 2}, {0, 0}, {W - 1, H - 1}, {-30, H - 20}, {W - 10, -20}, {-70000, 70000}};
    for (int32_t k = 0; k <= int32_t(set->count) + 1 && k < 200; ++k)
        for (const auto& s : spots) DrawGmxFrame(&picture, s[0], s[1], &pal, k, set.get());
    return 0;
}
