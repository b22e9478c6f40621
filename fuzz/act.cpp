// SPDX-License-Identifier: GPL-3.0-or-later
// Room colour tables: read one in place of the pub's own and draw the pub's
// layers with it, as a match frame does.
#include "fuzz/fuzz_files.h"
#include "gfx/room.h"

namespace {
tpiclist pub;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MirrorRoomFolder();
    const std::string list = FuzzDir() + "Graphics/hos.dat";
    pub = ParsePictureList(FuzzRead(FuzzGameDir + "Graphics/hos.dat"), list, true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TBitmap frame(800, 600, pf16bit);
    if (size > MaxColourTableBytes) return 0;  // the game refuses such a file unread
    const auto pal = FuzzParse([&] {
        return std::optional(ParseRoomPalette(FuzzBytes(data, size), FuzzDir() + "Graphics/fuzz.act"));
    });
    if (!pal) return 0;
    FUZZ_CHECK(size >= 768);
    UseRoomGraphics(pub, *pal, true);
    for (int32_t k = 1; k <= LayerCount; ++k) DrawLayer(frame, k);
    return 0;
}
