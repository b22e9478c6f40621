// SPDX-License-Identifier: GPL-3.0-or-later
// The network session keeps every PC's match in step over a bad link: a
// small world of its own stands in for the game's, one whose result
// depends on every press, its order and its timer event.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "net/protocol.h"
#include "net/session.h"
#include "net/simplay.h"

namespace {
struct ttoystate {
    uint64_t h = 1469598103934665603ull;
    int32_t tic = 0, steps = 0;
    std::array<int64_t, NetSlots + 1> fired{};
};

class ttoyworld : public tnetworld {
public:
    explicit ttoyworld(int32_t divergeAt = 0) : divergeAt(divergeAt) {}
    void Save(int32_t slot) override { saved[size_t(slot)] = live; }
    void Load(int32_t slot) override {
        live = saved[size_t(slot)];
        ahead = 0;
    }
    void Run(const tnetcmd& cmd) override {
        EXPECT_EQ(cmd.tic, live.tic + 1) << "timer events run in order";
        EXPECT_EQ(cmd.acted, ahead) << "every press that acted at once, and only those, is skipped";
        ahead = 0;
        live.tic = cmd.tic;
        for (int i = cmd.acted; i < cmd.count; ++i) Fire(cmd.presses[size_t(i)]);
        live.steps += cmd.steps;
        live.h = (live.h ^ uint64_t(cmd.steps) << 8 ^ uint64_t(cmd.tic) << 16) * 1099511628211ull;
        if (cmd.tic == divergeAt) live.h ^= 1;
    }
    bool PressAtOnce(uint8_t slot, int32_t tic, bool first) override {
        EXPECT_EQ(tic, live.tic + 1);
        EXPECT_EQ(first, ahead == 0);
        ++ahead;
        Fire(slot);
        return true;
    }
    // The order of presses changes the match, as it does the game's.
    void Fire(uint8_t slot) {
        ++live.fired[slot];
        live.h = (live.h ^ slot) * 1099511628211ull;
    }
    uint64_t Checksum() override { return live.h; }
    void Rewound(int32_t tic) override {
        EXPECT_GE(tic, settled) << "never back behind a settled event";
        ++rewinds;
    }
    void Settled(int32_t tic) override {
        EXPECT_EQ(tic, settled + 1) << "each event settles once, in order";
        settled = tic;
        if (tic == 1) first = live;
    }

    ttoystate live, first;
    std::array<ttoystate, RollbackWindow + 1> saved;
    int32_t divergeAt, settled = 0, rewinds = 0, ahead = 0;
};

std::function<std::unique_ptr<tnetworld>(int32_t)> Toys(int32_t divergePc = -1, int32_t at = 0) {
    return [=](int32_t pc) { return std::make_unique<ttoyworld>(pc == divergePc ? at : 0); };
}

ttoyworld& Toy(tsimpc& pc) { return static_cast<ttoyworld&>(*pc.world); }

// Slots 1..10 dealt round the PCs.
tsimconfig Spread(int32_t pcs, int32_t players) {
    tsimconfig c;
    c.pcs = pcs;
    c.slotPc.fill(-1);
    for (int32_t slot = 1; slot <= players; ++slot) c.slotPc[size_t(slot)] = (slot - 1) % pcs;
    for (int32_t p = 0; p < pcs; ++p) c.startMs[size_t(p)] = uint32_t(p * 17 % 50);
    return c;
}

void ExpectOneMatch(tsimresult& r, int32_t tics) {
    ASSERT_TRUE(r.finished);
    uint64_t host = r.pcs[0].session->SettledChecksum(tics);
    for (tsimpc& pc : r.pcs) {
        EXPECT_EQ(pc.session->DesyncTic(), 0);
        EXPECT_EQ(pc.session->SettledChecksum(tics), host);
        EXPECT_LE(pc.maxAhead, RollbackWindow);
        EXPECT_EQ(Toy(pc).live.tic, tics);
    }
}
}  // namespace

