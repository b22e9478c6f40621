// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/session.h"

#include <algorithm>
#include <bit>

#include "world/tuning.h"

namespace {
constexpr int32_t Never = std::numeric_limits<int32_t>::max();
constexpr int32_t StateSlots = RollbackWindow + 1;
int32_t StateSlot(int32_t tic) { return tic % StateSlots; }
size_t Ring(int32_t tic) { return size_t(tic % InputRing); }
// An inputs message stays below this many bytes, whatever it must repeat.
constexpr size_t MessageBudget = MaxMessageBytes - 100;
// A source's input when it presses nothing: the host's clock takes one step.
tnetinput Usual(int32_t source) { return tnetinput{uint8_t(source == 0 ? 1 : 0)}; }
// An echoed time that waited longer says little about the round trip.
constexpr uint32_t LongestEchoDelay = 255;
}  // namespace

tnetsession::tnetsession(tnetworld& w, int32_t me, uint32_t who) : world(w), self(me), members(who | 1u << me | 1u) {
    owner.fill(-1);
    relayAtOnce = std::popcount(members) <= RelayAtOnceUpTo;
    for (int32_t s = 0; s < MaxPeers; ++s) lastTic[size_t(s)] = Member(s) ? Never : 0;
    world.Save(StateSlot(0));
    sums[0] = world.Checksum();
    sumTic[0] = 0;
}

void tnetsession::Own(uint8_t slot, int32_t peer) {
    if (slot >= 1 && slot <= NetSlots) owner[slot] = int8_t(peer);
}

void tnetsession::Press(uint8_t slot) {
    if (slot < 1 || slot > NetSlots || owner[slot] != self || pending.count >= MaxPressesPerTic) return;
    if (current >= stopAfter) return;  // no event of the match will take it
    pending.slots[pending.count++] = slot;
    Tell(self, true);
    directNews = direct && self != 0;
    PressAhead();
    if (aheadCount > 0 && aheadSource[size_t(aheadCount - 1)] == self && PressesTaken(self, current + 1) == pending.count)
        ++stats.atOnce;
}

// The match shown is the one after the current event with the next event's
// presses known so far on top, as far as they are the first of its command:
// the lower PCs' (each PC's in order) and then this PC's own. A press that
// comes to stand before one that acted takes the match back to the current
// event and they act again in their order. Higher PCs' presses wait for the
// event: one of this PC's own may still come before them, and its shot must
// be heard when it is pressed.
void tnetsession::PressAhead() {
    if (current >= stopAfter) return;
    const int32_t tic = current + 1;
    std::array<uint8_t, MaxPeers * MaxPressesPerTic> slots{};
    std::array<int8_t, MaxPeers * MaxPressesPerTic> sources{};
    int32_t count = 0;
    for (int32_t s = 0; s <= self; ++s) {
        if (tic > lastTic[size_t(s)]) continue;
        const tnetinput in = s == self ? pending : Known(s, tic) ? inputs[size_t(s)][Ring(tic)].in : Guess(s, tic);
        for (int i = 0; i < in.count; ++i) {
            slots[size_t(count)] = in.slots[size_t(i)];
            sources[size_t(count++)] = int8_t(s);
        }
    }
    bool prefix = aheadCount <= count;
    for (int32_t i = 0; i < aheadCount && prefix; ++i) prefix = aheadSlots[size_t(i)] == slots[size_t(i)];
    if (!prefix) {
        world.Load(StateSlot(current));
        world.Rewound(current);
        aheadCount = 0;
        ++stats.reordered;
    }
    while (aheadCount < count && world.PressAtOnce(slots[size_t(aheadCount)], tic, aheadCount == 0)) {
        aheadSlots[size_t(aheadCount)] = slots[size_t(aheadCount)];
        aheadSource[size_t(aheadCount)] = sources[size_t(aheadCount)];
        ++aheadCount;
    }
}

int32_t tnetsession::PressesTaken(int32_t source, int32_t tic) const {
    if (source < 0 || source >= MaxPeers) return 0;
    if (tic == current + 1) return int32_t(std::count(aheadSource.begin(), aheadSource.begin() + aheadCount, int8_t(source)));
    const tslotinput& ran = used[size_t(source)][Ring(tic)];
    return tic <= current && ran.tic == tic ? ran.in.count : 0;
}

bool tnetsession::Known(int32_t source, int32_t tic) const {
    if (tic > lastTic[size_t(source)]) return true;  // it has left, or never played: nothing
    return inputs[size_t(source)][Ring(tic)].tic == tic;
}

