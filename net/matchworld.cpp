// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/matchworld.h"

#include <algorithm>
#include <string>

namespace {
// The detached world whose match is in the world now; the others wait in
// their own copies. Swapped only when another one runs.
tmatchworld* occupant = nullptr;
}  // namespace

tmatchworld::tmatchworld(const teventcalls& c, bool d) : calls(c), detached(d) {
    savedTic.fill(-1);
    // All detached worlds of a match are made before any of them runs: the
    // one in the world until now keeps what is there, as the new one does.
    if (detached && occupant) MatchSaveTo(*occupant->live);
    MatchSaveTo(*live);
    soundSeq = Match.eventSeq;
    if (detached) occupant = this;
}

tmatchworld::~tmatchworld() {
    if (occupant == this) occupant = nullptr;
}

void tmatchworld::Enter() {
    if (!detached || occupant == this) return;
    if (occupant) MatchSaveTo(*occupant->live);
    MatchLoadFrom(*live);
    occupant = this;
}

const tmatch& tmatchworld::Value() {
    if (!detached || occupant == this) MatchSaveTo(*live);
    return *live;
}

void tmatchworld::Save(int32_t slot) {
    Enter();
    MatchSaveTo((*saved)[size_t(slot)]);
    savedTic[size_t(slot)] = liveTic;
}

void tmatchworld::Load(int32_t slot) {
    Enter();
    MatchLoadFrom((*saved)[size_t(slot)]);
    liveTic = savedTic[size_t(slot)];
}

const tmatch* tmatchworld::SavedAfter(int32_t tic) const {
    for (size_t slot = 0; slot < savedTic.size(); ++slot)
        if (savedTic[slot] == tic) return &(*saved)[slot];
    return nullptr;
}

void tmatchworld::Adopt(const tmatch& value, int32_t tic) {
    Enter();
    liveTic = tic;
    MatchLoadFrom(value);
    MatchSaveTo(*live);
    soundSeq = value.eventSeq;
    ran.clear();
    later.clear();
    log.clear();
}

uint64_t tmatchworld::Checksum() {
    Enter();
    return MatchChecksum();
}

void tmatchworld::Run(const tnetcmd& cmd) {
    Enter();
    tticcmd t;
    t.presses = std::span<const uint8_t>(cmd.presses.data(), size_t(cmd.count));
    t.abort = cmd.abort;
    t.steps = cmd.abort ? 0 : cmd.steps;
    // A match that has ended runs no more and leaves its last events in its
    // list: only what this run added counts (the presses that acted at once
    // carried out theirs).
    liveTic = cmd.tic;
    const uint32_t before = Match.eventSeq;
    RunTicAgain(t, size_t(std::clamp(cmd.acted, 0, cmd.count)));
    CarryOut(before, cmd.tic);
    std::erase_if(ran, [&](const tnetcmd& c) { return c.tic >= cmd.tic; });
    // The log is the same on every PC: what acted at once is this PC's own.
    tnetcmd logged = cmd;
    logged.acted = 0;
    ran.push_back(logged);
}

bool tmatchworld::PressAtOnce(uint8_t slot, int32_t tic, bool first) {
    Enter();
    const uint32_t before = Match.eventSeq;
    if (!PressAhead(slot, first)) return false;
    CarryOut(before, tic);
    return true;
}

void tmatchworld::CarryOut(uint32_t after, int32_t tic) {
    for (int i = 1; i <= Match.eventCount; ++i) {
        const tevent& e = Match.events[i];
        if (e.seq <= after) continue;
        switch (e.kind) {
            case teventkind::sound:
                if (e.seq > soundSeq) {
                    soundSeq = e.seq;
                    ++soundsCarried;
                    if (calls.sound) calls.sound(std::string(e.text), e.a);
                }
                break;
            case teventkind::palettes:
                if (calls.palettes) calls.palettes(e.a, e.b, e.colour);
                break;
            case teventkind::roomPictures:
                if (calls.roomPictures) calls.roomPictures(std::string(e.text), e.a != 0);
                break;
            default:
                later.push_back({tic, e});
                break;
        }
    }
}

void tmatchworld::Rewound(int32_t tic) {
    std::erase_if(later, [&](const tlater& l) { return l.tic > tic; });
}

void tmatchworld::Settled(int32_t tic) {
    settledTic = tic;
    for (const tnetcmd& c : ran)
        if (c.tic == tic) log.push_back(c);
    std::erase_if(ran, [&](const tnetcmd& c) { return c.tic <= tic; });
    std::vector<tlater> now;
    std::erase_if(later, [&](tlater& l) {
        if (l.tic > tic) return false;
        now.push_back(l);
        return true;
    });
    for (const tlater& l : now) {
        const tevent& e = l.e;
        switch (e.kind) {
            case teventkind::decided:
                if (calls.decided) calls.decided(e.a != 0);
                break;
            case teventkind::filed:
                if (calls.filed) calls.filed();
                break;
            case teventkind::ended:
                if (calls.ended) calls.ended();
                break;
            case teventkind::leftOut:
                if (calls.leftOut) calls.leftOut(tleftout(e.a));
                break;
            case teventkind::error:
                if (calls.error) calls.error(std::string(e.text));
                break;
            default:
                break;
        }
    }
}
