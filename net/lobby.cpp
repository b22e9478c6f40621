// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/lobby.h"

#include <algorithm>

#include "content/roster.h"

// Runs the set-up on both sides. On the host, an unknown link's bytes go through the gate and a
// known link's are read only as slot claims. Changes to the line-up are queued for every link, and
// nothing leaves until Due hands it over. The guest simply stores what the host sends.
void tlobbyhost::Received(int32_t link, uint64_t address, std::span<const uint8_t> bytes, uint32_t nowMs) {
    auto known = peerOfLink.find(link);
    if (known == peerOfLink.end()) {
        // Only a greeting is read from a connection not yet let in.
        const int32_t player = FreePeer(1, MaxPeers), watcher = FreePeer(MaxPeers, MaxPeers + MaxWatchers);
        tverdict v = gate.Greet(address, bytes, nowMs, tplaces{player > 0, matchRunning, watcher > 0});
        const int32_t peer = v.watch ? watcher : player;
        // A greeting that came too soon is kept whole and put through the gate again by Due; a
        // newer one from the same link replaces it.
        if (v.later) {
            // One greeting waits at a time per connection; more are dropped.
            std::erase_if(waiting, [&](const tgreeting& g) { return g.link == link; });
            if (waiting.size() < size_t(MaxPeers + MaxWatchers))
                waiting.push_back({link, address, {bytes.begin(), bytes.end()}, v.answerAtMs});
            return;
        }
        // A refused link gets no peer number; its answer waits until the gate's time and then
        // closes the connection.
        if (!v.welcome) {
            out.push_back({link, v.answer, v.answerAtMs, true});
            return;
        }
        peerOfLink[link] = peer;
        out.push_back({link, WriteWelcome({uint8_t(peer)}), nowMs, false});
        out.push_back({link, WriteLineup(lineup), nowMs, false});
        return;
    }
    if (std::optional<tclaim> c = ReadClaim(bytes)) {
        // A watcher has no slot to take.
        uint8_t slot = known->second < MaxPeers ? Claim(known->second, *c) : 0;
        out.push_back({link, WriteSeat({c->localKey, slot}), nowMs, false});
    }
}

void tlobbyhost::Closed(int32_t link) {
    std::erase_if(waiting, [&](const tgreeting& g) { return g.link == link; });
    auto it = peerOfLink.find(link);
    if (it == peerOfLink.end()) return;
    int32_t peer = it->second;
    peerOfLink.erase(it);
    // Watchers hold no seats, and their numbers lie beyond the end of the seats array.
    if (peer >= MaxPeers) return;
    // Its players leave the line-up; it may come back for the next match.
    for (uint8_t& slot : seats[size_t(peer)])
        if (slot) {
            lineup.slots[size_t(slot - 1)] = {};
            slot = 0;
        }
    Broadcast();
}

uint8_t tlobbyhost::Claim(int32_t peer, const tclaim& c) {
    // A reference into the seat table, so every assignment to held below is remembered for this
    // peer and key.
    uint8_t& held = seats[size_t(peer)][c.localKey];
    if (!c.take) {
        if (held) lineup.slots[size_t(held - 1)] = {};
        held = 0;
        Broadcast();
        return 0;
    }
    // A key that already holds a slot keeps it, and the claim only renews its side and name.
    // Otherwise, if key 1 is pressed while slots 1 and 2 are taken, it gets slot 3. With none
    // free, held stays 0 and the line-up is unchanged.
    if (!held) {
        auto free = [&](int s) { return !lineup.slots[size_t(s - 1)].active; };
        if (free(c.localKey))
            held = c.localKey;
        else
            for (int s = 1; s <= NetSlots && !held; ++s)
                if (free(s)) held = uint8_t(s);
    }
    // Every PC's first player is "Player 1" by default: over the network he
    // is called after the slot he got, so no two default names are alike.
    if (held) lineup.slots[size_t(held - 1)] = {true, uint8_t(peer), c.side, IsDefaultName(c.name) ? DefaultSlotName(held) : c.name};
    Broadcast();
    return held;
}

