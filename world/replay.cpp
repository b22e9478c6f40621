// SPDX-License-Identifier: GPL-3.0-or-later
#include "world/replay.h"

#include "content/modes.h"
#include "content/roster.h"
#include "platform/bytes.h"
#include "platform/clock.h"
#include "platform/paths.h"

#ifndef HLIDKA_VERSION
#error "HLIDKA_VERSION comes from the project's version in CMakeLists.txt"
#endif

// Turns a recorded match into bytes and back. ReplayBytes writes a header, the line-up, the random
// seed and the commands, then a checksum over all of it. ParseReplay reads the same order back
// through treader, whose first failure sticks, and leaves the command log to ParseCommands. The
// two directions must change together, and a changed layout needs a new ReplayFormat. LoadReplay
// adds the file reading and puts the path into the message.
const char* GameVersion() { return HLIDKA_VERSION; }

namespace {
// Command bytes: below 0x80 the timer event of nearly every moment of a
// smoothly running game (no presses, one step) that came that many
// milliseconds after the one before; then the general timer event (its gap,
// steps, presses) and Esc (its gap and the presses before it).
constexpr uint8_t TimerGeneral = 0x80, AbortByte = 0x81;
// A command byte below this is itself the gap, so 0x37 stands for a gap of 55 ms, one step and no
// presses.
constexpr uint32_t ShortGapLimit = 0x80;
}  // namespace

// Table-driven CRC-32, a byte at a time. The static table is built on the first call and then
// shared; n may be less than the size of d, which lets ParseReplay leave the stored checksum out
// of the sum.
uint32_t ReplayChecksum(const std::string& d, size_t n) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            // Eight shifts carry one byte through the reflected polynomial, so that the loop below
            // needs a single lookup per byte.
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) c = table[(c ^ uint8_t(d[i])) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

namespace {

// Writes seven bits a byte, lowest first, with the top bit set while more follow. 300 becomes 0xAC
// 0x02: 300 & 0x7F is 0x2C, plus 0x80, and 300 >> 7 is 2.
void PutVarint(std::string& d, uint32_t v) {
    while (v >= 0x80) {
        d += char((v & 0x7F) | 0x80);
        v >>= 7;
    }
    d += char(v);
}
// Control characters and '+' are refused, as is a name over MaxNameLength; an empty name passes.
// The cast keeps bytes from 0x80 up from counting as negative where char is signed.
bool NameFits(const std::string& name) {
    if (name.size() > size_t(MaxNameLength)) return false;
    for (char c : name)
        if (uint8_t(c) < 32 || c == '+') return false;
    return true;
}

// Reads the bytes front to back; any read past the end or out of its range
// marks the whole reading failed with the first reason.
struct treader {
    const std::string& d;
    size_t at = 0;
    std::string why;
    // Keeps the first reason and returns false, so callers can fail in one return. After a failed
    // read U8, U32 and Bytes give zero or an empty string, which lets ParseReplay read several
    // fields before it looks at why.
    bool Fail(const std::string& w) {
        if (why.empty()) why = w;
        return false;
    }
    // Compares with what is left instead of adding n to at, so a large n cannot wrap around. This
    // needs at to stay within the size of d.
    bool Have(size_t n) { return n <= d.size() - at || Fail("it ends early"); }
    uint8_t U8() { return Have(1) ? uint8_t(d[at++]) : 0; }
    uint32_t U32() {
        if (!Have(4)) return 0;
        at += 4;
        return GetLE32(d, at - 4);
    }
    std::string Bytes(size_t n) {
        if (!Have(n)) return {};
        at += n;
        return d.substr(at - n, n);
    }
    // Below `end`; at most five bytes, no bits beyond 32.
    bool Varint(size_t end, uint32_t& v) {
        v = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            if (at >= end) return Fail("a command is cut off");
            const uint8_t b = uint8_t(d[at++]);
            // The fifth byte supplies bits 28 to 31 only, so anything above 0x0F would not fit in
            // 32 bits. A set continuation bit is above it too and fails here.
            if (shift == 28 && b > 0x0F) return Fail("a number in the commands is too large");
            v |= uint32_t(b & 0x7F) << shift;
            if (!(b & 0x80)) return true;
        }
        return Fail("a number in the commands is too long");
    }
};

// Reads commands until `end`, which must lie within the bytes, and appends them and their presses
// to `out`. On failure `out` keeps what was read so far; ParseReplay clears it.
bool ParseCommands(treader& r, size_t end, treplay& out) {
    uint64_t span = 0, steps = 0;
    while (r.at < end) {
        if (!out.commands.empty() && out.commands.back().abort) return r.Fail("it goes on after the match was given up");
        const uint8_t b = uint8_t(r.d[r.at++]);
        treplaycommand c;
        // Taken before this command's presses are appended, so it is the index of the first of
        // them.
        c.firstPress = uint32_t(out.presses.size());
        if (b < ShortGapLimit) {
            c.gapMs = b;
            c.steps = 1;
        } else if (b == TimerGeneral || b == AbortByte) {
            c.abort = b == AbortByte;
            if (!r.Varint(end, c.gapMs)) return false;
            if (!c.abort) {
                if (!r.Varint(end, c.steps)) return false;
                if (c.steps > MaxStepsPerCommand)
                    return r.Fail("a timer event takes " + std::to_string(c.steps) + " steps");
            }
            if (!r.Varint(end, c.pressCount)) return false;
            // Each press is a byte: a count the rest of the file cannot hold
            // is refused before anything is reserved for it.
            if (c.pressCount > end - r.at) return r.Fail("a command is cut off");
            for (uint32_t i = 0; i < c.pressCount; ++i) {
                const uint8_t slot = uint8_t(r.d[r.at++]);
                if (slot < 1 || slot > SlotCount) return r.Fail("a press names slot " + std::to_string(slot));
                out.presses.push_back(slot);
            }
        } else {
            return r.Fail("a command of unknown kind " + std::to_string(b));
        }
        // The sums are 64 bits wide, so a 32-bit gap cannot wrap them before the limits are
        // tested. Five commands of 100000 steps pass the limit of 540000, a sixth does not.
        span += c.gapMs;
        steps += c.steps;
        if (span > MaxReplaySpanMs) return r.Fail("it lasts longer than a match can");
        if (steps > MaxReplaySteps) return r.Fail("it takes more steps than a match can");
        out.commands.push_back(c);
    }
    return true;
}
}  // namespace

