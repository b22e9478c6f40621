#include <filesystem>

#include "tools/assetgen/art.h"
#include "tools/assetgen/assetgen.h"

void GeneratePictures(const std::string& dir) {
    for (const char* sub : {"Gmx", "Graphics", "Menu"}) std::filesystem::create_directories(dir + sub);
    GenerateMenus(dir);
    GenerateThings(dir);
    GenerateFigures(dir);
    MakePreviews(dir, SketchRoom(GymGeom(), 0xC08A4A, 0x6A4A8A), SketchRoom(PubGeom(), 0x8A5A32, 0x3A6A3A));
}
