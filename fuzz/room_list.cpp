// SPDX-License-Identifier: GPL-3.0-or-later
// Room picture lists: read a list (with the room pictures beside it), build
// and sort the layers, and draw every layer as a match frame does. Every
// picture taken must lie wholly on the 800 x 600 screen.
#include "fuzz/fuzz_files.h"
#include "gfx/room.h"

namespace {
std::array<uint16_t, 256> pubColours;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MirrorRoomFolder();
    pubColours = ParseRoomPalette(FuzzRead(FuzzGameDir + "Graphics/hos.act"), "hos.act");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TBitmap frame(800, 600, pf16bit);
    if (size > MaxListBytes) return 0;  // the game refuses such a file unread
    const bool pub = size % 2 == 1;
    const auto list = FuzzParse([&] {
        return std::optional(ParsePictureList(FuzzBytes(data, size), FuzzDir() + "Graphics/fuzz.dat", pub));
    });
    if (!list) return 0;
    UseRoomGraphics(*list, pubColours, pub);
    for (int32_t i = 1; i <= PicCount; ++i) {
        const tpic& p = Pics[i];
        FUZZ_CHECK(p.x >= 0 && p.y >= 0 && int64_t(p.x) + p.width <= 800 && int64_t(p.y) + p.height <= 600);
        FUZZ_CHECK(p.name.find('/') == std::string::npos && p.name.find("..") == std::string::npos);
    }
    for (int32_t k = 1; k <= LayerCount; ++k) {
        if (k > 1) FUZZ_CHECK(Layers[k - 1].depth <= Layers[k].depth);
        DrawLayer(frame, k);
    }
    // The pictures go with the input: memory an input leaves behind makes
    // libFuzzer search the whole heap for a leak.
    UseRoomGraphics({}, pubColours, pub);
    ForgetRoomGraphics();
    return 0;
}
