// SPDX-License-Identifier: GPL-3.0-or-later
#include "world/session.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "content/modes.h"
#include "content/roster.h"
#include "platform/clock.h"
#include "platform/errorbox.h"
#include "platform/random.h"
#include "sound/sound.h"
#include "world/hooks.h"
#include "world/match.h"
#include "world/rules.h"
#include "world/tuning.h"

namespace {
// Drives the match from outside, live or from a replay. For a live match PressNow, AbortNow and
// TimerNow act on the world at once and log what they did; presses wait in pending until the timer
// event or Esc that closes their command. For a replayed one RunTic carries out whole commands
// with their steps already given. The match's state sits in Match, which can be saved, loaded,
// hashed and turned into bytes part by part through ForEachPart. What the world has to tell is
// listed in Match as events, and CarryOutEvents hands each one on once.
tstepclock edge;
uint32_t carriedSeq = 0;  // the last event carried out
std::vector<uint8_t> pending;  // the presses of the timer event to come

treplay recording;
bool recordingOn = false;
treplay lastReplay;

const tmatch blankMatch{};
// Match as it stood when the rules decided it. RuleTheMatch calls KeepDecision before EndMatch,
// because a tour's next room would wipe that state.
tmatch atDecision;
void KeepDecision() { MatchSaveTo(atDecision); }

void FinishRecording() {
    recordingOn = false;
    // The recording is moved out, not copied, and then replaced by a fresh one so that nothing
    // relies on what the move left behind.
    lastReplay = std::move(recording);
    recording = treplay{};
    if (ReplayRecordedHook) ReplayRecordedHook(lastReplay);
}

// Appends one command and its presses. firstPress is read before the presses go in, and it is an
// index, so it stays valid when the vector grows.
void Log(std::span<const uint8_t> presses, bool abort, int32_t steps, uint32_t gapMs) {
    if (!recordingOn) return;
    treplaycommand c;
    c.gapMs = gapMs;
    c.firstPress = uint32_t(recording.presses.size());
    c.pressCount = uint32_t(presses.size());
    c.steps = uint32_t(std::max(steps, 0));
    c.abort = abort;
    recording.presses.insert(recording.presses.end(), presses.begin(), presses.end());
    recording.commands.push_back(c);
}

// A command's events are listed from its first press on, so a command run
// again in one go leaves the same list as its presses and timer event did
// one by one. Every way into the match ends with the program's generator
// where the match's is (the high-score file's scrambling draws on from
// there, as it always has).
void BeginInput() {
    // Presses still waiting mean that the command is already under way, and its earlier events
    // must stay in the list.
    if (pending.empty()) Match.eventCount = 0;
}
void EndInput() {
    RandSeed = Match.rng.seed;
    // The callers log their command before they come here; otherwise the last one, such as Esc,
    // would be missing from the finished replay.
    if (recordingOn && Match.ended) FinishRecording();
}

void SetUp(bool record) {
    // These three are part of what blanking Match wipes, so they are kept aside and put back.
    const int32_t mode = GameMode, room = RoomNo;
    const bool tour = TourBothRooms;
    Match = blankMatch;
    GameMode = mode;
    RoomNo = room;
    TourBothRooms = tour;
    // The single player of a mode with a side of its own keeps it afterwards.
    const tmoderule& rule = ModeRule(mode);
    // Done before the line-up is copied, so both MatchSlots and the recording get the side the
    // mode demands.
    if (rule.solo && rule.playerSide != 0) PlayerDefs[1].side = uint8_t(rule.playerSide);
    for (int i = 1; i <= SlotCount; ++i) {
        MatchSlots[i].active = PlayerDefs[i].active;
        MatchSlots[i].side = PlayerDefs[i].side;
    }
    Match.rng.seed = RandSeed;
    // Event numbers start again with the blank Match; an old, higher number here would make
    // CarryOutEvents skip the new match's events.
    carriedSeq = 0;
    pending.clear();
    recordingOn = record;
    if (record) {
        recording = treplay{};
        recording.gameVersion = GameVersion();
        recording.recordedAt = int64_t(std::time(nullptr));
        recording.mode = mode;
        recording.room = room;
        recording.tour = tour;
        for (int i = 1; i <= SlotCount; ++i) {
            const tplayerdef& p = PlayerDefs[i];
            recording.slots[i] = {p.active, p.name, p.side, p.colour};
        }
        recording.soloName = SoloName;
        // The seed has to be taken before StartMatch, whose draws EndInput writes back into
        // RandSeed.
        recording.randSeed = RandSeed;
    }
    BeginInput();
    StartMatch(false);
    EndInput();
}

// The used part of each list of the match, in the record's order.
template <class F>
void ForEachPart(const tmatch& m, F f) {
    // First comes everything ahead of the lists, the counts among it, in one piece. MatchFromBytes
    // relies on this being the first call.
    f(&m, offsetof(tmatch, areaLists));
    for (int l = 1; l <= AreaListCount; ++l)
        f(&m.areaLists[l], size_t(std::clamp(m.areaCounts[l], 0, MaxAreas)) * sizeof(tarea));
    // Only entries in use are passed on. The clamp keeps a wrong count within the array: -1 gives
    // no bytes and a count above MaxChars gives the whole list.
    f(&m.chars, size_t(std::clamp(m.charCount, 0, MaxChars)) * sizeof(tchar));
    f(&m.bullets, size_t(std::clamp(m.bulletCount, 0, MaxBullets)) * sizeof(tbullet));
    f(&m.things, size_t(std::clamp(m.thingCount, 0, MaxThings)) * sizeof(tthing));
    f(&m.walls, size_t(std::clamp(m.wallCount, 0, MaxWalls)) * sizeof(twall));
    f(&m.events, size_t(std::clamp(m.eventCount, 0, MaxMatchEvents)) * sizeof(tevent));
}
// Nothing may hide between or after the lists, or ForEachPart would miss it.
static_assert(offsetof(tmatch, chars) == offsetof(tmatch, areaLists) + sizeof(tmatch::areaLists));
// A member added between two lists stops the build here, where it would otherwise be left out of
// saves, hashes and bytes unnoticed.
static_assert(offsetof(tmatch, bullets) == offsetof(tmatch, chars) + sizeof(tmatch::chars));
static_assert(offsetof(tmatch, things) == offsetof(tmatch, bullets) + sizeof(tmatch::bullets));
static_assert(offsetof(tmatch, walls) == offsetof(tmatch, things) + sizeof(tmatch::things));
static_assert(offsetof(tmatch, events) == offsetof(tmatch, walls) + sizeof(tmatch::walls));
static_assert(sizeof(tmatch) == offsetof(tmatch, events) + sizeof(tmatch::events));
static_assert(sizeof(tarea) % 4 == 0 && sizeof(tchar) % 4 == 0 && sizeof(tbullet) % 4 == 0 &&
              sizeof(tthing) % 4 == 0 && sizeof(twall) % 4 == 0 && sizeof(tevent) % 4 == 0);

// A fast 64-bit hash of the match's bytes, eight lanes wide so the
// processor runs them side by side. Not for security: it tells two runs apart.
struct thash {
    uint64_t lane[8] = {0x243F6A8885A308D3u, 0x13198A2E03707344u, 0xA4093822299F31D0u, 0x082EFA98EC4E6C89u,
                        0x452821E638D01377u, 0xBE5466CF34E90C6Cu, 0xC0AC29B7C97C50DDu, 0x3F84D5B5B5470917u};
    // One multiply a word keeps the lanes running at the processor's pace.
    static uint64_t Mix(uint64_t h, uint64_t v) { return std::rotl((h ^ v) * 0x9E3779B97F4A7C15u, 31); }
    static uint64_t Final(uint64_t h) {
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDu;
        h ^= h >> 33;
        h *= 0xC4CEB9FE1A85EC53u;
        return h ^ (h >> 33);
    }
    void Feed(const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        // The length goes in too, so a part of no bytes still changes the hash.
        lane[0] = Mix(lane[0], n);
        uint64_t w[8];
        for (; n >= 64; p += 64, n -= 64) {
            std::memcpy(w, p, 64);
            for (int i = 0; i < 8; ++i) lane[i] = Mix(lane[i], w[i]);
        }
        for (int i = 0; n > 0; ++i) {
            // Starts from zero so that a short last word has known upper bytes. A rest of 20 bytes
            // makes words of 8, 8 and 4 bytes for lanes 0, 1 and 2.
            uint64_t v = 0;
            const size_t k = std::min<size_t>(n, 8);
            std::memcpy(&v, p, k);
            lane[i] = Mix(lane[i], v);
            p += k;
            n -= k;
        }
    }
    uint64_t Value() const {
        uint64_t h = 0x9E3779B97F4A7C15u;
        // The lanes are folded in one after another, so the result depends on which lane held
        // which value.
        for (uint64_t l : lane) h = Final(h ^ l);
        return h;
    }
};
}  // namespace

