// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every fuzzer needs: a folder of its own for the files it hands to the
// loaders (they read files, as the game does), the generated data to lean
// on, and a loud stop when a result breaks what the game relies on.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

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

inline void FuzzWrite(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    if (!f) std::abort();
}

// Hands the input to a loader as the file `name`; what it loaded, or nothing
// when it refused the file as damaged (the answer the game relies on).
template <class Load>
auto FuzzLoad(const std::string& name, const uint8_t* data, size_t size, Load load) -> decltype(load(name)) {
    const std::string path = FuzzDir() + name;
    FuzzWrite(path, data, size);
    try {
        return load(path);
    } catch (const DataFileError&) {
        return nullptr;
    }
}

// The room fuzzers read the room "fuzz" from a folder of their own: links to
// every generated picture, list and colour table, and the pub's own `partner`
// file ("hos.act" or "hos.dat") under the fuzz room's name, so the fuzzed
// file is read together with a real one.
inline void MirrorRoomFolder(const std::string& partner) {
    namespace fs = std::filesystem;
    const fs::path graphics = fs::path(FuzzDir()) / "Graphics";
    fs::create_directories(graphics);
    for (const auto& e : fs::directory_iterator(FuzzGameDir + "Graphics"))
        fs::create_symlink(e.path(), graphics / e.path().filename());
    fs::create_symlink(FuzzGameDir + "Graphics/" + partner, graphics / ("fuzz" + fs::path(partner).extension().string()));
}

inline std::string FuzzRead(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// A broken promise is a finding: libFuzzer keeps the input that caused it.
#define FUZZ_CHECK(cond)                                                          \
    do {                                                                          \
        if (!(cond)) {                                                            \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                         \
        }                                                                         \
    } while (0)
