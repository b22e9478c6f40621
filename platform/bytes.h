// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Numbers in the bytes of the game's files, all stored little-endian (the
// pictures, sprite sets, waves and the high-score table). The readers trust
// the caller to have checked that the bytes are there.
#include <cstddef>
#include <cstdint>
#include <string>

inline uint16_t GetLE16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t GetLE32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint16_t GetLE16(const std::string& d, size_t at) {
    return GetLE16(reinterpret_cast<const uint8_t*>(d.data()) + at);
}
inline uint32_t GetLE32(const std::string& d, size_t at) {
    return GetLE32(reinterpret_cast<const uint8_t*>(d.data()) + at);
}

inline void PutLE16(std::string& d, uint16_t v) {
    d += char(v & 0xFF);
    d += char(v >> 8);
}
inline void PutLE32(std::string& d, uint32_t v) {
    for (int i = 0; i < 4; ++i) d += char((v >> (8 * i)) & 0xFF);
}
// Overwrites the four bytes at `at`.
inline void SetLE32(std::string& d, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) d[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
}