tnetinput tnetsession::Guess(int32_t source, int32_t tic) const {
    // What its PC said it pressed so far; else nothing (the host's clock
    // nearly always takes one step per timer event).
    const tslotinput& h = hints[size_t(source)][Ring(tic)];
    return h.tic == tic ? h.in : Usual(source);
}

// The PCs but `except` (and this one) should hear what came with the next
// messages, not only the next heartbeat's, or at once: on the host every PC,
// elsewhere the host.
void tnetsession::Tell(int32_t except, bool atOnce) {
    for (int32_t to = 0; to < MaxPeers; ++to)
        if (to != self && to != except && Member(to) && lastTic[size_t(to)] == Never && (self == 0 || to == 0)) {
            news[size_t(to)] = true;
            anyNews = anyNews || atOnce;
        }
}

void tnetsession::StoreHint(int32_t source, int32_t tic, const tnetinput& given) {
    if (tic <= known[size_t(source)] || tic <= settled || tic > lastTic[size_t(source)] || tic > settled + InputRing - 1 ||
        inputs[size_t(source)][Ring(tic)].tic == tic)
        return;
    tnetinput in = Usual(source);
    for (int i = 0; i < given.count; ++i)
        if (owner[given.slots[size_t(i)]] == source) in.slots[in.count++] = given.slots[size_t(i)];
    tslotinput& h = hints[size_t(source)][Ring(tic)];
    // Presses come in order: only a longer list is news.
    if (in.count == 0 || (h.tic == tic && h.in.count >= in.count)) return;
    h = {tic, in};
    hintTic[size_t(source)] = std::max(hintTic[size_t(source)], tic);
    if (self == 0) Tell(source, relayAtOnce);
    if (tic <= current) {
        const tslotinput& ran = used[size_t(source)][Ring(tic)];
        if (ran.tic != tic || !(ran.in == in)) firstWrong = std::min(firstWrong, tic);
    }
}

// Its usual input from the first one missing here up to `upTo`: the sender
// saw nothing else from where this PC had acknowledged, and this PC has all
// before its first missing one.
void tnetsession::StoreQuiet(int32_t source, int32_t upTo) {
    const int32_t last = std::min({upTo, lastTic[size_t(source)], settled + InputRing - 1});
    for (int32_t t = known[size_t(source)] + 1; t <= last; ++t) Store(source, t, Usual(source));
}

void tnetsession::Store(int32_t source, int32_t tic, const tnetinput& given) {
    // Old news, or so far ahead that it would overwrite inputs still needed.
    if (tic <= known[size_t(source)] || tic > lastTic[size_t(source)] || tic > settled + InputRing - 1) return;
    tslotinput& slot = inputs[size_t(source)][Ring(tic)];
    if (slot.tic == tic) return;
    tnetinput in = given;
    // A PC presses only its own slots; only the host's clock counts.
    in.count = 0;
    for (int i = 0; i < given.count; ++i)
        if (owner[given.slots[size_t(i)]] == source) in.slots[in.count++] = given.slots[size_t(i)];
    if (source != 0) {
        in.steps = 0;
        in.abort = false;
    }
    slot = {tic, in};
    // A press is news for the others, unless they heard of it already.
    const tslotinput& hint = hints[size_t(source)][Ring(tic)];
    if (self == 0 && source != 0 && in.count > 0 && !(hint.tic == tic && hint.in == in)) Tell(source, relayAtOnce);
    int32_t& upTo = known[size_t(source)];
    while (upTo < lastTic[size_t(source)] && inputs[size_t(source)][Ring(upTo + 1)].tic == upTo + 1) ++upTo;
    if (tic <= current && tic > settled) {
        const tslotinput& ran = used[size_t(source)][Ring(tic)];
        if (ran.tic != tic || !(ran.in == in)) firstWrong = std::min(firstWrong, tic);
    }
}

tnetcmd tnetsession::Merge(int32_t tic) {
    tnetcmd cmd;
    cmd.tic = tic;
    for (int32_t s = 0; s < MaxPeers; ++s) {
        tnetinput in;
        if (tic <= lastTic[size_t(s)]) in = Known(s, tic) ? inputs[size_t(s)][Ring(tic)].in : Guess(s, tic);
        used[size_t(s)][Ring(tic)] = {tic, in};
        if (s == 0) {
            cmd.steps = in.steps;
            cmd.abort = in.abort;
        }
        for (int i = 0; i < in.count; ++i) cmd.presses[size_t(cmd.count++)] = in.slots[size_t(i)];
    }
    return cmd;
}

