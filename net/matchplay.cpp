// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/matchplay.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "content/modes.h"
#include "content/roster.h"
#include "net/matchworld.h"
#include "platform/random.h"
#include "world/session.h"
#include "world/state.h"

namespace {
double NowUs() { return double(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count()) / 1e3; }

// A PC's world with its calls timed: what the network adds to a match is
// what the world does for it (runs again, saves, loads, checksums), not the
// simulated network around it nor the swapping of PCs' matches in one
// process. The clock's own cost is taken off each call.
class ttimedworld : public tnetworld {
public:
    ttimedworld(std::unique_ptr<tmatchworld> w, double& total, double clockUs) : inner(std::move(w)), total(total), clockUs(clockUs) {}
    void Save(int32_t slot) override { Time([&] { inner->Save(slot); }); }
    void Load(int32_t slot) override { Time([&] { inner->Load(slot); }); }
    void Run(const tnetcmd& cmd) override { Time([&] { inner->Run(cmd); }); }
    bool PressAtOnce(uint8_t slot, int32_t tic, bool first) override {
        bool acted = false;
        Time([&] { acted = inner->PressAtOnce(slot, tic, first); });
        return acted;
    }
    uint64_t Checksum() override {
        uint64_t sum = 0;
        Time([&] { sum = inner->Checksum(); });
        return sum;
    }
    void Rewound(int32_t tic) override { inner->Rewound(tic); }
    void Settled(int32_t tic) override { inner->Settled(tic); }
    tmatchworld& Inner() { return *inner; }

private:
    template <class F>
    void Time(F f) {
        inner->Enter();
        const double t0 = NowUs();
        f();
        total += std::max(0.0, NowUs() - t0 - clockUs);
    }
    std::unique_ptr<tmatchworld> inner;
    double& total;
    double clockUs;
};

double ClockUs() {
    const double t0 = NowUs();
    for (int i = 0; i < 1000; ++i) (void)NowUs();
    return (NowUs() - t0) / 1001;
}

// The line-up the runner plays: one player in training, ten otherwise.
void SetUp(const tnetmatch& m) {
    InitRoster();
    const bool training = IsTrainingMode(m.mode);
    // Two teams where the mode has them, as a group would pick.
    for (int s = 1; s <= SlotCount; ++s) {
        PlayerDefs[s].active = training ? s == 1 : true;
        PlayerDefs[s].side = uint8_t(training ? 1 : 1 + s % 2);
    }
    if (!training && ModeRule(m.mode).playerSide != 0)
        for (int s = 1; s <= SlotCount; ++s) PlayerDefs[s].side = ModeRule(m.mode).playerSide;
    GameMode = m.mode;
    RoomNo = m.room == 3 ? 1 : m.room;
    TourBothRooms = m.room == 3;
    RandSeed = m.seed;
    BeginMatch(0);
    DropEvents();
}
}  // namespace

tnetmatchresult PlayNetworkMatch(const tnetmatch& m, bool timed) {
    tnetmatchresult out;
    SetUp(m);
    tsimconfig c;
    c.pcs = m.pcs;
    c.slotPc.fill(-1);
    // Slots dealt round the PCs; in training the one player sits at the
    // last PC, so his presses reach the host late.
    for (int32_t s = 1; s <= SlotCount; ++s)
        if (PlayerDefs[s].active) c.slotPc[size_t(s)] = IsTrainingMode(m.mode) ? m.pcs - 1 : (s - 1) % m.pcs;
    c.link = m.link;
    c.seed = uint64_t(m.seed) * 131 + uint64_t(m.mode * 3 + m.room);
    c.tics = m.tics;
    c.stallPerMille = 10;
    // Pictures between timer events take in what came, as the game's do.
    c.refreshMs = 17;
    for (int32_t p = 0; p < m.pcs; ++p) c.startMs[size_t(p)] = uint32_t(p * 23 % 50);
    std::vector<tmatchworld*> worlds;
    double worldUs = 0;
    const double clockUs = timed ? ClockUs() : 0;
    tsimresult r = PlaySimulated(c, [&](int32_t) -> std::unique_ptr<tnetworld> {
        auto w = std::make_unique<tmatchworld>(teventcalls{}, true);
        worlds.push_back(w.get());
        if (timed) return std::make_unique<ttimedworld>(std::move(w), worldUs, clockUs);
        return w;
    });
    out.worldMs = worldUs / 1000;
    out.finished = r.finished;
    uint64_t host = r.pcs[0].session->SettledChecksum(m.tics);
    out.same = r.finished;
    for (tsimpc& pc : r.pcs) {
        if (pc.session->DesyncTic() != 0) ++out.desyncs;
        if (pc.session->SettledChecksum(m.tics) != host) out.same = false;
        const tsessionstats& s = pc.session->Stats();
        out.rollbacks += s.rollbacks;
        out.reruns += s.rerunTics;
        out.tics += s.tics;
        out.atOnce += s.atOnce;
        out.reordered += s.reordered;
        for (int32_t d = 0; d <= RollbackWindow; ++d)
            if (s.depths[size_t(d)]) out.deepest = std::max(out.deepest, d);
    }
    // The same match from its log alone, on one PC.
    SetUp(m);
    timespec t0{}, t1{};
    const double began = NowUs();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t0);
    for (const tnetcmd& cmd : worlds[0]->Log()) {
        tticcmd t;
        t.presses = std::span<const uint8_t>(cmd.presses.data(), size_t(cmd.count));
        t.abort = cmd.abort;
        t.steps = cmd.steps;
        RunTicAgain(t);
    }
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t1);
    out.aloneMs = timed ? (NowUs() - began) / 1000
                        : double(t1.tv_sec - t0.tv_sec) * 1e3 + double(t1.tv_nsec - t0.tv_nsec) / 1e6;
    out.replayed = worlds[0]->Log().size() == size_t(m.tics) && MatchChecksum() == host;
    out.steps = MatchTicks;
    return out;
}
