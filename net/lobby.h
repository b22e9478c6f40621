// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The set-up of a network game before its match: who is in, and which slot
// each player has. Every PC numbers its own players by their keys, as it
// always has (F1 is its slot 1, Q its slot 2, ...); a player who presses
// his key asks the host for a slot, and the host gives him the slot of that
// key when it is free and the lowest free one when not. So every PC's F1
// player plays, but two F1 players on two PCs get two slots; each PC keeps
// which of the match's slots its own keys fire. The host's own players
// claim the same way, so its screen and every other show the same line-up.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "net/gate.h"
#include "net/protocol.h"

struct tlobbysend {
    int32_t link = 0;
    std::vector<uint8_t> bytes;
    uint32_t atMs = 0;    // not before
    bool close = false;   // closes the connection after it
};

class tlobbyhost {
public:
    explicit tlobbyhost(tgate gate) : gate(std::move(gate)) {}

    // The transport's events.
    void Received(int32_t link, uint64_t address, std::span<const uint8_t> bytes, uint32_t nowMs);
    void Closed(int32_t link);
    // What must go out by now; the rest waits.
    std::vector<tlobbysend> Due(uint32_t nowMs);

    // A player of the host's own PC claims a slot (or gives it back).
    uint8_t ClaimOwn(const tclaim& c) { return Claim(0, c); }
    void SetMode(uint8_t mode, uint8_t room);
    // While a match runs, a PC let in watches it (peer MaxPeers and up) and
    // takes no slot; when it is over, each watcher becomes a PC that plays
    // (welcomed again with its new number) while there is a number free.
    void SetMatchRunning(bool running);
    bool Watcher(int32_t link) const { return PeerOfLink(link) >= MaxPeers; }
    const tlineup& Lineup() const { return lineup; }
    int32_t PeerOfLink(int32_t link) const;
    // The PCs that play, bit n for peer n.
    uint32_t Members() const;
    int32_t FreeSlots() const;

private:
    uint8_t Claim(int32_t peer, const tclaim& c);
    void Broadcast();
    int32_t FreePeer(int32_t from, int32_t to) const;
    tgate gate;
    bool matchRunning = false;
    tlineup lineup;
    std::map<int32_t, int32_t> peerOfLink;
    // [peer][local key]: the slot it holds (0: none)
    std::array<std::array<uint8_t, NetSlots + 1>, MaxPeers> seats{};
    std::vector<tlobbysend> out;
    struct tgreeting {
        int32_t link;
        uint64_t address;
        std::vector<uint8_t> bytes;
        uint32_t atMs;
    };
    std::vector<tgreeting> waiting;  // greetings that came too close together
};

class tlobbyguest {
public:
    std::vector<uint8_t> Hello(const thello& h) const { return WriteHello(h); }
    // A message from the host.
    void Received(std::span<const uint8_t> bytes);

    int32_t peer = 0;  // 0 until welcomed
    std::optional<trefuse> refused;
    tlineup lineup;
    std::optional<tstart> start;
    // Which of the match's slots each of this PC's keys fires (0: none).
    std::array<uint8_t, NetSlots + 1> slotOfKey{};
};
