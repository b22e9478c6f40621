// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Numbers in the bytes of the game's files, all stored little-endian (the
// pictures, sprite sets, waves and the high-score table). The readers trust
// the caller to have checked that the bytes are there.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

inline uint16_t GetLE16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
// On a little-endian machine a word is one load (one bounds check under the
// sanitizers): the high-score file alone holds thousands of them.
inline uint32_t GetLE32(const uint8_t* p) {
    if constexpr (std::endian::native == std::endian::little) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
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
inline void SetLE32(uint8_t* p, uint32_t v) {
    if constexpr (std::endian::native == std::endian::little)
        std::memcpy(p, &v, 4);
    else
        for (int i = 0; i < 4; ++i) p[i] = uint8_t((v >> (8 * i)) & 0xFF);
}
// Overwrites the four bytes at `at`.
inline void SetLE32(std::string& d, size_t at, uint32_t v) { SetLE32(reinterpret_cast<uint8_t*>(d.data()) + at, v); }
