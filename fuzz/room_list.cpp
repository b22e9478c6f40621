// SPDX-License-Identifier: GPL-3.0-or-later
// Room picture lists: read a list (with the generated room pictures beside
// it), build and sort the layers, and draw every layer as a match frame does.
// Every picture taken must lie wholly on the 800 x 600 screen.
#include "fuzz/fuzz_files.h"
#include "gfx/room.h"
#include "platform/errorbox.h"
#include "platform/paths.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MirrorRoomFolder("hos.act");
    SetDataDir(FuzzDir());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TBitmap frame(800, 600, pf16bit);
    FuzzWrite(FuzzDir() + "Graphics/fuzz.dat", data, size);
    ForgetRoomGraphics();
    PicCount = 0;
    LayerCount = 0;
    try {
        LoadRoomGraphics("fuzz", size % 2 == 1);
    } catch (const DataFileError&) {
        return 0;
    }
    for (int32_t i = 1; i <= PicCount; ++i) {
        const tpic& p = Pics[i];
        FUZZ_CHECK(p.x >= 0 && p.y >= 0 && int64_t(p.x) + p.width <= 800 && int64_t(p.y) + p.height <= 600);
        FUZZ_CHECK(p.name.find('/') == std::string::npos && p.name.find("..") == std::string::npos);
    }
    for (int32_t k = 1; k <= LayerCount; ++k) {
        if (k > 1) FUZZ_CHECK(Layers[k - 1].depth <= Layers[k].depth);
        DrawLayer(frame, k);
    }
    return 0;
}