void tnetsession::RunOne(int32_t tic, bool again, int32_t acted) {
    tnetcmd cmd = Merge(tic);
    if (acted > 0) {
        // The presses that acted at once are the event's first; if its
        // command lists others first, that is another match: from the event before.
        bool same = acted <= cmd.count;
        for (int32_t i = 0; i < acted && same; ++i) same = aheadSlots[size_t(i)] == cmd.presses[size_t(i)];
        if (!same) {
            world.Load(StateSlot(tic - 1));
            world.Rewound(tic - 1);
            ++stats.reordered;
            acted = 0;
        }
        cmd.acted = acted;
    }
    world.Run(cmd);
    world.Save(StateSlot(tic));
    sums[Ring(tic)] = world.Checksum();
    sumTic[Ring(tic)] = tic;
    if (again) ++stats.rerunTics;
}

void tnetsession::Settle() {
    while (settled < current && firstWrong > settled + 1) {
        int32_t next = settled + 1;
        for (int32_t s = 0; s < MaxPeers; ++s)
            if (!Known(s, next)) return;
        settled = next;
        world.Settled(settled);
        for (std::array<tcheck, InputRing>& peer : checks) {
            tcheck& c = peer[Ring(settled)];
            if (c.tic == settled) Compare(c.tic, c.sum);
            c = {};
        }
    }
}

void tnetsession::Compare(int32_t tic, uint32_t sum) {
    if (sumTic[Ring(tic)] != tic) return;  // long gone from the ring: nothing to say
    if (uint32_t(sums[Ring(tic)]) != sum && (desyncTic == 0 || tic < desyncTic)) desyncTic = tic;
}

void tnetsession::TakeCheck(int32_t from, int32_t tic, uint32_t sum) {
    if (tic <= settled)
        Compare(tic, sum);
    else if (tic <= settled + InputRing - 1)
        checks[size_t(from)][Ring(tic)] = {tic, sum};
}

int32_t tnetsession::Pace(uint32_t nowMs) {
    if (self == 0 || remoteTicAt == 0) return 1;
    // Where the host is now, from where it was and how long ago that was.
    int32_t hostNow = remoteTic + int32_t((nowMs - remoteTicAt + rtt / 2) / TimerEventMs);
    int32_t ahead = current + 1 - hostNow;
    ++sinceSlowdown;
    // A PC ahead of the host rolls back more than it must: it skips an event
    // now and then until it is level.
    if (ahead > 1 && sinceSlowdown >= 3) {
        sinceSlowdown = 0;
        ++stats.slowdowns;
        return 0;
    }
    if (ahead < -2) {
        ++stats.catchUps;
        return 2;
    }
    return 1;
}

void tnetsession::Reconcile() {
    if (firstWrong <= current) {
        int32_t depth = current - firstWrong + 1;
        world.Load(StateSlot(firstWrong - 1));
        world.Rewound(firstWrong - 1);
        for (int32_t t = firstWrong; t <= current; ++t) RunOne(t, true);
        ++stats.rollbacks;
        ++stats.depths[size_t(std::min(depth, RollbackWindow))];
        aheadCount = 0;
    }
    firstWrong = Never;
    PressAhead();
    Settle();
}

int32_t tnetsession::Tick(uint32_t nowMs, int32_t steps, bool abort) {
    if (!started) {
        started = true;
        heardAt.fill(nowMs);
    }
    ++beats;
    if (self == 0)
        for (int32_t s = 1; s < MaxPeers; ++s)
            if (lastTic[size_t(s)] == Never && nowMs - heardAt[size_t(s)] > PeerSilenceMs) PeerGone(s);
    Reconcile();
    int32_t want = Pace(nowMs), ran = 0;
    for (int32_t k = 0; k < want; ++k) {
        if (current >= stopAfter) break;
        if (current + 1 - settled > RollbackWindow) {
            ++stats.waits;
            break;
        }
        tnetinput own = pending;
        const int32_t acted = aheadCount;
        pending = {};
        if (self == 0) {
            own.steps = uint8_t(std::clamp(steps, 0, 255));
            own.abort = abort;
        }
        Store(self, current + 1, own);
        ++current;
        RunOne(current, false, acted);
        aheadCount = 0;
        ++stats.tics;
        ++ran;
    }
    Settle();
    return ran;
}

