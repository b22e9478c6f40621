// Writes every data file the game reads into the given game folder.
// Deterministic: the same bytes on every run and machine.
#include <cstdio>
#include <exception>
#include <string>

#include "tools/assetgen/assetgen.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: assetgen GAME_DIR\n");
        return 2;
    }
    std::string dir = argv[1];
    if (dir.back() != '/') dir += '/';
    try {
        GeneratePictures(dir);
        GenerateSounds(dir);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "assetgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
