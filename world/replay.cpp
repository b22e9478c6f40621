// SPDX-License-Identifier: GPL-3.0-or-later
#include "world/replay.h"

#include <ctime>

#include "content/modes.h"
#include "content/roster.h"
#include "platform/bytes.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/random.h"
#include "world/match.h"
#include "world/rules.h"

#ifndef HLIDKA_VERSION
#error "HLIDKA_VERSION comes from the project's version in CMakeLists.txt"
#endif

const char* GameVersion() { return HLIDKA_VERSION; }

namespace {
// Event bytes: below 0x80 a timer event whose readings all equal the
// previous reading plus that many milliseconds (nearly every event of a
// smoothly running game); then the general timer event (its count of
// readings and each one's difference from the one before; a count of one
// again stands for every reading of the event), a shot, Esc.
constexpr uint8_t TimerGeneral = 0x80, FireByte = 0x81, AbortByte = 0x82;
constexpr uint32_t ShortGapLimit = 0x80;

}  // namespace

uint32_t ReplayChecksum(const std::string& d, size_t n) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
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

void PutVarint(std::string& d, uint32_t v) {
    while (v >= 0x80) {
        d += char((v & 0x7F) | 0x80);
        v >>= 7;
    }
    d += char(v);
}
uint32_t ZigZag(int32_t v) { return (uint32_t(v) << 1) ^ uint32_t(v >> 31); }
int32_t UnZigZag(uint32_t v) { return int32_t(v >> 1) ^ -int32_t(v & 1); }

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
    bool Fail(const std::string& w) {
        if (why.empty()) why = w;
        return false;
    }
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
            if (at >= end) return Fail("an event is cut off");
            const uint8_t b = uint8_t(d[at++]);
            if (shift == 28 && b > 0x0F) return Fail("a number in the events is too large");
            v |= uint32_t(b & 0x7F) << shift;
            if (!(b & 0x80)) return true;
        }
        return Fail("a number in the events is too long");
    }
};

bool ParseEvents(treader& r, size_t end, treplay& out) {
    uint32_t clock = out.startClock;
    while (r.at < end) {
        const uint8_t b = uint8_t(r.d[r.at++]);
        treplayevent e;
        if (b < ShortGapLimit) {
            clock += b;
            e.first = uint32_t(out.readings.size());
            out.readings.push_back(clock);
        } else if (b == TimerGeneral) {
            uint32_t n = 0;
            if (!r.Varint(end, n)) return false;
            if (n < 1 || n > MaxReadingsPerTimer) return r.Fail("a timer event holds " + std::to_string(n) + " clock readings");
            // Each reading takes at least a byte: a count the rest of the file
            // cannot hold is refused before anything is reserved for it.
            if (n > end - r.at) return r.Fail("an event is cut off");
            e.first = uint32_t(out.readings.size());
            // One reading stands for all of the event, as a short gap does.
            e.count = n == 1 ? 0 : n;
            for (uint32_t i = 0; i < n; ++i) {
                uint32_t z = 0;
                if (!r.Varint(end, z)) return false;
                const int32_t step = UnZigZag(z);
                if (step < 0) return r.Fail("its clock runs backwards");
                if (uint32_t(step) > MaxReplaySpanMs) return r.Fail("it lasts longer than a match can");
                clock += uint32_t(step);
                out.readings.push_back(clock);
            }
        } else if (b == FireByte) {
            if (r.at >= end) return r.Fail("an event is cut off");
            e.kind = treplayeventkind::fire;
            e.slot = uint8_t(r.d[r.at++]);
            if (e.slot < 1 || e.slot > SlotCount) return r.Fail("a shot names slot " + std::to_string(e.slot));
        } else if (b == AbortByte) {
            e.kind = treplayeventkind::abort;
        } else {
            return r.Fail("an event of unknown kind " + std::to_string(b));
        }
        if (uint32_t(clock - out.startClock) > MaxReplaySpanMs) return r.Fail("it lasts longer than a match can");
        out.events.push_back(e);
    }
    return true;
}

// --- the recording and the playback --------------------------------------
treplay recording;
bool recordingOn = false;
std::vector<uint32_t> pending;  // the readings of the timer event in progress
bool inTimer = false;
bool endPending = false;  // the match ended inside the timer event in progress
treplay lastReplay;