void tnetsession::Receive(int32_t from, std::span<const uint8_t> bytes, uint32_t nowMs) {
    if (from < 0 || from >= MaxPeers || from == self || !Member(from)) return;
    std::optional<tinputs> m = ReadInputs(bytes);
    if (!m) return;
    if (self != 0 && from != 0) {
        // Another PC straight: its own presses, as guesses; the rest comes
        // from the host.
        for (const tinputhint& h : m->hints)
            if (h.source == from) {
                tnetinput in;
                in.count = h.count;
                in.slots = h.slots;
                StoreHint(h.source, h.tic, in);
            }
        return;
    }
    heardAt[size_t(from)] = nowMs;
    if (m->echoTime != 0) {
        uint32_t sample = (nowMs - m->echoTime - m->echoDelay) & 0xFFFF;
        if (sample < 10000) rtt = rtt == 0 ? sample : (7 * rtt + sample) / 8;
    }
    echoFrom[size_t(from)] = m->sendTime;
    echoAt[size_t(from)] = nowMs;
    if (self != 0) {
        remoteTic = m->senderTic;
        remoteTicAt = nowMs;
        for (auto [source, tic] : m->gone)
            if (source != self && Member(source) && tic < lastTic[source]) {
                lastTic[source] = std::max(tic, known[source]);
                for (int32_t t = lastTic[source] + 1; t <= current; ++t)
                    if (used[source][Ring(t)].tic == t && !(used[source][Ring(t)].in == tnetinput{}))
                        firstWrong = std::min(firstWrong, t);
            }
    }
    for (auto [source, tic] : m->acks)
        if (Member(source)) acked[size_t(from)][source] = std::max(acked[size_t(from)][source], tic);
    // The host takes from each PC its own inputs only; a PC takes the
    // host's relay of everybody else's.
    auto takes = [&](uint8_t source) { return Member(source) && (self == 0 ? source == from : source != self); };
    for (const tinputblock& b : m->blocks)
        if (takes(b.source))
            for (size_t i = 0; i < b.inputs.size(); ++i) Store(b.source, b.first + int32_t(i), b.inputs[i]);
    for (uint8_t source = 0; source < MaxPeers; ++source)
        if ((m->quietSources >> source & 1) && takes(source)) StoreQuiet(source, m->quietUpTo);
    for (const tinputhint& h : m->hints)
        if (takes(h.source)) {
            tnetinput in;
            in.count = h.count;
            in.slots = h.slots;
            StoreHint(h.source, h.tic, in);
        }
    for (size_t i = 0; i < m->checks.size(); ++i) TakeCheck(from, m->checkTic + int32_t(i), m->checks[i]);
}

void tnetsession::PeerGone(int32_t peer) {
    if (self != 0 || peer <= 0 || peer >= MaxPeers || lastTic[size_t(peer)] != Never) return;
    // Its figures stop firing after the last input that came: that much has
    // reached the host, and the others get it from there.
    lastTic[size_t(peer)] = known[size_t(peer)];
    for (int32_t t = lastTic[size_t(peer)] + 1; t <= current; ++t)
        if (used[size_t(peer)][Ring(t)].tic == t && !(used[size_t(peer)][Ring(t)].in == tnetinput{}))
            firstWrong = std::min(firstWrong, t);
}

bool tnetsession::HostSilent(uint32_t nowMs) const { return self != 0 && started && nowMs - heardAt[0] > PeerSilenceMs; }

uint64_t tnetsession::SettledChecksum(int32_t tic) const {
    return tic <= settled && sumTic[Ring(tic)] == tic ? sums[Ring(tic)] : 0;
}

bool tnetsession::Owes(int32_t to) const {
    for (int32_t s = 0; s < MaxPeers; ++s) {
        const bool relay = self == 0 ? s != to : s == self;
        if (!relay || !Member(s)) continue;
        const int32_t last = std::min(known[size_t(s)], lastTic[size_t(s)]);
        const int32_t first = std::max(acked[size_t(to)][size_t(s)] + 1, last - InputRing + RollbackWindow + 2);
        for (int32_t t = first; t <= last; ++t) {
            const tslotinput& in = inputs[size_t(s)][Ring(t)];
            if (in.tic == t && !(in.in == Usual(s))) return true;
        }
    }
    return false;
}

