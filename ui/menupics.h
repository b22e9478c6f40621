// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The menu pictures, shared by the menu, the carousel and their tests.
#include <memory>
#include <string>

#include "content/modes.h"
#include "gfx/surface.h"
#include "platform/onebased.h"

// The files of a sub-menu's item (ModeRules' menuItem, or MenuBack) in Menu/.
inline std::string MenuItemPlain(int item) { return "n" + std::to_string(item) + ".bmp"; }
inline std::string MenuItemLit(int item) { return "m" + std::to_string(item) + ".bmp"; }

// A picture of Menu/ in the current language: the generator draws those with
// words once per language into Menu/<language>/; Czech, and every picture
// without words, lie in Menu/ itself.
std::string MenuPicturePath(const std::string& file);

struct tmenupics {
    std::unique_ptr<TBitmap> back;  // master copy of the menu background
    std::unique_ptr<TBitmap> work;  // the background with this frame's items
    // Item pictures by action number; 6 to 9 have none.
    OneBased<std::unique_ptr<TBitmap>, LastMenuItem> plain, lit;
    OneBased<std::unique_ptr<TBitmap>, 3> preview;  // by room choice
    std::unique_ptr<TBitmap> title;
};
inline tmenupics MenuPics;
