// SPDX-License-Identifier: GPL-3.0-or-later
// Writes every data file the game reads into the given game folder.
// Deterministic: the same bytes on every run and machine.
#include <cstdio>
#include <exception>
#include <string>

#include "tools/assetgen/assetgen.h"
#include "tools/assetgen/icons.h"

namespace {
std::string Folder(std::string dir) {
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}
}  // namespace

int main(int argc, char** argv) {
    const bool icons = argc == 4 && std::string(argv[1]) == "--icons";
    if (argc != 2 && !icons) {
        std::fprintf(stderr,
                     "usage: assetgen GAME_DIR\n"
                     "       assetgen --icons GAME_DIR ICON_DIR   (after the game folder is written)\n");
        return 2;
    }
    try {
        if (icons) {
            GenerateIcons(Folder(argv[2]), Folder(argv[3]));
        } else {
            std::string dir = Folder(argv[1]);
            GeneratePictures(dir);
            GenerateSounds(dir);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "assetgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
