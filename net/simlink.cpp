// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/simlink.h"

// Simulates the delivery of datagrams on a clock the caller passes in. Send draws each datagram's
// fate and queues it by arrival time, and Arrived takes out what is due. The draws share one
// state, so a run repeats only if the same calls come in the same order.
uint32_t tsimlink::Draw(uint32_t n) {
    // splitmix64: small, good enough, and the same everywhere.
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return n == 0 ? 0 : uint32_t(z % n);
}

void tsimlink::Send(int32_t from, int32_t to, std::span<const uint8_t> bytes, uint32_t nowMs) {
    sent[from] += bytes.size() + 28;
    ++datagrams[from];
    if (cut[from] || cut[to] || Draw(1000) < shape.lossPerMille) {
        // Datagrams from or to a cut endpoint count as lost too, and use up no draw.
        ++lost;
        return;
    }
    uint32_t delay = shape.delayMs + Draw(shape.jitterMs + 1);
    // With delayMs 40 and a draw of 2, this adds 40 * 3 + 1 = 121 ms.
    if (Draw(1000) < shape.reorderPerMille) delay += shape.delayMs * (1 + Draw(3)) + 1;
    tdatagram d{nowMs + delay, next++, from, to, {bytes.begin(), bytes.end()}};
    inFlight.emplace(std::make_pair(d.at, d.order), std::move(d));
}

std::vector<tdatagram> tsimlink::Arrived(uint32_t nowMs) {
    std::vector<tdatagram> out;
    while (!inFlight.empty() && inFlight.begin()->first.first <= nowMs) {
        // What was under way to an endpoint when it was cut vanishes here, counted neither as lost
        // nor as received.
        if (!cut[inFlight.begin()->second.to]) {
            received[inFlight.begin()->second.to] += inFlight.begin()->second.bytes.size() + 28;
            out.push_back(std::move(inFlight.begin()->second));
        }
        inFlight.erase(inFlight.begin());
    }
    return out;
}

uint64_t tsimlink::SentDatagrams(int32_t from) const {
    auto it = datagrams.find(from);
    return it == datagrams.end() ? 0 : it->second;
}

uint64_t tsimlink::ReceivedBytes(int32_t to) const {
    auto it = received.find(to);
    return it == received.end() ? 0 : it->second;
}

uint64_t tsimlink::SentBytes(int32_t from) const {
    auto it = sent.find(from);
    return it == sent.end() ? 0 : it->second;
}
