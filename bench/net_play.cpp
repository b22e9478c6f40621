// SPDX-License-Identifier: GPL-3.0-or-later
// A network match of ten players, 100 ms there and back to the host with
// 10 ms of jitter either way and 2 % of datagrams lost, played over the
// simulated link (no real time passes): BM_TenPlayersFourPcs/D/R on four PCs,
// BM_TenPcs/D/R on ten PCs with one player each; D 1: presses also go from
// PC to PC, D 0: only through the host; R 1: the host passes a press on the
// moment it comes, R 0: with its next timer event. Counters:
//   depthP99     rollback depth (timer events run again) under which 99 % stay
//   rerunShare   timer events run again per timer event played: the world's
//                extra work over a local match is this share
//   ownMedian    ms from a press to its own PC's next picture that shows it
//   remoteMedian ms from a press on one PC to the other PCs' pictures;
//   hostToGuest, guestToHost, guestToGuest the same per kind of pair
//   hostSent, hostReceived, guestSent, guestReceived  kB/s (1000 bytes), IP
//                and UDP headers included, ENet's own not (the busiest guest)
//   waits        timer events a PC had to wait for the window, all PCs
//   sessionUs    the session's own processor time per timer event and PC,
//                the world left out (it is a trivial one here)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>

#include "net/matchplay.h"
#include "net/simplay.h"

namespace {
class tnullworld : public tnetworld {
public:
    void Save(int32_t slot) override { saved[size_t(slot)] = live; }
    void Load(int32_t slot) override { live = saved[size_t(slot)]; }
    void Run(const tnetcmd& cmd) override {
        for (int i = cmd.acted; i < cmd.count; ++i) live = live * 131 + cmd.presses[size_t(i)];
        live = live * 31 + uint64_t(cmd.steps);
    }
    bool PressAtOnce(uint8_t slot, int32_t, bool) override {
        live = live * 131 + slot;
        return true;
    }
    uint64_t Checksum() override { return live; }
    uint64_t live = 1;
    std::array<uint64_t, RollbackWindow + 1> saved{};
};

void Play(benchmark::State& state, int32_t pcs) {
    tsimconfig c;
    c.pcs = pcs;
    for (int32_t slot = 1; slot <= NetSlots; ++slot) c.slotPc[size_t(slot)] = (slot - 1) % pcs;
    for (int32_t p = 0; p < pcs; ++p) c.startMs[size_t(p)] = uint32_t(p * 13 % 50);
    c.link = {40, 20, 20, 0};
    c.tics = 18 * 60;  // a minute of match
    c.refreshMs = 17;
    c.pressPerMille = 50;  // a press a second per player
    c.direct = state.range(0) != 0;
    c.relayAtOnce = int32_t(state.range(1));
    tsimresult r;
    double cpu = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        r = PlaySimulated(c, [](int32_t) { return std::make_unique<tnullworld>(); });
        cpu = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
        ++c.seed;
    }
    std::array<int64_t, RollbackWindow + 1> depths{};
    int64_t tics = 0, reruns = 0, rollbacks = 0, waits = 0;
    for (tsimpc& pc : r.pcs) {
        const tsessionstats& s = pc.session->Stats();
        for (size_t d = 0; d < depths.size(); ++d) depths[d] += s.depths[d];
        tics += s.tics;
        reruns += s.rerunTics;
        rollbacks += s.rollbacks;
        waits += s.waits;
    }
    int64_t sum = 0, p99 = 0;
    for (size_t d = 0; d < depths.size(); ++d) {
        sum += depths[d];
        if (sum * 100 < rollbacks * 99) p99 = int64_t(d) + 1;
    }
    auto median = [](std::vector<uint32_t> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : double(v[v.size() / 2]);
    };
    std::vector<uint32_t> own, hostToGuest, guestToHost, guestToGuest;
    for (size_t from = 0; from < r.pressMs.size(); ++from)
        for (size_t to = 0; to < r.pressMs.size(); ++to) {
            std::vector<uint32_t>& into = from == to ? own : from == 0 ? hostToGuest : to == 0 ? guestToHost : guestToGuest;
            into.insert(into.end(), r.pressMs[from][to].begin(), r.pressMs[from][to].end());
        }
    state.counters["ownMedian"] = median(own);
    state.counters["hostToGuest"] = median(hostToGuest);
    state.counters["guestToHost"] = median(guestToHost);
    state.counters["guestToGuest"] = median(guestToGuest);
    state.counters["remoteMedian"] = median(r.remotePressMs);
    state.counters["depthP99"] = double(p99);
    state.counters["rerunShare"] = double(reruns) / double(tics);
    state.counters["waits"] = double(waits);
    state.counters["hostSent"] = double(r.sentBytes[0]) / r.endMs;
    state.counters["hostDatagrams"] = double(r.sentDatagrams[0]) * 1000 / r.endMs;
    state.counters["hostReceived"] = double(r.receivedBytes[0]) / r.endMs;
    state.counters["guestSent"] = double(*std::max_element(r.sentBytes.begin() + 1, r.sentBytes.end())) / r.endMs;
    state.counters["guestReceived"] = double(*std::max_element(r.receivedBytes.begin() + 1, r.receivedBytes.end())) / r.endMs;
    state.counters["sessionUs"] = cpu / double(tics);
}

void BM_TenPlayersFourPcs(benchmark::State& state) { Play(state, 4); }
void BM_TenPcs(benchmark::State& state) { Play(state, 10); }
BENCHMARK(BM_TenPlayersFourPcs)->ArgsProduct({{1, 0}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TenPcs)->ArgsProduct({{1, 0}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(3);
}  // namespace


// The same over the game's own match: ten players of mode 10 in the pub
// (the busiest), each PC's work against the same match run alone from its
// log. Counters:
//   cpuRatio   the world's work on a network PC (its calls timed: runs,
//              runs again, saves, loads, checksums, presses at once) over
//              the local match's (≤ 2)
//   harnessRatio  a network PC's whole processor time here over the local
//              match's: the simulated link, the session and the swapping of
//              four PCs' matches in one process included
//   rerunUs    the world's time for one event run again, times 3 (the
//              rollback depth under which 99 % stay): a p99 re-run
namespace {
double ThreadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void BM_TenPlayersFourPcsGame(benchmark::State& state) {
    tnetmatch m;
    m.mode = 10;
    m.room = 2;
    m.seed = 2024;
    m.pcs = 4;
    m.link = {40, 20, 20, 0};
    m.tics = 18 * 30;
    tnetmatchresult r;
    double network = 0;
    tnetmatchresult timed;
    for (auto _ : state) {
        double t0 = ThreadMs();
        r = PlayNetworkMatch(m);
        network = ThreadMs() - t0 - r.aloneMs;
        timed = PlayNetworkMatch(m, true);
    }
    state.counters["harnessRatio"] = (network / m.pcs) / r.aloneMs;
    state.counters["cpuRatio"] = (timed.worldMs / m.pcs) / timed.aloneMs;
    state.counters["rerunShare"] = double(r.reruns) / double(r.tics);
    state.counters["rerunUs"] = 3 * r.aloneMs * 1000 / m.tics;
    state.counters["desyncs"] = double(r.desyncs);
}
BENCHMARK(BM_TenPlayersFourPcsGame)->Unit(benchmark::kMillisecond)->Iterations(1);
}  // namespace

BENCHMARK_MAIN();