std::string ReplayBytes(const treplay& r) {
    std::string d(ReplayMagic, 4);
    PutLE16(d, ReplayFormat);
    d += char(r.gameVersion.size());
    d += r.gameVersion;
    // The 64-bit time goes out as two 32-bit halves, the low one first, and ParseReplay joins them
    // in that order.
    PutLE32(d, uint32_t(uint64_t(r.recordedAt)));
    PutLE32(d, uint32_t(uint64_t(r.recordedAt) >> 32));
    d += char(r.mode);
    d += char(r.room);
    d += char(r.tour ? 1 : 0);
    for (int i = 1; i <= SlotCount; ++i) {
        const treplayslot& s = r.slots[i];
        d += char(s.active ? 1 : 0);
        d += char(s.side);
        PutLE32(d, s.colour);
        d += char(s.name.size());
        d += s.name;
    }
    d += char(r.soloName.size());
    d += r.soloName;
    PutLE32(d, r.randSeed);
    std::string events;
    for (const treplaycommand& c : r.commands) {
        // Only a command that the single byte describes completely may take the short form. A gap
        // of 128 ms already needs five bytes: 80 80 01 01 00 in hexadecimal.
        if (!c.abort && c.steps == 1 && c.pressCount == 0 && c.gapMs < ShortGapLimit) {
            events += char(c.gapMs);
            continue;
        }
        events += char(c.abort ? AbortByte : TimerGeneral);
        PutVarint(events, c.gapMs);
        if (!c.abort) PutVarint(events, c.steps);
        PutVarint(events, c.pressCount);
        events.append(reinterpret_cast<const char*>(r.presses.data()) + c.firstPress, c.pressCount);
    }
    PutLE32(d, uint32_t(events.size()));
    d += events;
    // The checksum is worked out before PutLE32 appends it, so it covers every byte but its own
    // four.
    PutLE32(d, ReplayChecksum(d, d.size()));
    return d;
}