TEST(NetSession, EveryPcEndsWithTheSameMatchOverAnyLink) {
    struct tcase {
        int32_t pcs, players;
        tlinkshape link;
        uint32_t stall;
        bool direct = true;     // presses also straight from PC to PC
        int32_t relay = -1;     // the host passes them on at once (1), with its event (0)
    };
    const tcase cases[] = {
        {2, 2, {0, 0, 0, 0}, 0},
        {2, 4, {50, 10, 20, 0}, 0},
        {4, 10, {50, 10, 20, 30}, 20},
        {4, 10, {50, 10, 20, 30}, 20, false, 0},
        {10, 10, {50, 10, 20, 30}, 20},
        {10, 10, {50, 10, 20, 30}, 20, false, 1},
        {3, 6, {5, 120, 100, 100}, 50},
        {4, 8, {150, 30, 50, 50}, 0},
    };
    for (const tcase& k : cases) {
        SCOPED_TRACE(testing::Message() << k.pcs << " PCs, " << k.link.delayMs << " ms, direct " << k.direct
                                        << ", relay " << k.relay);
        tsimconfig c = Spread(k.pcs, k.players);
        c.link = k.link;
        c.stallPerMille = k.stall;
        c.direct = k.direct;
        c.relayAtOnce = k.relay;
        c.refreshMs = 17;
        c.seed = uint64_t(k.pcs * 1000 + k.link.delayMs);
        tsimresult r = PlaySimulated(c, Toys());
        ExpectOneMatch(r, c.tics);
        // Every press went into the match exactly once, on every PC.
        for (tsimpc& pc : r.pcs)
            for (int32_t slot = 1; slot <= k.players; ++slot)
                EXPECT_EQ(Toy(pc).live.fired[size_t(slot)], r.pcs[size_t(c.slotPc[size_t(slot)])].pressed[size_t(slot)]);
        // The host's clock decides the steps for everybody.
        for (tsimpc& pc : r.pcs) EXPECT_EQ(Toy(pc).live.steps, Toy(r.pcs[0]).live.steps);
    }
}

// 100 ms there and back to the host, 10 ms either way, 2 % lost.
TEST(NetSession, GuessesRightMostOfTheTimeAndRollsBackLittle) {
    tsimconfig c = Spread(4, 10);
    c.link = {40, 20, 20, 0};
    c.tics = 2000;
    tsimresult r = PlaySimulated(c, Toys());
    ExpectOneMatch(r, c.tics);
    for (tsimpc& pc : r.pcs) {
        const tsessionstats& s = pc.session->Stats();
        int64_t deep = 0;
        for (int32_t d = 5; d <= RollbackWindow; ++d) deep += s.depths[size_t(d)];
        EXPECT_LE(deep * 100, s.rollbacks) << "rollbacks deeper than 4 events stay under 1 %";
        EXPECT_LT(s.rollbacks * 2, s.tics) << "most events need none";
        EXPECT_EQ(s.waits, 0);
    }
    // About 20 datagrams a second each way, each a few dozen bytes.
    for (size_t p = 0; p < r.pcs.size(); ++p) EXPECT_LT(r.sentBytes[p] * 1000 / r.endMs, 10u * 1024) << p;
}

TEST(NetSession, AFarPcWaitsInsteadOfRunningBeyondTheWindow) {
    tsimconfig c = Spread(2, 2);
    c.link = {400, 0, 0, 0};
    c.tics = 200;
    tsimresult r = PlaySimulated(c, Toys());
    ExpectOneMatch(r, c.tics);
    EXPECT_GT(r.pcs[0].session->Stats().waits + r.pcs[1].session->Stats().waits, 0);
}

TEST(NetSession, APcThatDropsOutStopsFiringAndTheMatchGoesOn) {
    tsimconfig c = Spread(3, 6);
    c.link = {30, 5, 10, 0};
    c.dropPc = 2;
    c.dropAtMs = 5000;
    c.tics = 300;
    tsimresult r = PlaySimulated(c, Toys());
    ASSERT_TRUE(r.finished);
    int32_t last = r.pcs[0].session->LastTicOf(2);
    EXPECT_GT(last, 50);
    EXPECT_LT(last, 110);
    EXPECT_EQ(r.pcs[1].session->LastTicOf(2), last);
    EXPECT_EQ(r.pcs[0].session->SettledChecksum(c.tics), r.pcs[1].session->SettledChecksum(c.tics));
    // Its slots fired only in the events it played.
    EXPECT_EQ(Toy(r.pcs[0]).live.fired, Toy(r.pcs[1]).live.fired);
    EXPECT_LT(Toy(r.pcs[0]).live.fired[3], r.pcs[2].pressed[3] + 1);
}

TEST(NetSession, ADesyncNamesTheFirstEventThatDiffers) {
    tsimconfig c = Spread(3, 3);
    c.link = {20, 5, 10, 10};
    c.tics = 300;
    tsimresult r = PlaySimulated(c, Toys(2, 120));
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.pcs[0].session->DesyncTic(), 120);
    EXPECT_EQ(r.pcs[2].session->DesyncTic(), 120);
    EXPECT_EQ(r.pcs[1].session->DesyncTic(), 0) << "PC 1 agrees with the host";
}