int32_t tstepclock::StepsAt(uint32_t now) const {
    if (!started) return 1;
    // The steps fill the gap 55 ms at a time while more than 40 ms of it is
    // left; the rest is forgotten.
    int32_t steps = 0;
    // A gap of 100 ms gives two steps: 100 and 45 are above 40, -10 is not. A gap of 95 ms gives
    // one, since the 40 left over is not more than 40. The cap is the same one ParseCommands
    // enforces, so what is recorded here can be read back.
    for (uint32_t at = last; TickDiff(now, at) > StepLagMs && steps < int32_t(MaxStepsPerCommand); at += StepMs) ++steps;
    return steps;
}

int32_t tstepclock::GapAt(uint32_t now) const { return std::max(TickDiff(now, last), 0); }

const tstepclock& MatchClockEdge() { return edge; }

const tmatch& MatchAtDecision() { return atDecision; }

void BeginMatch(uint32_t now) {
    SetUp(true);
    // Not started yet: the first timer event takes one step whatever the time, while its gap is
    // measured from this moment.
    edge = tstepclock{now, false};
}

// Overwrites the player definitions, the solo name, the mode settings and RandSeed with the
// replay's and does not put them back. All of it must be in place before SetUp, which copies the
// line-up and the seed into Match.
void BeginReplayedMatch(const treplay& r) {
    for (int i = 1; i <= SlotCount; ++i) {
        tplayerdef& p = PlayerDefs[i];
        const treplayslot& s = r.slots[i];
        p.active = s.active;
        p.name = s.name;
        p.side = s.side;
        p.colour = s.colour;
    }
    SoloName = r.soloName;
    GameMode = r.mode;
    RoomNo = r.room;
    TourBothRooms = r.tour;
    RandSeed = r.randSeed;
    SetUp(false);
    edge = tstepclock{};
}

