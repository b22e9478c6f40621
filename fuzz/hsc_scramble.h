// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The store's scrambling, applied to whole file bytes: every word of the
// table, the name block and the records is XORed with the generator's stream
// from the seed in the first word. XOR undoes itself, so the same walk turns
// a file into its plain words and plain words into a file. The fuzzer mutates
// plain words (a mutation then means one changed number, not noise), and
// make_seeds writes them.
#include <cstdint>
#include <string>

#include "platform/bytes.h"
#include "platform/random.h"

inline void HscXorWord(std::string& b, size_t at) {
    SetLE32(b, at, GetLE32(b, at) ^ uint32_t(Random(0x7FFFFFFF)));
}

inline std::string HscScramble(std::string b) {
    constexpr size_t TableEnd = 4 + 3900 * 4, HeaderBytes = TableEnd + 4;
    if (b.size() < HeaderBytes) return b;
    RandSeed = GetLE32(b, 0);
    for (size_t at = 4; at < TableEnd; at += 4) HscXorWord(b, at);
    const uint32_t length = GetLE32(b, TableEnd);
    if (length > b.size() - HeaderBytes) return b;
    for (size_t i = 0; i < length / 4; ++i) HscXorWord(b, HeaderBytes + 4 * i);
    for (size_t at = HeaderBytes + length; at + 4 <= b.size(); at += 4) HscXorWord(b, at);
    return b;
}
