// SPDX-License-Identifier: GPL-3.0-or-later
#include "phones/messages.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "content/roster.h"
#include "platform/cp1250.h"

namespace {
// Anything from 2001 to 2286 is a plausible wall-clock time in ms.
constexpr double LatestTouchMs = 1e13;

// Gives 0 for any text that is not wholly a plain decimal number in range. The fixed format stops
// at an exponent, so "1e5" leaves "e5" unread and fails; from_chars also takes "inf" and "nan",
// hence the isfinite test.
double TouchTime(const char* p, const char* end) {
    double t = 0;
    auto [rest, ec] = std::from_chars(p, end, t, std::chars_format::fixed);
    if (ec != std::errc() || rest != end || !std::isfinite(t) || t < 0 || t > LatestTouchMs) return 0;
    return t;
}
}  // namespace

std::string PhoneName(const std::string& utf8) {
    std::string typed;
    for (char c : W(utf8)) {
        // Where char is signed, accented letters are negative and would pass for control
        // characters without this cast.
        const uint8_t b = uint8_t(c);
        if (b < 32 || b == 127 || c == '+') continue;
        if (typed.size() >= size_t(MaxNameLength)) break;
        typed += c;
    }
    const size_t first = typed.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    typed = typed.substr(first, typed.find_last_not_of(' ') - first + 1);
    return PlainName(typed) ? typed : std::string();
}

bool ReadPhoneMessage(const char* data, size_t size, tphonemsg& out) {
    // Cleared first, but `what` may be set before a frame is refused, so `out` counts only when
    // the result is true.
    out = tphonemsg{};
    if (!data || size == 0 || size > MaxPhoneMessage) return false;
    const char* arg = data + 1;
    const char* end = data + size;
    switch (data[0]) {
    case 'k':
        out.what = PhoneSays::KeepAlive;
        return size == 1;
    case 'd':
        out.what = PhoneSays::Side;
        return size == 1;
    case 'h':
        out.what = PhoneSays::Hold;
        return size == 1;
    case 'j':
        out.what = PhoneSays::Join;
        return size == 1;
    case 'p':
        out.what = PhoneSays::Press;
        // A press without a usable time is still a press.
        out.touchMs = size > 1 ? TouchTime(arg, end) : 0;
        return true;
    case 'n':
        out.what = PhoneSays::Name;
        out.name = PhoneName(std::string(arg, end));
        return true;
    case 's': {
        out.what = PhoneSays::Pick;
        int slot = 0;
        auto [rest, ec] = std::from_chars(arg, end, slot);
        // "s10" gives 10; "s3x" leaves "x" unread and is refused, as are "s0" and "s-1".
        if (ec != std::errc() || rest != end || slot < 1 || slot > SlotCount) return false;
        out.slot = slot;
        return true;
    }
    default:
        return false;
    }
}

bool QueryValue(const char* query, const std::string& key, size_t maxSize, std::string& value) {
    value.clear();
    if (!query) return false;
    const std::string q(query, strnlen(query, 4096));
    size_t at = 0;
    // `at` may equal the size, where substr still gives an empty pair; past it substr would throw.
    while (at <= q.size()) {
        size_t amp = q.find('&', at);
        if (amp == std::string::npos) amp = q.size();
        const std::string pair = q.substr(at, amp - at);
        // The "=" must follow the key at once, so "tk=1" is no match for "t".
        if (pair.size() > key.size() && pair.compare(0, key.size(), key) == 0 && pair[key.size()] == '=') {
            value = pair.substr(key.size() + 1);
            // The first match decides: a later pair with the same key is not tried.
            if (value.empty() || value.size() > maxSize) {
                value.clear();
                return false;
            }
            return true;
        }
        at = amp + 1;
    }
    return false;
}