void PressNow(int32_t slot) {
    if (Match.ended || slot < 1 || slot > SlotCount) return;
    BeginInput();
    PlayerFires(slot);
    // Pushed only after BeginInput, so the first press of a command clears the event list and the
    // later ones add to it. The shot itself has already been fired; this entry is for the log.
    pending.push_back(uint8_t(slot));
    EndInput();
}

void AbortNow(uint32_t now) {
    if (Match.ended) return;
    BeginInput();
    AbortMatch();
    // The waiting presses go into the same command as the Esc. RunTicAgain fires them before it
    // aborts, which is the order in which they happened here.
    Log(pending, true, 0, uint32_t(edge.GapAt(now)));
    pending.clear();
    EndInput();
}

void TimerNow(uint32_t now) {
    if (Match.ended || MatchOver) return;
    // Steps and gap are both measured from the previous timer event, so they are taken before
    // edge.last moves on.
    const int32_t steps = edge.StepsAt(now);
    const uint32_t gap = uint32_t(edge.GapAt(now));
    BeginInput();
    RunTimerEvent(steps, KeepDecision);
    // Logs the steps the clock asked for, even where RunTimerEvent cut them to one for a new room.
    // A replay passes through the same cut and ends up the same.
    Log(pending, false, steps, gap);
    pending.clear();
    edge.last = now;
    edge.started = true;
    EndInput();
}

// Moves the clock's edge without running or logging anything, so the time up to `now` counts
// neither as steps nor as a gap. Before the first timer event it does nothing.
void SettleClock(uint32_t now) {
    if (edge.started) edge.last = now;
}

// RunTicAgain neither logs the command nor writes the seed back; this adds both.
void RunTic(const tticcmd& cmd) {
    if (Match.ended) return;
    RunTicAgain(cmd);
    Log(cmd.presses, cmd.abort, cmd.steps, cmd.gapMs);
    EndInput();
}

// `acted` is how many of the command's presses have been fired already, as by PressAhead. With 2
// of 3 done only the third is fired here; a number beyond the end fires none.
void RunTicAgain(const tticcmd& cmd, size_t acted) {
    if (Match.ended) return;
    // The presses that acted ahead listed their events from the command's start.
    if (acted == 0) Match.eventCount = 0;
    for (uint8_t slot : cmd.presses.subspan(std::min(acted, cmd.presses.size()))) PlayerFires(slot);
    if (cmd.abort)
        AbortMatch();
    else
        RunTimerEvent(cmd.steps, KeepDecision);
}