// A PC may only press its own slots, and only the host's clock counts:
// whatever a peer claims in its message.
TEST(NetSession, APcCannotPressAnotherPcsSlotNorSetTheClock) {
    ttoyworld hostWorld;
    tnetsession host(hostWorld, 0, 0b11);
    host.Own(1, 0);
    host.Own(2, 1);
    tinputs m;
    m.sendTime = 1;
    tinputblock b;
    b.source = 1;
    b.first = 1;
    tnetinput in;
    in.steps = 40;
    in.abort = true;
    in.count = 3;
    in.slots = {1, 2, 3};
    b.inputs = {in, in};
    m.blocks = {b};
    tinputblock forged = b;
    forged.source = 0;  // and pretending to be the host
    m.blocks.push_back(forged);
    host.Receive(1, WriteInputs(m), 10);
    for (uint32_t t = 50; t <= 150; t += 50) host.Tick(t, 1);
    EXPECT_EQ(host.SettledTic(), 2);
    EXPECT_EQ(hostWorld.live.fired[1], 0);
    EXPECT_EQ(hostWorld.live.fired[2], 2);
    EXPECT_EQ(hostWorld.live.fired[3], 0);
    EXPECT_EQ(hostWorld.live.steps, 3);
}

TEST(NetSession, AnOwnPressActsAtOnceAsTheStartOfTheNextEvent) {
    ttoyworld w;
    tnetsession peer(w, 1, 0b11);
    peer.Own(2, 1);
    peer.Own(1, 0);
    peer.Press(1);  // not its own: nothing
    peer.Press(2);
    EXPECT_EQ(w.live.fired[2], 1) << "before any timer event";
    EXPECT_EQ(w.live.tic, 0);
    EXPECT_EQ(peer.PressesTaken(1, 1), 1);
    EXPECT_EQ(peer.Tick(50), 1);
    EXPECT_EQ(w.live.fired[2], 1) << "not twice";
    EXPECT_EQ(w.live.fired[1], 0);
    EXPECT_EQ(w.live.steps, 1) << "one step guessed for the host's clock";
    EXPECT_EQ(peer.SettledTic(), 0) << "nothing from the host yet";
}

namespace {
// The host's message with its inputs of events 1..n, the given presses in event 1.
std::vector<uint8_t> HostInputs(int32_t n, std::initializer_list<uint8_t> presses) {
    tinputs m;
    m.sendTime = 1;
    m.senderTic = n;
    tinputblock b;
    b.source = 0;
    b.first = 1;
    for (int32_t t = 1; t <= n; ++t) {
        tnetinput in;
        in.steps = 1;
        if (t == 1)
            for (uint8_t slot : presses) in.slots[in.count++] = slot;
        b.inputs.push_back(in);
    }
    m.blocks = {b};
    return WriteInputs(m);
}
}  // namespace

// The event's command lists the host's presses before PC 1's: when the
// host's turns out to share the event with an own press that acted at once,
// PC 1 runs the event again in the agreed order, whenever the host's came.
TEST(NetSession, AnOwnPressThatActedTooEarlyIsPutInItsPlace) {
    struct tcase {
        const char* when;
        bool beforeTick;
    };
    for (tcase k : {tcase{"the host's press came before the event ran", true},
                    tcase{"the host's press came after the event ran", false}}) {
        SCOPED_TRACE(k.when);
        ttoyworld hostWorld, peerWorld;
        tnetsession host(hostWorld, 0, 0b11), peer(peerWorld, 1, 0b11);
        for (tnetsession* s : {&host, &peer}) {
            s->Own(1, 0);
            s->Own(2, 1);
        }
        host.Press(1);
        host.Tick(50, 1);
        peer.Press(2);
        const uint64_t early = peerWorld.live.h;
        if (k.beforeTick) peer.Receive(0, HostInputs(1, {1}), 60);
        peer.Tick(70);
        if (!k.beforeTick) peer.Receive(0, HostInputs(1, {1}), 80);
        for (const toutgoing& o : peer.Outgoing(90)) host.Receive(1, o.bytes, 100);
        host.Tick(100, 1);
        peer.Receive(0, HostInputs(2, {1}), 110);
        peer.Reconcile();
        EXPECT_EQ(peer.SettledTic(), 1);
        EXPECT_EQ(peer.SettledChecksum(1), host.SettledChecksum(1));
        EXPECT_NE(peer.SettledChecksum(1), early) << "the order matters in this world";
        EXPECT_EQ(peerWorld.live.fired, hostWorld.live.fired);
        EXPECT_EQ(peer.Stats().reordered, k.beforeTick ? 1 : 0);
        EXPECT_EQ(peer.Stats().rollbacks, k.beforeTick ? 0 : 1);
    }
}

