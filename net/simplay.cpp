// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/simplay.h"

#include <algorithm>

#include "world/tuning.h"

namespace {
struct tdraw {
    uint64_t state;
    uint32_t operator()(uint32_t n) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t((state >> 33) % n);
    }
};
}  // namespace

tsimresult PlaySimulated(const tsimconfig& c, const std::function<std::unique_ptr<tnetworld>(int32_t pc)>& make) {
    tsimresult r;
    tsimlink link(c.link, c.seed);
    tdraw draw{c.seed ^ 0x5DEECE66Dull};
    uint32_t members = 0;
    for (int32_t p = 0; p < c.pcs; ++p) members |= 1u << p;
    for (int32_t p = 0; p < c.pcs; ++p) {
        tsimpc& pc = r.pcs.emplace_back();
        pc.world = make(p);
        pc.session = std::make_unique<tnetsession>(*pc.world, p, members);
        for (int32_t slot = 1; slot <= NetSlots; ++slot)
            if (c.slotPc[size_t(slot)] >= 0) pc.session->Own(uint8_t(slot), c.slotPc[size_t(slot)]);
        pc.session->StopAfter(c.tics);
    }
    auto gone = [&](int32_t p, uint32_t now) { return p == c.dropPc && now >= c.dropAtMs; };
    const uint32_t limit = uint32_t(c.tics) * TimerEventMs * 4 + 20000;
    for (uint32_t now = 0; now < limit; ++now) {
        if (c.dropPc >= 0 && now == c.dropAtMs) link.Cut(c.dropPc);
        for (tdatagram& d : link.Arrived(now)) r.pcs[size_t(d.to)].session->Receive(d.from, d.bytes, now);
        if (r.pcs[0].session->RelayDue())
            for (toutgoing& o : r.pcs[0].session->Outgoing(now)) link.Send(0, o.to, o.bytes, now);
        bool all = true;
        for (int32_t p = 0; p < c.pcs; ++p) {
            tsimpc& pc = r.pcs[size_t(p)];
            if (gone(p, now)) continue;
            if (pc.session->SettledTic() < c.tics) all = false;
            uint32_t start = c.startMs[size_t(p)];
            if (now < start || (now - start) % TimerEventMs != 0) continue;
            if (pc.session->CurrentTic() < c.tics)
                for (int32_t slot = 1; slot <= NetSlots; ++slot)
                    if (c.slotPc[size_t(slot)] == p && draw(1000) < c.pressPerMille) {
                        pc.session->Press(uint8_t(slot));
                        ++pc.pressed[size_t(slot)];
                    }
            int32_t steps = 1;
            if (p == 0 && c.stallPerMille > 0 && draw(1000) < c.stallPerMille) steps = 2 + int32_t(draw(3));
            pc.session->Tick(now, steps);
            pc.maxAhead = std::max(pc.maxAhead, pc.session->CurrentTic() - pc.session->SettledTic());
            for (toutgoing& o : pc.session->Outgoing(now)) link.Send(p, o.to, o.bytes, now);
        }
        if (all) {
            r.finished = true;
            r.endMs = now;
            break;
        }
    }
    r.lost = link.Lost();
    for (int32_t p = 0; p < c.pcs; ++p) r.sentBytes.push_back(link.SentBytes(p));
    return r;
}