// Fires ahead of the command the press belongs to, without logging it or adding it to pending.
// `first` must be true for a command's first press, or the events of the one before stay in the
// list.
bool PressAhead(int32_t slot, bool first) {
    if (Match.ended || slot < 1 || slot > SlotCount) return false;
    if (first) Match.eventCount = 0;
    PlayerFires(slot);
    return true;
}

void MatchSaveTo(tmatch& to) {
    ForEachPart(Match, [&to](const void* part, size_t n) {
        // The distance of the part from the start of Match is applied to the target, so each part
        // lands at the same offset. Entries beyond the counts keep their old contents in `to`.
        std::memcpy(reinterpret_cast<char*>(&to) + (static_cast<const char*>(part) - reinterpret_cast<const char*>(&Match)),
                    part, n);
    });
}

// Replaces Match alone. The clock edge, the waiting presses, the recording, RandSeed and
// carriedSeq stay as they are.
void MatchLoadFrom(const tmatch& from) {
    ForEachPart(from, [&from](const void* part, size_t n) {
        std::memcpy(reinterpret_cast<char*>(&Match) + (static_cast<const char*>(part) - reinterpret_cast<const char*>(&from)),
                    part, n);
    });
}

uint64_t MatchChecksumOf(const tmatch& m) {
    thash h;
    ForEachPart(m, [&h](const void* part, size_t n) { h.Feed(part, n); });
    return h.Value();
}

uint64_t MatchChecksum() { return MatchChecksumOf(Match); }

std::vector<uint8_t> MatchBytes(const tmatch& m) {
    std::vector<uint8_t> out;
    ForEachPart(m, [&out](const void* part, size_t n) {
        const auto* p = static_cast<const uint8_t*>(part);
        out.insert(out.end(), p, p + n);
    });
    return out;
}

