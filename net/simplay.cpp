// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/simplay.h"

#include <algorithm>

#include "world/tuning.h"

namespace {
// A linear congruential generator for presses and stalls, kept apart from the link's so that a
// change in loss or jitter does not shift these draws. The low bits of such a generator repeat
// soonest, so the result is taken from bit 33 up. `n` must not be 0.
struct tdraw {
    uint64_t state;
    uint32_t operator()(uint32_t n) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t((state >> 33) % n);
    }
};
}  // namespace

// Steps a simulated clock one millisecond at a time. Within each, the order is fixed: arrivals,
// presses, pictures, then timer events. What a timer event sends is queued after that
// millisecond's arrivals were taken, so it is received in a later one at the earliest.
tsimresult PlaySimulated(const tsimconfig& c, const std::function<std::unique_ptr<tnetworld>(int32_t pc)>& make) {
    tsimresult r;
    tsimlink link(c.link, c.seed);
    tdraw draw{c.seed ^ 0x5DEECE66Dull};
    uint32_t members = 0;
    // One bit for each PC, so `pcs` must stay below 32.
    for (int32_t p = 0; p < c.pcs; ++p) members |= 1u << p;
    for (int32_t p = 0; p < c.pcs; ++p) {
        // `pc` is good for this pass only, as the next emplace_back may move the elements. The
        // worlds are on the heap and keep their addresses.
        tsimpc& pc = r.pcs.emplace_back();
        pc.world = make(p);
        pc.session = std::make_unique<tnetsession>(*pc.world, p, members);
        for (int32_t slot = 1; slot <= NetSlots; ++slot)
            if (c.slotPc[size_t(slot)] >= 0) pc.session->Own(uint8_t(slot), c.slotPc[size_t(slot)]);
        pc.session->StopAfter(c.tics);
        pc.session->SendPressesDirect(c.direct);
        if (c.relayAtOnce >= 0) pc.session->RelayPressesAtOnce(c.relayAtOnce != 0);
    }
    auto gone = [&](int32_t p, uint32_t now) { return p == c.dropPc && now >= c.dropAtMs; };
    struct tpress {
        int32_t pc, tic, index;  // its timer event, and how many of its PC's came before it there
        uint32_t at;
        uint32_t waiting;  // PCs whose pictures have not shown it yet, a bit each
    };
    struct tdue {
        uint32_t at;
        uint8_t slot;
    };
    std::vector<tpress> presses;
    std::vector<std::vector<tdue>> due(size_t(c.pcs));
    std::vector<int32_t> sinceTick(size_t(c.pcs));  // presses since each PC's last timer event
    // A PC that dropped out would draw no more pictures, its `waiting` bits would never clear and
    // the presses would pile up, so runs with a drop are not measured.
    const bool measure = c.refreshMs > 0 && c.dropPc < 0;
    r.pressMs.assign(size_t(c.pcs), std::vector<std::vector<uint32_t>>(size_t(c.pcs)));
    // Notes which presses PC q's match has taken by this picture. Presses of one timer event are
    // told apart by their index: the third has index 2 and shows once three are taken.
    auto seen = [&](int32_t q, uint32_t now) {
        const tnetsession& s = *r.pcs[size_t(q)].session;
        for (tpress& p : presses)
            if ((p.waiting >> q & 1) && s.PressesTaken(p.pc, p.tic) > p.index) {
                p.waiting &= ~(1u << q);
                r.pressMs[size_t(p.pc)][size_t(q)].push_back(now - p.at);
                if (q != p.pc) r.remotePressMs.push_back(now - p.at);
            }
        std::erase_if(presses, [](const tpress& p) { return p.waiting == 0; });
    };
    // Gives up on a match that never settles: 400 events of 50 ms get 400 * 50 * 4 + 20000 =
    // 100000 ms.
    const uint32_t limit = uint32_t(c.tics) * TimerEventMs * 4 + 20000;
    for (uint32_t now = 0; now < limit; ++now) {
        // The cut comes before this millisecond's arrivals, so the dropped PC misses those too.
        if (c.dropPc >= 0 && now == c.dropAtMs) link.Cut(c.dropPc);
        for (tdatagram& d : link.Arrived(now)) r.pcs[size_t(d.to)].session->Receive(d.from, d.bytes, now);
        for (int32_t p = 0; p < c.pcs; ++p) {
            tsimpc& pc = r.pcs[size_t(p)];
            if (gone(p, now)) continue;
            if (pc.session->RelayDue())
                for (toutgoing& o : pc.session->Outgoing(now)) link.Send(p, o.to, o.bytes, now);
            // Entries are matched on the exact millisecond. They are set 1 to TimerEventMs - 1 ms
            // after a timer event, so each falls due before the next one. Once the last event has
            // run, they are discarded unpressed.
            std::erase_if(due[size_t(p)], [&](const tdue& d) {
                if (d.at != now) return false;
                if (pc.session->CurrentTic() >= c.tics) return true;
                pc.session->Press(d.slot);
                ++pc.pressed[size_t(d.slot)];
                if (measure)
                    presses.push_back({p, pc.session->CurrentTic() + 1, sinceTick[size_t(p)], now, (1u << c.pcs) - 1});
                ++sinceTick[size_t(p)];
                return true;
            });
            // A press goes out the moment it came.
            if (pc.session->RelayDue())
                for (toutgoing& o : pc.session->Outgoing(now)) link.Send(p, o.to, o.bytes, now);
        }
        bool all = true;
        // The PCs' pictures are 7 ms out of step: at a refresh of 16 ms, PC 0 draws at 0 and 16,
        // PC 1 at 9 and 25.
        if (c.refreshMs > 0)
            for (int32_t p = 0; p < c.pcs; ++p)
                if (!gone(p, now) && (now + uint32_t(p) * 7) % c.refreshMs == 0) {
                    r.pcs[size_t(p)].session->Reconcile();
                    if (measure) seen(p, now);
                }
        for (int32_t p = 0; p < c.pcs; ++p) {
            tsimpc& pc = r.pcs[size_t(p)];
            if (gone(p, now)) continue;
            // Tested before the start time is looked at, so a PC whose timer has not begun also
            // holds the match open.
            if (pc.session->SettledTic() < c.tics) all = false;
            uint32_t start = c.startMs[size_t(p)];
            if (now < start || (now - start) % TimerEventMs != 0) continue;
            int32_t steps = 1;
            // A stall gives 2 to 4 steps. With stallPerMille 0 nothing is drawn, so the presses
            // keep their sequence.
            if (p == 0 && c.stallPerMille > 0 && draw(1000) < c.stallPerMille) steps = 2 + int32_t(draw(3));
            bool abort = p == 0 && c.abortAt > 0 && pc.session->CurrentTic() + 1 == c.abortAt;
            // The presses since the last timer event went into this one
            // (the event after the current one when they came).
            if (pc.session->Tick(now, steps, abort) > 0) sinceTick[size_t(p)] = 0;
            pc.maxAhead = std::max(pc.maxAhead, pc.session->CurrentTic() - pc.session->SettledTic());
            for (toutgoing& o : pc.session->Outgoing(now)) link.Send(p, o.to, o.bytes, now);
            // The presses until the next timer event.
            for (int32_t slot = 1; slot <= NetSlots; ++slot)
                if (c.slotPc[size_t(slot)] == p && draw(1000) < c.pressPerMille)
                    due[size_t(p)].push_back({now + 1 + draw(TimerEventMs - 1), uint8_t(slot)});
        }
        // If the limit is reached instead, `finished` stays false and `endMs` stays 0.
        if (all) {
            r.finished = true;
            r.endMs = now;
            break;
        }
    }
    r.lost = link.Lost();
    for (int32_t p = 0; p < c.pcs; ++p) {
        r.sentBytes.push_back(link.SentBytes(p));
        r.receivedBytes.push_back(link.ReceivedBytes(p));
        r.sentDatagrams.push_back(link.SentDatagrams(p));
    }
    return r;
}