// A press of a lower PC for the event to come shows at once too, before the
// own ones; a higher PC's waits for the event, so an own press still comes
// first and is felt when it is pressed.
TEST(NetSession, ALowerPcsPressOfTheNextEventShowsAtOnce) {
    ttoyworld w;
    tnetsession peer(w, 1, 0b111);
    peer.Own(1, 0);
    peer.Own(2, 1);
    peer.Own(3, 2);
    tinputs m;
    m.sendTime = 1;
    m.hints = {{0, 1, 1, {1}}, {2, 1, 1, {3}}};
    peer.Receive(0, WriteInputs(m), 10);
    peer.Reconcile();
    EXPECT_EQ(w.live.fired[1], 1) << "the host's press, before any timer event";
    EXPECT_EQ(w.live.fired[3], 0) << "PC 2's waits for the event";
    EXPECT_EQ(peer.PressesTaken(0, 1), 1);
    peer.Press(2);
    EXPECT_EQ(w.live.fired[2], 1) << "the own press after it, at once";
    EXPECT_EQ(peer.Tick(50), 1);
    EXPECT_EQ(w.live.fired[1], 1);
    EXPECT_EQ(w.live.fired[2], 1);
    EXPECT_EQ(w.live.fired[3], 1);
    EXPECT_EQ(peer.Stats().reordered, 0) << "all in their order from the start";
}

// What comes straight from another PC is a guess of its presses only: it
// fires nothing of anybody else's and settles nothing; the host's word holds.
TEST(NetSession, APcsStraightMessageOnlyGuessesItsOwnPresses) {
    ttoyworld w;
    tnetsession peer(w, 1, 0b111);
    peer.Own(1, 0);
    peer.Own(2, 1);
    peer.Own(3, 2);
    tinputs m;
    m.sendTime = 1;
    m.senderTic = 0;
    m.hints = {{2, 1, 3, {3, 1, 2}}, {0, 1, 1, {1}}};  // PC 2's slot, then the host's and this PC's
    tinputblock b;
    b.source = 2;
    b.first = 1;
    tnetinput in;
    in.count = 1;
    in.slots[0] = 3;
    b.inputs = {in, in, in};
    m.blocks = {b};
    m.quietSources = 0b101;
    m.quietUpTo = 5;
    peer.Receive(2, WriteInputs(m), 10);
    EXPECT_EQ(peer.Tick(50), 1);
    EXPECT_EQ(w.live.fired[3], 1) << "PC 2's press, as a guess";
    EXPECT_EQ(w.live.fired[1], 0);
    EXPECT_EQ(w.live.fired[2], 0);
    EXPECT_EQ(peer.SettledTic(), 0) << "nothing settles from a PC but the host";
    EXPECT_FALSE(peer.HasInput(2, 1));
    // The host says PC 2 pressed nothing in event 1: the guess goes.
    tinputs host;
    host.sendTime = 3;
    host.senderTic = 1;
    host.quietSources = 0b101;
    host.quietUpTo = 1;
    peer.Receive(0, WriteInputs(host), 60);
    peer.Reconcile();
    EXPECT_EQ(w.live.fired[3], 0);
    EXPECT_EQ(peer.Stats().rollbacks, 1);
    EXPECT_EQ(peer.SettledTic(), 1);
}

TEST(NetSession, ALeadingPcSlowsDownToTheHost) {
    tsimconfig c = Spread(2, 2);
    c.link = {40, 5, 0, 0};
    c.startMs = {600, 0};  // PC 1's timer starts well before the host's
    c.tics = 400;
    tsimresult r = PlaySimulated(c, Toys());
    ExpectOneMatch(r, c.tics);
    EXPECT_GT(r.pcs[1].session->Stats().slowdowns, 0);
}

// A press the host has not acknowledged goes again with every timer event,
// so a lost datagram costs one event; while nothing is owed, a message goes
// every second event.
TEST(NetSession, AnUnacknowledgedPressGoesAgainWithEveryEvent) {
    struct tcase {
        bool pressed;
        int32_t sentAtMost, sentAtLeast;
    };
    for (tcase c : {tcase{false, 5, 3}, tcase{true, 9, 8}}) {
        ttoyworld w;
        tnetsession guest(w, 1, 0b11);
        guest.Own(2, 1);
        if (c.pressed) guest.Press(2);
        int32_t sent = 0;
        for (uint32_t t = 50; t <= 400; t += 50) {
            guest.Tick(t);
            for (const toutgoing& o : guest.Outgoing(t)) sent += o.to == 0;
        }
        EXPECT_LE(sent, c.sentAtMost) << "pressed " << c.pressed;
        EXPECT_GE(sent, c.sentAtLeast) << "pressed " << c.pressed;
    }
}