namespace {
// What the rules look up by a number the match holds: a value from outside
// must keep every such number where a lookup finds something.
bool Within(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

// Has to pass before ListsInRange runs, because that one walks the lists up to these counts.
bool CountsInRange(const tmatch& m) {
    if (!Within(m.gameMode, 1, ModeCount) || !Within(m.roomNo, 1, 2) || !Within(m.waypointNo, 0, MaxAreas - 1))
        return false;
    if (!Within(m.charCount, 0, MaxChars) || !Within(m.bulletCount, 0, MaxBullets) ||
        !Within(m.thingCount, 0, MaxThings) || !Within(m.wallCount, 0, MaxWalls) ||
        !Within(m.eventCount, 0, MaxMatchEvents))
        return false;
    for (int l = 1; l <= AreaListCount; ++l)
        if (!Within(m.areaCounts[l], 0, MaxAreas)) return false;
    return true;
}

bool ListsInRange(const tmatch& m) {
    for (int i = 1; i <= m.charCount; ++i) {
        const tchar& c = m.chars[i];
        // A figure's index must be its own place in the list, and `pushed` may name only a figure
        // within the count, or 0.
        if (c.index != i || !Within(c.player, 0, SlotCount) || !Within(c.kind, 1, 2) || c.pivotLeg > 1 ||
            !Within(c.pushed, 0, m.charCount))
            return false;
    }
    for (int i = 1; i <= m.bulletCount; ++i)
        if (!Within(m.bullets[i].owner, 0, m.charCount)) return false;
    for (int i = 1; i <= m.slots.size(); ++i)
        if (!Within(m.slots[i].side, 1, 2)) return false;
    return true;
}
}  // namespace

// Works on a copy of its own and assigns `to` only when every check has passed, so a refusal
// leaves `to` as it was. With two figures and all other lists empty, the bytes must number exactly
// head + 2 * sizeof(tchar).
bool MatchFromBytes(std::span<const uint8_t> bytes, tmatch& to) {
    const size_t head = offsetof(tmatch, areaLists);
    if (bytes.size() < head || bytes.size() > sizeof(tmatch)) return false;
    // The counts come first; the lists they size must fill the rest exactly.
    auto m = std::make_unique<tmatch>();
    std::memcpy(static_cast<void*>(m.get()), bytes.data(), head);
    if (!CountsInRange(*m)) return false;
    size_t at = 0;
    bool fits = true;
    ForEachPart(*m, [&](const void* part, size_t n) {
        // ForEachPart cannot be stopped half way, so after the first part that does not fit the
        // remaining calls fall through here.
        if (!fits || bytes.size() - at < n) {
            fits = false;
            return;
        }
        // The head was copied before the counts were checked; copying is needed only for the lists
        // after it.
        if (at >= head) std::memcpy(reinterpret_cast<char*>(m.get()) + (static_cast<const char*>(part) - reinterpret_cast<const char*>(m.get())), bytes.data() + at, n);
        at += n;
    });
    if (!fits || at != bytes.size() || !ListsInRange(*m)) return false;
    to = *m;
    return true;
}

const treplay& RecordingSoFar() { return recordingOn ? recording : lastReplay; }
const treplay& LastReplay() { return lastReplay; }

tticcmd ReplayCommand(const treplay& r, size_t k) {
    const treplaycommand& c = r.commands[k];
    tticcmd cmd;
    // A view into r.presses, not a copy: the replay must outlive the command and stay unchanged
    // while it is in use. k must be below the number of commands.
    cmd.presses = std::span<const uint8_t>(r.presses.data() + c.firstPress, c.pressCount);
    cmd.abort = c.abort;
    cmd.steps = int32_t(c.steps);
    cmd.gapMs = c.gapMs;
    return cmd;
}

// The hooks are looked up when an event is carried out, not here, so one set later still takes
// effect and an empty one is passed over.
teventcalls GameEventCalls() {
    teventcalls c;
    c.sound = [](const std::string& name, int volume) { PlaySound(name, volume); };
    c.palettes = [](int32_t index, int32_t kind, TColor colour) {
        if (TintCharacterPalettesHook) TintCharacterPalettesHook(index, kind, colour);
    };
    c.roomPictures = [](const std::string& name, bool pub) {
        if (LoadRoomGraphicsHook) LoadRoomGraphicsHook(name, pub);
    };
    c.decided = [](bool victory) {
        if (MatchDecidedHook) MatchDecidedHook(victory);
    };
    c.filed = [] {
        if (FileMatchResultHook) FileMatchResultHook();
    };
    c.ended = [] {
        if (MatchEndedHook) MatchEndedHook();
    };
    c.leftOut = [](tleftout what) {
        std::fprintf(stderr, "hlidka: %s\n",
                     what == LeftOutBottles ? "all 100 thing slots are taken; no more bottles in this match"
                                            : "all 100 figure slots are taken; no more reinforcements in this match");
    };
    c.error = [](const std::string& text) { ShowError(text); };
    return c;
}

void CarryOutEvents(const teventcalls& calls) {
    // A handler may run the match on (a test, a pause that takes input): the
    // list is read afresh for every event.
    for (int i = 1; i <= Match.eventCount; ++i) {
        // A copy, because a handler that runs the match on may rewrite the list under this loop.
        const tevent e = Match.events[i];
        // Numbers, not places in the list, tell what is done: with carriedSeq at 7, a list
        // numbered 6, 7, 8 yields only 8. A command run again after MatchLoadFrom therefore does
        // not repeat its sounds.
        if (e.seq <= carriedSeq) continue;
        // Set before the handler runs, so a nested CarryOutEvents does not deliver the same event
        // again.
        carriedSeq = e.seq;
        const std::string text(e.text);
        switch (e.kind) {
        case teventkind::sound: if (calls.sound) calls.sound(text, e.a); break;
        case teventkind::palettes: if (calls.palettes) calls.palettes(e.a, e.b, e.colour); break;
        case teventkind::roomPictures: if (calls.roomPictures) calls.roomPictures(text, e.a != 0); break;
        case teventkind::decided: if (calls.decided) calls.decided(e.a != 0); break;
        case teventkind::filed: if (calls.filed) calls.filed(); break;
        case teventkind::ended: if (calls.ended) calls.ended(); break;
        case teventkind::leftOut: if (calls.leftOut) calls.leftOut(tleftout(e.a)); break;
        case teventkind::error: if (calls.error) calls.error(text); break;
        }
    }
}

// Counts everything emitted so far as carried out, so that only later events reach a handler.
void DropEvents() { carriedSeq = Match.eventSeq; }
