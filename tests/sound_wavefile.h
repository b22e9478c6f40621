// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small wave-file fixtures for the sound tests: a proper header, or one
// broken in exactly the way a case needs.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

struct tWaveSpec {
    uint16_t channels = 2;
    uint16_t bits = 16;
    uint32_t rate = 44100;
    uint32_t fmtSize = 16;     // 18 makes the "fmt " chunk one a player must refuse
    std::string extraChunk;    // a whole chunk put between "fmt " and "data"
    int64_t claimedSize = -1;  // data size in the header; -1: the real size
};

// A header that differs from the plain one only where `change` says.
template <class F>
tWaveSpec Spec(F change) {
    tWaveSpec s;
    change(s);
    return s;
}

inline void PutLe(std::string& out, uint32_t v, int bytes) {
    for (int k = 0; k < bytes; k++) out += char((v >> (8 * k)) & 0xFF);
}

inline std::string WaveBytes(const std::string& data, const tWaveSpec& s = {}) {
    std::string out = "RIFF";
    PutLe(out, uint32_t(36 + data.size()), 4);
    out += "WAVEfmt ";
    PutLe(out, s.fmtSize, 4);
    uint16_t align = uint16_t(s.channels * s.bits / 8);
    PutLe(out, 1, 2);
    PutLe(out, s.channels, 2);
    PutLe(out, s.rate, 4);
    PutLe(out, s.rate * align, 4);
    PutLe(out, align, 2);
    PutLe(out, s.bits, 2);
    if (s.fmtSize > 16) out += std::string(s.fmtSize - 16, '\0');
    out += s.extraChunk;
    out += "data";
    PutLe(out, uint32_t(s.claimedSize >= 0 ? s.claimedSize : int64_t(data.size())), 4);
    return out + data;
}

// 16-bit frames of one value on every channel.
inline std::string Frames16(uint32_t frames, int16_t value, uint16_t channels = 2) {
    std::string out;
    for (uint32_t i = 0; i < frames * channels; i++) PutLe(out, uint16_t(value), 2);
    return out;
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), std::streamsize(bytes.size()));
}

// A fresh folder under the system's temporary folder, removed at the end.
struct tTempDir {
    std::string path;
    tTempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "hlidka-sound-XXXXXX").string();
        path = mkdtemp(pattern.data()) ? pattern + "/" : "";
    }
    ~tTempDir() {
        std::error_code e;
        if (!path.empty()) std::filesystem::remove_all(path, e);
    }
};
