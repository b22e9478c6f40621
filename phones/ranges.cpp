// SPDX-License-Identifier: GPL-3.0-or-later
#include "phones/ranges.h"

namespace {
// Turns a Range header's value and a file's size into the first and last byte to send, and writes
// the matching Content-Range value. AnswerRange starts from whole, falls to refused as soon as
// there is a header, and reaches part only when the checks have passed. ContentRange must be given
// the same size.
std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Digits only, and few enough that they cannot overflow.
bool Number(std::string_view s, uint64_t& out) {
    if (s.empty() || s.size() > 18) return false;
    out = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        out = out * 10 + uint64_t(c - '0');
    }
    return true;
}
}  // namespace

tbyterange AnswerRange(std::string_view header, uint64_t size) {
    header = Trimmed(header);
    tbyterange r;
    if (header.empty()) return r;
    r.answer = tbyterange::refused;
    constexpr std::string_view unit = "bytes=";
    if (header.substr(0, unit.size()) != unit) return r;
    const std::string_view asked = Trimmed(header.substr(unit.size()));
    const size_t dash = asked.find('-');
    // An empty file has no last byte, so its ranges are refused before size - 1 below could wrap.
    if (dash == std::string_view::npos || asked.find(',') != std::string_view::npos || size == 0) return r;
    const std::string_view a = asked.substr(0, dash), b = asked.substr(dash + 1);
    uint64_t first = 0, last = 0;
    if (a.empty()) {
        // The last n bytes.
        if (!Number(b, last) || last == 0) return r;
        // With size 1000, "-200" gives 800 to 999, and "-5000" the whole file, 0 to 999.
        first = last >= size ? 0 : size - last;
        last = size - 1;
    } else {
        if (!Number(a, first) || first >= size) return r;
        if (b.empty()) last = size - 1;
        else if (!Number(b, last) || last < first) return r;
        // With size 1000, "900-5000" becomes 900 to 999.
        if (last >= size) last = size - 1;
    }
    r = {tbyterange::part, first, last};
    return r;
}

std::string ContentRange(const tbyterange& r, uint64_t size) {
    if (r.answer != tbyterange::part) return "bytes */" + std::to_string(size);
    return "bytes " + std::to_string(r.first) + "-" + std::to_string(r.last) + "/" + std::to_string(size);
}
