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

inline void HscXorWords(std::string& b, size_t at, size_t words, trandom& gen) {
    uint8_t* p = reinterpret_cast<uint8_t*>(b.data()) + at;
    for (size_t i = 0; i < words; ++i, p += 4) SetLE32(p, GetLE32(p) ^ uint32_t(gen.Random(0x7FFFFFFF)));
}

inline std::string HscScramble(std::string b) {
    constexpr size_t TableEnd = 4 + 3900 * 4, HeaderBytes = TableEnd + 4;
    if (b.size() < HeaderBytes) return b;
    trandom gen{GetLE32(b, 0)};
    HscXorWords(b, 4, (TableEnd - 4) / 4, gen);
    const uint32_t length = GetLE32(b, TableEnd);
    if (length > b.size() - HeaderBytes) return b;
    HscXorWords(b, HeaderBytes, length / 4, gen);
    const size_t recordsAt = HeaderBytes + length;
    HscXorWords(b, recordsAt, (b.size() - recordsAt) / 4, gen);
    return b;
}
