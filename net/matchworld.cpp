// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/matchworld.h"

#include <algorithm>
#include <string>

tmatchworld::tmatchworld(const teventcalls& c, bool d) : calls(c), detached(d) {
    MatchSaveTo(*live);
    soundSeq = Match.eventSeq;
}

void tmatchworld::Enter() {
    if (detached) MatchLoadFrom(*live);
}

void tmatchworld::Leave() {
    if (detached) MatchSaveTo(*live);
}

void tmatchworld::Save(int32_t slot) {
    if (detached)
        (*saved)[size_t(slot)] = *live;
    else
        MatchSaveTo((*saved)[size_t(slot)]);
}

void tmatchworld::Load(int32_t slot) {
    if (detached)
        *live = (*saved)[size_t(slot)];
    else
        MatchLoadFrom((*saved)[size_t(slot)]);
}

uint64_t tmatchworld::Checksum() { return detached ? MatchChecksumOf(*live) : MatchChecksum(); }

void tmatchworld::Run(const tnetcmd& cmd) {
    Enter();
    tticcmd t;
    t.presses = std::span<const uint8_t>(cmd.presses.data(), size_t(cmd.count));
    t.abort = cmd.abort;
    t.steps = cmd.abort ? 0 : cmd.steps;
    // A match that has ended runs no more and leaves its last events in its
    // list: only what this run added counts.
    const uint32_t before = Match.eventSeq;
    RunTicAgain(t);
    for (int i = 1; i <= Match.eventCount; ++i) {
        const tevent& e = Match.events[i];
        if (e.seq <= before) continue;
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
                later.push_back({cmd.tic, e});
                break;
        }
    }
    Leave();
    std::erase_if(ran, [&](const tnetcmd& c) { return c.tic >= cmd.tic; });
    ran.push_back(cmd);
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
