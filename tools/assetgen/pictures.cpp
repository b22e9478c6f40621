#include "tools/assetgen/assetgen.h"

#include <filesystem>

void GeneratePictures(const std::string& dir) {
    for (const char* sub : {"Gmx", "Graphics", "Menu"}) std::filesystem::create_directories(dir + sub);
}
