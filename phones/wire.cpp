// SPDX-License-Identifier: GPL-3.0-or-later
#include "phones/wire.h"

#include <array>
#include <cstring>

namespace {
// SHA-1 only for the handshake's accept value, which the protocol defines by
// it; nothing secret depends on it.
std::array<uint8_t, 20> Sha1(const std::string& text) {
    uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    std::string m = text;
    const uint64_t bits = uint64_t(text.size()) * 8;
    // The padding rule of SHA-1: one 0x80 byte, then zeros until 8 bytes are missing from a
    // 64-byte block. A 24-character key plus the 36-character suffix is 60 bytes, 61 with the
    // 0x80, which is already past 56, so zeros run to 120 and the length fills up 128: two blocks.
    m += char(0x80);
    while (m.size() % 64 != 56) m += char(0);
    // The length in bits, taken before the padding was added, highest byte first.
    for (int i = 7; i >= 0; --i) m += char(uint8_t(bits >> (8 * i)));
    auto rol = [](uint32_t v, int n) { return (v << n) | (v >> (32 - n)); };
    for (size_t at = 0; at < m.size(); at += 64) {
        uint32_t w[80];
        for (int i = 0; i < 16; ++i)
            w[i] = uint32_t(uint8_t(m[at + 4 * i])) << 24 | uint32_t(uint8_t(m[at + 4 * i + 1])) << 16 |
                   uint32_t(uint8_t(m[at + 4 * i + 2])) << 8 | uint32_t(uint8_t(m[at + 4 * i + 3]));
        // Each further word depends on four earlier ones, so the 16 read from the block must be in
        // place first.
        for (int i = 16; i < 80; ++i) w[i] = rol(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        for (int i = 0; i < 80; ++i) {
            uint32_t f, k;
            if (i < 20) f = (b & c) | (~b & d), k = 0x5A827999;
            else if (i < 40) f = b ^ c ^ d, k = 0x6ED9EBA1;
            else if (i < 60) f = (b & c) | (b & d) | (c & d), k = 0x8F1BBCDC;
            else f = b ^ c ^ d, k = 0xCA62C1D6;
            const uint32_t t = rol(a, 5) + f + e + k + w[i];
            e = d, d = c, c = rol(b, 30), b = a, a = t;
        }
        h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e;
    }
    std::array<uint8_t, 20> out{};
    // Each word gives four bytes, highest first, whatever the machine's byte order: byte 5 is h[1]
    // >> 16.
    for (int i = 0; i < 20; ++i) out[size_t(i)] = uint8_t(h[i / 4] >> (24 - 8 * (i % 4)));
    return out;
}

constexpr char Base64Chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Three bytes become four characters, and a short last group is filled up with '='. The 20 bytes
// of a digest give 28 characters, the last one '=' because two bytes are left over.
std::string Base64(const uint8_t* p, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; i += 3) {
        const uint32_t v = uint32_t(p[i]) << 16 | (i + 1 < n ? uint32_t(p[i + 1]) << 8 : 0) |
                           (i + 2 < n ? uint32_t(p[i + 2]) : 0);
        out += Base64Chars[(v >> 18) & 63];
        out += Base64Chars[(v >> 12) & 63];
        out += i + 1 < n ? Base64Chars[(v >> 6) & 63] : '=';
        out += i + 2 < n ? Base64Chars[v & 63] : '=';
    }
    return out;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Only `a` is folded to lower case, so `b` must be written in lower case or it can never match.
bool SameWord(const std::string& a, const char* b) {
    const size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (Lower(a[i]) != b[i]) return false;
    return true;
}

std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// Whether a comma-separated header value lists `word` (lower case).
bool ListHas(const std::string& value, const char* word) {
    size_t at = 0;
    // `<=` lets an empty item after a trailing comma be looked at too. The last item sets `comma`
    // to the size, so `at` ends one past it and the loop stops.
    while (at <= value.size()) {
        size_t comma = value.find(',', at);
        if (comma == std::string::npos) comma = value.size();
        if (SameWord(Trim(value.substr(at, comma - at)), word)) return true;
        at = comma + 1;
    }
    return false;
}

// The cast matters where char is signed: bytes from 128 up would be negative there. Spaces,
// control characters, DEL and everything beyond ASCII are refused.
bool Visible(char c) { return uint8_t(c) > 32 && uint8_t(c) < 127; }
}  // namespace

HeadRead ReadRequestHead(const std::string& in, trequest& out, size_t* used) {
    out = trequest{};
    const size_t end = in.find("\r\n\r\n");
    // Waiting for more bytes ends at the limit, so a head that never finishes cannot grow the
    // caller's buffer without bound.
    if (end == std::string::npos) return in.size() >= MaxRequestHead ? HeadRead::Bad : HeadRead::Incomplete;
    if (end + 4 > MaxRequestHead) return HeadRead::Bad;
    *used = end + 4;
    // Always found, since the blank line itself begins with a line end.
    size_t lineEnd = in.find("\r\n");
    const std::string line = in.substr(0, lineEnd);
    const size_t sp1 = line.find(' ');
    const size_t sp2 = sp1 == std::string::npos ? sp1 : line.find(' ', sp1 + 1);
    // Exactly two spaces are accepted: "GET /a b HTTP/1.1" has a third and is refused.
    if (sp1 == std::string::npos || sp2 == std::string::npos || line.find(' ', sp2 + 1) != std::string::npos)
        return HeadRead::Bad;
    out.method = line.substr(0, sp1);
    const std::string target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    const std::string version = line.substr(sp2 + 1);
    // rfind from position 0 tests only the start, so any minor version of HTTP/1 passes.
    if (out.method.empty() || target.empty() || target[0] != '/' || version.rfind("HTTP/1.", 0) != 0)
        return HeadRead::Bad;
    for (char c : out.method + target)
        if (!Visible(c)) return HeadRead::Bad;
    const size_t q = target.find('?');
    out.path = target.substr(0, q);
    if (q != std::string::npos) out.query = target.substr(q + 1);
    bool upgradeWs = false, connectionUpgrade = false;
    // The last header's line end sits at `end`, so `next` is found for every line. With no headers
    // `lineEnd` equals `end` and the loop does not run.
    for (size_t at = lineEnd + 2; at < end + 2;) {
        const size_t next = in.find("\r\n", at);
        const std::string h = in.substr(at, next - at);
        at = next + 2;
        const size_t colon = h.find(':');
        // A continuation line is refused as well: it has no colon, or its name starts with a blank
        // and fails the check below.
        if (colon == std::string::npos || colon == 0) return HeadRead::Bad;
        const std::string name = h.substr(0, colon);
        for (char c : name)
            if (!Visible(c)) return HeadRead::Bad;
        const std::string value = Trim(h.substr(colon + 1));
        if (SameWord(name, "upgrade")) upgradeWs = ListHas(value, "websocket");
        else if (SameWord(name, "connection")) connectionUpgrade = ListHas(value, "upgrade");
        else if (SameWord(name, "sec-websocket-key")) out.wsKey = value;
        else if (SameWord(name, "sec-websocket-version")) out.wsVersion = value;
        else if (SameWord(name, "range")) out.range = out.range.empty() ? value : std::string(",");
    }
    out.upgrade = upgradeWs && connectionUpgrade;
    return HeadRead::Complete;
}

bool WebSocketKeyShaped(const std::string& key) {
    if (key.size() != 24 || key.compare(22, 2, "==") != 0) return false;
    // 16 bytes fill 22 characters and two '='. The count of 64 keeps the alphabet's terminating
    // zero out of the search, so a zero byte in the key does not pass.
    for (size_t i = 0; i < 22; ++i)
        if (!std::memchr(Base64Chars, key[i], 64)) return false;
    return true;
}

std::string WebSocketAccept(const std::string& key) {
    // The key goes in as the text received, not decoded; the suffix is fixed by the WebSocket
    // protocol.
    const auto digest = Sha1(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11");
    return Base64(digest.data(), digest.size());
}

FrameRead ReadFrameHead(const uint8_t* data, size_t size, tframe& out) {
    out = tframe{};
    if (size < 2) return FrameRead::Incomplete;
    out.fin = data[0] & 0x80;
    out.opcode = data[0] & 0x0F;
    if (data[0] & 0x70) return FrameRead::Bad;
    if (!(data[1] & 0x80)) return FrameRead::Bad;
    uint64_t len = data[1] & 0x7F;
    size_t at = 2;
    // 126 and 127 are not lengths but say that 2 or 8 bytes follow with the real one, highest
    // first: 0x01 0x2C is 300.
    if (len == 126 || len == 127) {
        const size_t n = len == 126 ? 2 : 8;
        if (size < at + n) return FrameRead::Incomplete;
        len = 0;
        for (size_t i = 0; i < n; ++i) len = len << 8 | data[at + i];
        at += n;
    }
    // Judged before the mask has arrived, so a bad control frame is refused without waiting for
    // more.
    if (out.opcode >= 0x8 && (!out.fin || len > 125)) return FrameRead::Bad;
    if (size < at + 4) return FrameRead::Incomplete;
    std::memcpy(out.mask, data + at, 4);
    out.length = len;
    out.headSize = at + 4;
    return FrameRead::Complete;
}

// `data` must hold headSize + length bytes, and the caller must have bounded the length, because
// this allocates all of it.
std::string FramePayload(const uint8_t* data, const tframe& f) {
    std::string p(size_t(f.length), '\0');
    for (size_t i = 0; i < p.size(); ++i) p[i] = char(data[f.headSize + i] ^ f.mask[i % 4]);
    return p;
}

std::string ServerFrame(uint8_t opcode, const std::string& payload) {
    std::string f;
    f += char(0x80 | opcode);
    const size_t n = payload.size();
    // Lengths up to 125 fit in the second byte; 300 goes out as 126, 1, 44.
    if (n < 126) {
        f += char(n);
    } else if (n < 65536) {
        f += char(126);
        f += char(n >> 8);
        f += char(n & 0xFF);
    } else {
        f += char(127);
        for (int i = 7; i >= 0; --i) f += char(uint8_t(uint64_t(n) >> (8 * i)));
    }
    return f + payload;
}

std::string ClientFrame(uint8_t opcode, const std::string& payload, uint32_t mask, bool fin) {
    std::string f = ServerFrame(opcode, payload);
    if (!fin) f[0] = char(uint8_t(f[0]) & 0x7F);
    // 2, 4 or 10 bytes, depending on the length's form; the mask has to go between these and the
    // payload.
    const size_t head = f.size() - payload.size();
    // The top bit marks the frame as masked and leaves the seven length bits as they are.
    f[1] = char(uint8_t(f[1]) | 0x80);
    const uint8_t m[4] = {uint8_t(mask >> 24), uint8_t(mask >> 16), uint8_t(mask >> 8), uint8_t(mask)};
    std::string out = f.substr(0, head);
    out.append(reinterpret_cast<const char*>(m), 4);
    for (size_t i = 0; i < payload.size(); ++i) out += char(uint8_t(payload[i]) ^ m[i % 4]);
    return out;
}