void tlobbyhost::SetMode(uint8_t mode, uint8_t room) {
    lineup.mode = mode;
    lineup.room = room;
    Broadcast();
}

// Finds the lowest unused number from `from` up to but not including `to`. 0 means none, which is
// unambiguous because 0 is the host's own PC and both ranges start higher.
int32_t tlobbyhost::FreePeer(int32_t from, int32_t to) const {
    for (int32_t peer = from; peer < to; ++peer)
        if (std::none_of(peerOfLink.begin(), peerOfLink.end(), [&](auto& p) { return p.second == peer; })) return peer;
    return 0;
}

void tlobbyhost::SetMatchRunning(bool running) {
    matchRunning = running;
    if (running) return;
    // peer refers to the map's own entry, so each new number counts as taken in the next FreePeer
    // call. Links are served in ascending order, and once the numbers run out the rest stay
    // watchers.
    for (auto& [link, peer] : peerOfLink) {
        if (peer < MaxPeers) continue;
        const int32_t player = FreePeer(1, MaxPeers);
        if (!player) break;
        peer = player;
        out.push_back({link, WriteWelcome({uint8_t(peer)}), 0, false});
        out.push_back({link, WriteLineup(lineup), 0, false});
    }
}

void tlobbyhost::Broadcast() {
    // A time of 0 makes the message due at the next call of Due.
    for (auto [link, peer] : peerOfLink) out.push_back({link, WriteLineup(lineup), 0, false});
}

std::vector<tlobbysend> tlobbyhost::Due(uint32_t nowMs) {
    std::vector<tgreeting> now;
    std::erase_if(waiting, [&](tgreeting& g) {
        // The signed difference stays right when the millisecond counter wraps: a greeting due at
        // 0xFFFFFFF0 is 32 ms overdue at 0x10.
        if (int32_t(nowMs - g.atMs) < 0) return false;
        now.push_back(std::move(g));
        return true;
    });
    // Received may itself add to or erase from waiting, so the due greetings are moved out first.
    // It runs before out is scanned, so replies due now leave in this same call.
    for (const tgreeting& g : now) Received(g.link, g.address, g.bytes, nowMs);
    std::vector<tlobbysend> due;
    std::erase_if(out, [&](tlobbysend& s) {
        if (s.atMs > nowMs) return false;
        due.push_back(std::move(s));
        return true;
    });
    return due;
}

int32_t tlobbyhost::PeerOfLink(int32_t link) const {
    auto it = peerOfLink.find(link);
    // An unknown link gives -1, so Watcher is false for it.
    return it == peerOfLink.end() ? -1 : it->second;
}

uint32_t tlobbyhost::Members() const {
    // Bit 0 is the host, which has no link. With peers 1 and 3 joined the result is 1 + 2 + 8 =
    // 11.
    uint32_t m = 1;
    for (auto [link, peer] : peerOfLink)
        if (peer < MaxPeers) m |= 1u << peer;
    return m;
}

int32_t tlobbyhost::FreeSlots() const {
    return int32_t(std::count_if(lineup.slots.begin(), lineup.slots.end(), [](const tlineslot& s) { return !s.active; }));
}

void tlobbyguest::Received(std::span<const uint8_t> bytes) {
    // The first reader that accepts the bytes decides the message's kind; bytes that none accepts
    // change nothing. A second welcome replaces the number, as when a watcher becomes a player.
    if (std::optional<twelcome> w = ReadWelcome(bytes))
        peer = w->peer;
    else if (std::optional<trefuse> r = ReadRefuse(bytes))
        refused = r;
    else if (std::optional<tlineup> l = ReadLineup(bytes))
        lineup = *l;
    else if (std::optional<tseat> s = ReadSeat(bytes))
        slotOfKey[s->localKey] = s->slot;
    else if (std::optional<tstart> st = ReadStart(bytes))
        start = st;
}
