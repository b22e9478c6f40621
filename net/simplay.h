// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A whole network match played inside one process: each PC a session with
// its own world and its own timer, all joined by a simulated link. Tests and
// benchmarks use it; nothing in it reads a real clock.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "net/session.h"
#include "net/simlink.h"

struct tsimconfig {
    int32_t pcs = 2;
    // Which PC plays each slot 1..10 (-1: nobody).
    std::array<int32_t, NetSlots + 1> slotPc{-1, 0, 1, -1, -1, -1, -1, -1, -1, -1, -1};
    tlinkshape link;
    uint64_t seed = 1;
    int32_t tics = 400;
    // Chance of a press per slot per timer event, per mille; it comes at a
    // moment between two of its PC's timer events.
    uint32_t pressPerMille = 50;
    // When each PC's first timer event comes (ms); its timer then beats
    // every 50 ms.
    std::array<uint32_t, MaxPeers> startMs{};
    // A PC that is cut off at this time (-1: none).
    int32_t dropPc = -1;
    uint32_t dropAtMs = 0;
    // Extra steps now and then on the host: its clock after a stall.
    uint32_t stallPerMille = 0;
    // Each PC draws a picture this often (ms) and takes in what came first.
    uint32_t refreshMs = 0;
    // The host presses Esc in this timer event (0: never).
    int32_t abortAt = 0;
    // Presses also go from PC to PC, not only through the host.
    bool direct = true;
    // The host passes presses on the moment they come (1), with its next
    // timer event (0), or as the session chooses (-1).
    int32_t relayAtOnce = -1;
};

struct tsimpc {
    std::unique_ptr<tnetworld> world;
    std::unique_ptr<tnetsession> session;
    std::array<int64_t, NetSlots + 1> pressed{};  // own presses that went into a timer event
    int32_t maxAhead = 0;                          // most events run beyond the settled ones
};

struct tsimresult {
    std::vector<tsimpc> pcs;
    uint32_t endMs = 0;
    uint64_t lost = 0;
    std::vector<uint64_t> sentBytes, receivedBytes, sentDatagrams;
    // With refreshMs: for every press, ms from it to the first picture of
    // each PC whose match has taken it; pressMs[from][to], from == to: the
    // pressing PC's own.
    std::vector<std::vector<std::vector<uint32_t>>> pressMs;
    std::vector<uint32_t> remotePressMs;  // all of pressMs but the own
    bool finished = false;  // every PC still in settled the last event
};

tsimresult PlaySimulated(const tsimconfig& c, const std::function<std::unique_ptr<tnetworld>(int32_t pc)>& make);
