// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A network inside one process, for tests and measurements: datagrams
// between numbered endpoints arrive after a delay with jitter, some are
// lost, some overtake others. Everything is drawn from its own seeded
// generator, so a run is the same every time.
#include <cstdint>
#include <map>
#include <span>
#include <vector>

struct tlinkshape {
    uint32_t delayMs = 0;    // one way
    uint32_t jitterMs = 0;   // plus 0..jitter
    uint32_t lossPerMille = 0;
    uint32_t reorderPerMille = 0;  // held back a further 1..3 delays
};

struct tdatagram {
    uint32_t at = 0;  // when it arrives
    uint64_t order = 0;
    int32_t from = 0, to = 0;
    std::vector<uint8_t> bytes;
};

class tsimlink {
public:
    tsimlink(tlinkshape shape, uint64_t seed) : shape(shape), state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    void Send(int32_t from, int32_t to, std::span<const uint8_t> bytes, uint32_t nowMs);
    // The datagrams that have arrived by `nowMs`, in the order they arrived.
    std::vector<tdatagram> Arrived(uint32_t nowMs);
    // Bytes each endpoint sent, with 28 for the IP and UDP headers of each.
    uint64_t SentBytes(int32_t from) const;
    // Bytes that reached an endpoint, counted the same way.
    uint64_t ReceivedBytes(int32_t to) const;
    uint64_t SentDatagrams(int32_t from) const;
    uint64_t Lost() const { return lost; }
    // Cuts an endpoint off: nothing it sends or is sent arrives any more.
    void Cut(int32_t endpoint) { cut[endpoint] = true; }

private:
    uint32_t Draw(uint32_t n);
    tlinkshape shape;
    uint64_t state;
    uint64_t next = 0, lost = 0;
    std::multimap<std::pair<uint32_t, uint64_t>, tdatagram> inFlight;
    std::map<int32_t, uint64_t> sent, received, datagrams;
    std::map<int32_t, bool> cut;
};