treplay playing;
bool playbackOn = false;
size_t nextEvent = 0;
const treplayevent* timerNow = nullptr;  // the timer event being played
uint32_t readingsTaken = 0;
bool fitted = true;

void CloseTimerEvent() {
    if (!timerNow) return;
    if (timerNow->count != 0 && readingsTaken != timerNow->count) fitted = false;
    if (timerNow->count == 0 && readingsTaken == 0) fitted = false;
    timerNow = nullptr;
}

uint32_t LastClock(const treplay& r) { return r.readings.empty() ? r.startClock : r.readings.back(); }

void FinishRecording() {
    recordingOn = false;
    endPending = false;
    lastReplay = std::move(recording);
    recording = treplay{};
    if (ReplayRecordedHook) ReplayRecordedHook(lastReplay);
}
}  // namespace

std::string ReplayBytes(const treplay& r) {
    std::string d(ReplayMagic, 4);
    PutLE16(d, ReplayFormat);
    d += char(r.gameVersion.size());
    d += r.gameVersion;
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
    PutLE32(d, r.startClock);
    std::string events;
    uint32_t clock = r.startClock;
    for (const treplayevent& e : r.events) {
        switch (e.kind) {
        case treplayeventkind::fire:
            events += char(FireByte);
            events += char(e.slot);
            break;
        case treplayeventkind::abort:
            events += char(AbortByte);
            break;
        case treplayeventkind::timer:
            if (e.count == 0) {
                const uint32_t gap = r.readings[e.first] - clock;
                if (gap < ShortGapLimit) {
                    events += char(gap);
                } else {
                    events += char(TimerGeneral);
                    PutVarint(events, 1);
                    PutVarint(events, ZigZag(int32_t(gap)));
                }
                clock = r.readings[e.first];
            } else {
                events += char(TimerGeneral);
                PutVarint(events, e.count);
                for (uint32_t i = 0; i < e.count; ++i) {
                    PutVarint(events, ZigZag(int32_t(r.readings[e.first + i] - clock)));
                    clock = r.readings[e.first + i];
                }
            }
            break;
        }
    }
    PutLE32(d, uint32_t(events.size()));
    d += events;
    PutLE32(d, ReplayChecksum(d, d.size()));
    return d;
}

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
    out.startClock = r.U32();
    const uint32_t eventBytes = r.U32();
    if (!r.why.empty()) return damaged(r.why);
    if (!NameFits(out.soloName)) return damaged("the player's name is unreadable");
    if (out.recordedAt < 0) return damaged("its date is unreadable");
    if (out.mode < 1 || out.mode > ModeCount) return damaged("mode " + std::to_string(out.mode) + " is not a mode");
    if (out.room < 1 || out.room > 2 || tour > 1) return damaged("its room is not a room");
    out.tour = tour == 1;
    if (out.tour && out.room != 1) return damaged("its room is not a room");
    if (ModeRule(out.mode).beerTap && (out.room != 2 || out.tour)) return damaged("the beer tap stands only in the pub");
    if (eventBytes != bytes.size() - 4 - r.at) return damaged("its events do not fill the file");
    if (!ParseEvents(r, r.at + eventBytes, out)) return damaged(r.why);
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

const treplay& LastReplay() { return lastReplay; }
const treplay& RecordingSoFar() { return recordingOn ? recording : lastReplay; }

uint32_t MatchClock() {
    if (playbackOn) {
        if (!timerNow) {
            // The world reads its clock outside a timer event only when it
            // runs by other rules than the recording's.
            fitted = false;
            return LastClock(playing);
        }
        uint32_t at = timerNow->first;
        if (timerNow->count != 0) {
            if (readingsTaken >= timerNow->count) {
                fitted = false;
                at += timerNow->count - 1;
            } else {
                at += readingsTaken;
            }
        }
        ++readingsTaken;
        return playing.readings[at];
    }
    const uint32_t now = TickCount() - MatchClockHeld;
    if (recordingOn && inTimer) pending.push_back(now);
    return now;
}