// Judges the magic first, then the version, then the checksum. A replay of another version is
// therefore reported as otherVersion even where its checksum would fail. Whatever goes wrong,
// `out` is left blank and `why` is set.
treplayread ParseReplay(const std::string& bytes, treplay& out, std::string& why) {
    out = treplay{};
    treader r{bytes, 0, {}};
    auto damaged = [&](const std::string& w) {
        why = w;
        out = treplay{};
        return treplayread::damaged;
    };
    if (bytes.size() > MaxReplayBytes) return damaged("it is larger than " + std::to_string(MaxReplayBytes) + " bytes");
    if (bytes.size() < 6 || bytes.compare(0, 4, ReplayMagic, 4) != 0) return damaged("it is not a replay of this game");
    r.at = 4;
    const uint16_t format = GetLE16(bytes, 4);
    r.at = 6;
    const uint8_t versionBytes = r.U8();
    std::string version = r.Bytes(versionBytes);
    if (!r.why.empty()) return damaged(r.why);
    bool printable = versionBytes >= 1 && versionBytes <= MaxGameVersionBytes;
    // Accepts visible ASCII only, because the version is put into a message. Bytes from 0x80 up
    // fail whether char is signed or not.
    for (char c : version) printable = printable && c > ' ' && c < 0x7F;
    if (!printable) return damaged("its game version is unreadable");
    if (format != ReplayFormat || version != GameVersion()) {
        why = "it was recorded by version " + version + " of the game (replay format " + std::to_string(format) +
              "); this is version " + GameVersion() + " and plays only its own replays";
        out = treplay{};
        return treplayread::otherVersion;
    }
    // The rest is checked against the checksum before any field is trusted.
    if (bytes.size() < r.at + 4) return damaged("it ends early");
    if (GetLE32(bytes, bytes.size() - 4) != ReplayChecksum(bytes, bytes.size() - 4)) return damaged("its checksum does not match");
    out.gameVersion = version;
    const uint32_t low = r.U32(), high = r.U32();
    out.recordedAt = int64_t(uint64_t(low) | uint64_t(high) << 32);
    out.mode = r.U8();
    out.room = r.U8();
    const uint8_t tour = r.U8();
    for (int i = 1; i <= SlotCount; ++i) {
        treplayslot& s = out.slots[i];
        const uint8_t active = r.U8();
        s.side = r.U8();
        s.colour = r.U32();
        s.name = r.Bytes(r.U8());
        if (!r.why.empty()) return damaged(r.why);
        if (active > 1 || s.side < 1 || s.side > 2 || s.colour > 0xFFFFFF || !NameFits(s.name))
            return damaged("player slot " + std::to_string(i) + " is unreadable");
        s.active = active == 1;
    }
    out.soloName = r.Bytes(r.U8());
    out.randSeed = r.U32();
    const uint32_t eventBytes = r.U32();
    if (!r.why.empty()) return damaged(r.why);
    if (!NameFits(out.soloName)) return damaged("the player's name is unreadable");
    if (out.recordedAt < 0) return damaged("its date is unreadable");
    if (out.mode < 1 || out.mode > ModeCount) return damaged("mode " + std::to_string(out.mode) + " is not a mode");
    if (out.room < 1 || out.room > 2 || tour > 1) return damaged("its room is not a room");
    out.tour = tour == 1;
    // A tour starts in room 1, since EndMatch moves on to room 2 only from there.
    if (out.tour && out.room != 1) return damaged("its room is not a room");
    if (ModeRule(out.mode).beerTap && (out.room != 2 || out.tour)) return damaged("the beer tap stands only in the pub");
    // The last four bytes are the checksum; the commands must take up exactly what lies between
    // here and them.
    if (eventBytes != bytes.size() - 4 - r.at) return damaged("its commands do not fill the file");
    if (!ParseCommands(r, r.at + eventBytes, out)) return damaged(r.why);
    return treplayread::ok;
}

treplayread LoadReplay(const std::string& path, treplay& out, std::string& why) {
    std::string bytes;
    const tReadStatus status = ReadFileLimited(path, bytes, MaxReplayBytes);
    if (status != tReadStatus::ok) {
        out = treplay{};
        why = path + ": " + ReadProblem(status, MaxReplayBytes);
        return treplayread::damaged;
    }
    const treplayread result = ParseReplay(bytes, out, why);
    if (result == treplayread::damaged)
        why = path + " is damaged (" + why + ")";
    else if (result == treplayread::otherVersion)
        why = path + ": " + why;
    return result;
}

