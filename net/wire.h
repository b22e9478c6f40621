// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Bytes of a network message, written and read in order, little-endian. The
// reader never reads past the end: a short or bad field makes it fail, and
// every reader checks `ok` before it trusts anything it read.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct twirewriter {
    std::vector<uint8_t> bytes;
    void U8(uint32_t v) { bytes.push_back(uint8_t(v)); }
    void U16(uint32_t v) {
        U8(v);
        U8(v >> 8);
    }
    void U32(uint32_t v) {
        U16(v);
        U16(v >> 16);
    }
    void U64(uint64_t v) {
        U32(uint32_t(v));
        U32(uint32_t(v >> 32));
    }
    // A short text: its length in one byte, then its bytes (one at a time:
    // g++ 12 at -O3 takes a range insert after push_back for an overflow).
    void Text(const std::string& s) {
        const size_t n = s.size() > 255 ? 255 : s.size();
        U8(uint32_t(n));
        for (size_t i = 0; i < n; ++i) U8(uint8_t(s[i]));
    }
};

struct twirereader {
    std::span<const uint8_t> in;
    size_t at = 0;
    bool ok = true;

    explicit twirereader(std::span<const uint8_t> bytes) : in(bytes) {}
    bool Has(size_t n) {
        if (!ok || in.size() - at < n) ok = false;
        return ok;
    }
    uint32_t U8() { return Has(1) ? in[at++] : 0; }
    uint32_t U16() {
        uint32_t lo = U8();
        return lo | U8() << 8;
    }
    uint32_t U32() {
        uint32_t lo = U16();
        return lo | U16() << 16;
    }
    uint64_t U64() {
        uint64_t lo = U32();
        return lo | uint64_t(U32()) << 32;
    }
    // A short text of at most `limit` bytes; a longer one fails the reader.
    std::string Text(size_t limit) {
        size_t n = U8();
        if (n > limit) ok = false;
        if (!Has(n)) return {};
        std::string s(in.begin() + long(at), in.begin() + long(at + n));
        at += n;
        return s;
    }
    // A number that must lie in lo..hi; out of it, the reader fails and
    // gives lo, so nothing sized by it runs past its array.
    uint32_t U8In(uint32_t lo, uint32_t hi) {
        uint32_t v = U8();
        if (v < lo || v > hi) {
            ok = false;
            return lo;
        }
        return v;
    }
    bool AtEnd() const { return ok && at == in.size(); }
};
