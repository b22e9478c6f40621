#include "tools/assetgen/assetgen.h"

#include <filesystem>

void GenerateSounds(const std::string& dir) { std::filesystem::create_directories(dir + "Sounds"); }