tinputs tnetsession::Message(int32_t to, uint32_t nowMs) {
    tinputs m;
    m.sendTime = (nowMs & 0xFFFF) | 1;  // 0 says "nothing to echo"
    if (uint32_t waited = nowMs - echoAt[size_t(to)]; echoFrom[size_t(to)] != 0 && waited <= LongestEchoDelay) {
        m.echoTime = echoFrom[size_t(to)];
        m.echoDelay = uint16_t(waited);
    }
    m.senderTic = current;
    // Each settled event's checksum once, oldest first.
    if (settled > checkSent[size_t(to)]) {
        m.checkTic = std::max(checkSent[size_t(to)] + 1, settled - InputRing + RollbackWindow + 2);
        for (int32_t t = m.checkTic; t <= settled && m.checks.size() < MaxChecks; ++t) m.checks.push_back(uint32_t(sums[Ring(t)]));
    }
    size_t bytes = 40 + 5 * m.checks.size();
    for (int32_t s = 0; s < MaxPeers; ++s) {
        if (!Member(s)) continue;
        // The host relays, so it needs to know what a PC has of everybody's;
        // a PC needs to hear only how much of its own the host has.
        if (self != 0 || s == to) m.acks.emplace_back(uint8_t(s), known[size_t(s)]);
        if (self == 0 && lastTic[size_t(s)] != Never) m.gone.emplace_back(uint8_t(s), lastTic[size_t(s)]);
        bytes += 4;
    }
    for (int32_t s = 0; s < MaxPeers; ++s) {
        bool relay = self == 0 ? s != to : s == self;
        if (!relay || !Member(s)) continue;
        int32_t last = std::min(known[size_t(s)], lastTic[size_t(s)]);
        int32_t first = std::max(acked[size_t(to)][size_t(s)] + 1, last - InputRing + RollbackWindow + 2);
        if (first <= last) {
            // Nothing pressed since what the receiver has: a few bytes say so.
            bool usual = first == acked[size_t(to)][size_t(s)] + 1;
            for (int32_t t = first; t <= last && usual; ++t)
                usual = inputs[size_t(s)][Ring(t)].tic == t && inputs[size_t(s)][Ring(t)].in == Usual(s);
            if (usual) {
                m.quietSources |= 1u << s;
                m.quietUpTo = m.quietUpTo == 0 ? last : std::min(m.quietUpTo, last);
            } else {
                tinputblock b;
                b.source = uint8_t(s);
                b.first = first;
                bytes += 6;
                for (int32_t t = first; t <= last && int32_t(b.inputs.size()) < RedundantTics; ++t) {
                    if (inputs[size_t(s)][Ring(t)].tic != t) break;
                    const tnetinput& in = inputs[size_t(s)][Ring(t)].in;
                    if (bytes + 2 + in.count > MessageBudget) break;
                    bytes += 2 + in.count;
                    b.inputs.push_back(in);
                }
                if (!b.inputs.empty()) m.blocks.push_back(std::move(b));
            }
        }
        // Presses of an event not over yet at their PC.
        if (s == self && pending.count > 0) {
            m.hints.push_back({uint8_t(s), current + 1, pending.count, pending.slots});
        } else if (s != self) {
            const tslotinput& h = hints[size_t(s)][Ring(hintTic[size_t(s)])];
            if (h.tic == hintTic[size_t(s)] && h.tic > known[size_t(s)]) m.hints.push_back({uint8_t(s), h.tic, h.in.count, h.in.slots});
        }
    }
    return m;
}

tinputs tnetsession::DirectMessage(uint32_t nowMs) const {
    tinputs m;
    m.sendTime = (nowMs & 0xFFFF) | 1;
    m.senderTic = current;
    m.hints.push_back({uint8_t(self), current + 1, pending.count, pending.slots});
    return m;
}

std::vector<toutgoing> tnetsession::Outgoing(uint32_t nowMs) {
    std::vector<toutgoing> out;
    for (int32_t to = 0; to < MaxPeers; ++to) {
        if (to == self || !Member(to) || lastTic[size_t(to)] != Never || (self != 0 && to != 0)) continue;
        // News of a press goes now; everything else, and again what the
        // receiver has not acknowledged, every few timer events (counted here
        // run or not: a PC that waits still tells what it has), and every
        // event once the match is over, so the others settle its end too.
        // A guest's press the host has not acknowledged goes again with every
        // event: a lost datagram then costs one event, not a heartbeat's two.
        // (The host's relays keep the heartbeat: sending every event to
        // every PC would take the host of ten past its bandwidth.)
        const int32_t every = current >= stopAfter || (self != 0 && Owes(to)) ? 1 : HeartbeatEvents;
        if (!news[size_t(to)] && beats - sentAt[size_t(to)] < every) continue;
        tinputs m = Message(to, nowMs);
        news[size_t(to)] = false;
        sentAt[size_t(to)] = beats;
        if (!m.checks.empty()) checkSent[size_t(to)] = m.checkTic + int32_t(m.checks.size()) - 1;
        out.push_back({to, WriteInputs(m)});
    }
    if (directNews && pending.count > 0) {
        std::vector<uint8_t> bytes = WriteInputs(DirectMessage(nowMs));
        for (int32_t to = 1; to < MaxPeers; ++to)
            if (to != self && Member(to) && lastTic[size_t(to)] == Never) out.push_back({to, bytes});
    }
    directNews = false;
    anyNews = false;
    return out;
}