void ReplayMatchStarted() {
    if (playbackOn) return;
    recording = treplay{};
    recording.gameVersion = GameVersion();
    recording.recordedAt = int64_t(std::time(nullptr));
    recording.mode = GameMode;
    recording.room = RoomNo;
    recording.tour = TourBothRooms;
    for (int i = 1; i <= SlotCount; ++i) {
        const tplayerdef& p = PlayerDefs[i];
        recording.slots[i] = {p.active, p.name, p.side, p.colour};
    }
    recording.soloName = SoloName;
    recording.randSeed = RandSeed;
    recording.startClock = TickCount();
    pending.clear();
    inTimer = false;
    endPending = false;
    recordingOn = true;
}

void ReplayTimerBegins() {
    if (!recordingOn) return;
    pending.clear();
    inTimer = true;
}

void ReplayTimerEnds() {
    if (!recordingOn || !inTimer) return;
    inTimer = false;
    if (pending.empty()) return;
    treplayevent e;
    e.first = uint32_t(recording.readings.size());
    bool same = true;
    for (uint32_t v : pending) same = same && v == pending.front();
    if (same) {
        recording.readings.push_back(pending.front());
    } else {
        e.count = uint32_t(pending.size());
        recording.readings.insert(recording.readings.end(), pending.begin(), pending.end());
    }
    recording.events.push_back(e);
    pending.clear();
    if (endPending) FinishRecording();
}

void ReplayFired(int32_t slot) {
    if (!recordingOn) return;
    treplayevent e;
    e.kind = treplayeventkind::fire;
    e.slot = uint8_t(slot);
    recording.events.push_back(e);
}

void ReplayAborted() {
    if (!recordingOn) return;
    treplayevent e;
    e.kind = treplayeventkind::abort;
    recording.events.push_back(e);
}

void ReplayMatchEnded() {
    if (!recordingOn) return;
    // Ending inside a timer event: the readings the world still takes after
    // the end are the event's too, so it is closed by ReplayTimerEnds.
    if (inTimer)
        endPending = true;
    else
        FinishRecording();
}

void StartReplay(const treplay& r) {
    recordingOn = false;
    endPending = false;
    inTimer = false;
    pending.clear();
    playing = r;
    GameMode = r.mode;
    RoomNo = r.room;
    TourBothRooms = r.tour;
    for (int i = 1; i <= SlotCount; ++i) {
        tplayerdef& p = PlayerDefs[i];
        const treplayslot& s = r.slots[i];
        p.active = s.active;
        p.name = s.name;
        p.side = s.side;
        p.colour = s.colour;
    }
    SoloName = r.soloName;
    RandSeed = r.randSeed;
    playbackOn = true;
    nextEvent = 0;
    timerNow = nullptr;
    readingsTaken = 0;
    fitted = true;
    StartMatch(false);
}

treplaystep ReplayNext(int32_t* gapMs) {
    if (!playbackOn) return treplaystep::end;
    CloseTimerEvent();
    if (nextEvent >= playing.events.size()) return treplaystep::end;
    const treplayevent& e = playing.events[nextEvent++];
    switch (e.kind) {
    case treplayeventkind::fire:
        PlayerFires(e.slot);
        return treplaystep::press;
    case treplayeventkind::abort:
        AbortMatch();
        return treplaystep::press;
    case treplayeventkind::timer:
        break;
    }
    if (gapMs) {
        // From the last reading of the timer event before this one.
        uint32_t previous = playing.startClock;
        for (size_t i = nextEvent - 1; i-- > 0;)
            if (playing.events[i].kind == treplayeventkind::timer) {
                const treplayevent& p = playing.events[i];
                previous = playing.readings[p.first + (p.count ? p.count - 1 : 0)];
                break;
            }
        *gapMs = TickDiff(playing.readings[e.first], previous);
    }
    timerNow = &e;
    readingsTaken = 0;
    return treplaystep::timer;
}

bool ReplayPlaying() { return playbackOn; }

int64_t ReplayNextTimerAt() {
    if (!playbackOn) return -1;
    for (size_t i = nextEvent; i < playing.events.size(); ++i)
        if (playing.events[i].kind == treplayeventkind::timer)
            return int64_t(uint32_t(playing.readings[playing.events[i].first] - playing.startClock));
    return -1;
}
bool ReplayFitted() { return fitted; }

void StopReplay() {
    if (!playbackOn) return;
    CloseTimerEvent();
    if (nextEvent < playing.events.size()) fitted = false;
    playbackOn = false;
    timerNow = nullptr;
}
