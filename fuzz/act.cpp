// SPDX-License-Identifier: GPL-3.0-or-later
// Room colour tables: read one in place of the pub's own, through the same
// loader a match uses, and draw the pub's layers with it, as a match frame does.
#include "fuzz/fuzz_files.h"
#include "gfx/room.h"
#include "platform/errorbox.h"
#include "platform/paths.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MirrorRoomFolder("hos.dat");
    SetDataDir(FuzzDir());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TBitmap frame(800, 600, pf16bit);
    FuzzWrite(FuzzDir() + "Graphics/fuzz.act", data, size);
    ForgetRoomGraphics();
    try {
        LoadRoomGraphics("fuzz", true);
    } catch (const DataFileError&) {
        return 0;
    }
    FUZZ_CHECK(size >= 768);
    for (int32_t k = 1; k <= LayerCount; ++k) DrawLayer(frame, k);
    return 0;
}
