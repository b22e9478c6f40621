// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every fuzzer needs: the input as the bytes a loader reads from its
// file (the readers take them from memory, so an input costs no file), a
// folder of its own for what must still be a file, the generated data to
// lean on, and a loud stop when a result breaks what the game relies on.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

#include "gfx/surface.h"
#include "platform/errorbox.h"

// The generated data of the same build.
inline const std::string FuzzGameDir = std::string(GAME_DIR) + "/";

inline const std::string& FuzzDir() {
    static const std::string dir = [] {
        // In memory where there is such a folder: every save is flushed to
        // disk, and on a disk that would be most of the fuzzer's time.
        std::error_code ec;
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0
                ? std::filesystem::path("/dev/shm")
                : std::filesystem::temp_directory_path();
        std::string pattern = (base / "hlidka-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        static const std::string made = pattern;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(made, ec);
        });
        // Error boxes are recorded, never shown.
        SetErrorHandler([](const std::string&) {});
        return pattern + "/";
    }();
    return dir;
}

inline std::string FuzzBytes(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// What a reader made of the input, or nothing when it refused it as damaged
// (the answer the game relies on).
template <class Parse>
auto FuzzParse(Parse parse) -> decltype(parse()) {
    try {
        return parse();
    } catch (const DataFileError&) {
        return {};
    }
}

inline std::string FuzzRead(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The room fuzzers read pictures from a folder of their own, "Graphics" in
// FuzzDir(): every generated room picture under its own name, each 8-bit one
// cut to a corner of at most 16 x 12 pixels (a background as wide as the
// screen keeps its width in one row), so that reading and drawing the
// pictures of a list costs little. A list that fits the screen with the real
// pictures fits with these, and its positions reach the same edges. Beside
// them lies "colour", a picture without a colour table.
inline void MirrorRoomFolder() {
    namespace fs = std::filesystem;
    const fs::path graphics = fs::path(FuzzDir()) / "Graphics";
    fs::create_directories(graphics);
    for (const auto& e : fs::directory_iterator(FuzzGameDir + "Graphics")) {
        if (e.path().extension() != ".bmp") continue;
        TBitmap real;
        if (!real.LoadFromFile(e.path().string())) std::abort();
        if (real.PixelFormat() != pf8bit) {
            fs::create_symlink(e.path(), graphics / e.path().filename());
            continue;
        }
        const int w = real.Width() == 800 ? 800 : std::min(real.Width(), 16);
        const int h = real.Width() == 800 ? 1 : std::min(real.Height(), 12);
        TBitmap corner(w, h, pf8bit);
        corner.Palette = real.Palette;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) corner.ScanLine(y)[x] = real.ScanLine(y)[x];
        if (!corner.SaveToFile((graphics / e.path().filename()).string())) std::abort();
    }
    // A picture of colours, not indices, which a room must refuse.
    TBitmap colour(4, 3, pf16bit);
    if (!colour.SaveToFile((graphics / "colour.bmp").string())) std::abort();
}

// A broken promise is a finding: libFuzzer keeps the input that caused it.
#define FUZZ_CHECK(cond)                                                          \
    do {                                                                          \
        if (!(cond)) {                                                            \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                         \
        }                                                                         \
    } while (0)
