// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The menu pictures, shared by the menu, the carousel and their tests.
#include <memory>

#include "gfx/surface.h"
#include "platform/onebased.h"

struct tmenupics {
    std::unique_ptr<TBitmap> back;  // master copy of the menu background
    std::unique_ptr<TBitmap> work;  // the background with this frame's items
    // Item pictures by action number; 6 to 9 have none.
    OneBased<std::unique_ptr<TBitmap>, 20> plain, lit;
    OneBased<std::unique_ptr<TBitmap>, 3> preview;  // by room choice
    std::unique_ptr<TBitmap> title;
};
inline tmenupics MenuPics;
