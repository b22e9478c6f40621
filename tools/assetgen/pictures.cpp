// SPDX-License-Identifier: GPL-3.0-or-later
#include <filesystem>

#include "tools/assetgen/art.h"
#include "tools/assetgen/assetgen.h"

// Creates the output folders under dir, which must end in a separator, then paints the rooms
// before shrinking them into previews.
void GeneratePictures(const std::string& dir) {
    for (const char* sub : {"Gmx", "Graphics", "Menu"}) std::filesystem::create_directories(dir + sub);
    GenerateMenus(dir);
    GenerateThings(dir);
    GenerateFigures(dir);
    Image gym, pub;
    GenerateRooms(dir, gym, pub);
    MakePreviews(dir, gym, pub);
}
