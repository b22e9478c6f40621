// SPDX-License-Identifier: GPL-3.0-or-later
// Two PCs on this machine's loopback (127.0.0.1 only): the greeting over a
// real UDP connection, and a short match of the session over it.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

#include "net/gate.h"
#include "net/session.h"
#include "net/transport.h"

namespace {
// Milliseconds on a steady clock, counted from the first call. The added 1 keeps the result from
// starting at 0, which Greet uses in answerAt for "no answer waiting".
uint32_t NowMs() {
    using namespace std::chrono;
    static const auto start = steady_clock::now();
    return uint32_t(duration_cast<milliseconds>(steady_clock::now() - start).count()) + 1;
}

// A world whose whole state is one number. Each command is folded in by multiplying before adding,
// so the order counts: a command lost, repeated or swapped between two PCs gives them different
// checksums.
class tcount : public tnetworld {
public:
    void Save(int32_t slot) override { saved[size_t(slot)] = live; }
    void Load(int32_t slot) override { live = saved[size_t(slot)]; }
    void Run(const tnetcmd& cmd) override {
        // From live = 1, a command with one step and a press of slot 2 gives 1 * 31 + 1 = 32, then
        // 32 * 131 + 2 = 4194. Overflow wraps the same way on both sides, as the type is unsigned.
        live = live * 31 + uint64_t(cmd.steps);
        for (int i = 0; i < cmd.count; ++i) live = live * 131 + cmd.presses[size_t(i)];
    }
    uint64_t Checksum() override { return live; }
    uint64_t live = 1;
    // Indexed by the slot as it comes, without a check, so slots must stay within 0 to
    // RollbackWindow.
    std::array<uint64_t, RollbackWindow + 1> saved{};
};

// A link of -1 means that side has not seen the connection yet.
struct tpair {
    std::unique_ptr<tnettransport> host, guest;
    int32_t hostLink = -1, guestLink = -1;
};

// Connects a guest to a host and returns once both see the connection.
tpair Connect() {
    tpair p;
    std::string error;
    // Port 0 lets the system pick a free port, so runs side by side do not collide; Dial then asks
    // the host for the number it got.
    p.host = tnettransport::Listen("127.0.0.1", 0, error);
    EXPECT_TRUE(p.host) << error;
    if (!p.host) return p;
    p.guest = tnettransport::Dial("127.0.0.1", p.host->Port(), error);
    EXPECT_TRUE(p.guest) << error;
    // One thread drives both ends, so they are polled in turn for the handshake to move on. After
    // 3 seconds the loop gives up and leaves -1 in the links, which the tests check before they go
    // on.
    for (uint32_t until = NowMs() + 3000; NowMs() < until && (p.hostLink < 0 || p.guestLink < 0);) {
        for (tnetevent& e : p.host->Poll(1))
            if (e.kind == tnetevent::tkind::connected) p.hostLink = e.link;
        for (tnetevent& e : p.guest->Poll(1))
            if (e.kind == tnetevent::tkind::connected) p.guestLink = e.link;
    }
    return p;
}

// The host's answer to one greeting, once the gate lets it go out.
std::vector<uint8_t> Greet(tpair& p, tgate& gate, const std::string& code) {
    p.guest->Send(p.guestLink, WriteHello({"1.4.0", 7, code, "pc"}), true);
    std::vector<uint8_t> answer;
    uint32_t answerAt = 0;
    // Keeps both ends polled while the answer is held back. If nothing reaches the guest in 5
    // seconds the result is empty, and the caller's ASSERT on the parsed message reports it.
    for (uint32_t until = NowMs() + 5000; NowMs() < until;) {
        for (tnetevent& e : p.host->Poll(1))
            if (e.kind == tnetevent::tkind::received) {
                tverdict v = gate.Greet(e.address, e.bytes, NowMs(), true);
                // A verdict that welcomes carries no message to use here, so the welcome is
                // written on the spot with peer number 1; a refusal brings its own bytes.
                answer = v.welcome ? WriteWelcome({1}) : v.answer;
                answerAt = v.answerAtMs;
            }
        // The answer goes out at the time the gate named, not before. Setting answerAt back to 0
        // keeps it from being sent again on the next pass.
        if (answerAt && NowMs() >= answerAt) {
            p.host->Send(p.hostLink, answer, true);
            answerAt = 0;
        }
        for (tnetevent& e : p.guest->Poll(1))
            if (e.kind == tnetevent::tkind::received) return e.bytes;
    }
    return {};
}
}  // namespace

TEST(NetTransport, OnlyTheCodeGetsInAndAWrongOneWaits) {
    tgaterules rules;
    // Long enough to measure, yet far below the 5 seconds Greet waits for an answer.
    rules.wrongAnswerDelayMs = 300;
    tgate gate("ACD47KMNPQ", "1.4.0", 7, rules);
    tpair p = Connect();
    ASSERT_GE(p.guestLink, 0);
    uint32_t asked = NowMs();
    auto refused = ReadRefuse(Greet(p, gate, "ACD47KMNPR"));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->reason, trefusal::wrongCode);
    // The clock was read before the greeting left, so travel time can only lengthen the measured
    // wait; a correct delay cannot fail this check by being early.
    EXPECT_GE(NowMs() - asked, rules.wrongAnswerDelayMs);
    // The right code with a space in it must still be let in, and on the same connection that was
    // refused a moment ago.
    auto welcome = ReadWelcome(Greet(p, gate, "ACD47 KMNPQ"));
    ASSERT_TRUE(welcome);
    EXPECT_EQ(welcome->peer, 1);
}

TEST(NetTransport, TwoPcsPlayOneMatchOverLoopback) {
    tpair p = Connect();
    ASSERT_GE(p.guestLink, 0);
    tcount hostWorld, guestWorld;
    // The host is peer 0 and the guest peer 1; the mask 0b11 has one bit for each. Both sessions
    // must get the same mask, slot owners and last tic, or they would play different matches.
    tnetsession host(hostWorld, 0, 0b11), guest(guestWorld, 1, 0b11);
    for (tnetsession* s : {&host, &guest}) {
        s->Own(1, 0);
        s->Own(2, 1);
        s->StopAfter(40);
    }
    uint32_t next = NowMs();
    for (uint32_t until = NowMs() + 10000; NowMs() < until && (host.SettledTic() < 40 || guest.SettledTic() < 40);) {
        for (tnetevent& e : p.host->Poll(1))
            if (e.kind == tnetevent::tkind::received) host.Receive(1, e.bytes, NowMs());
        for (tnetevent& e : p.guest->Poll(1))
            if (e.kind == tnetevent::tkind::received) guest.Receive(0, e.bytes, NowMs());
        if (NowMs() >= next) {
            // Adding to next, not to the present time, lets a late round be caught up, so the pace
            // stays at 50 ms on average: 40 tics take about 2 of the 10 seconds allowed.
            next += 50;
            // The two rhythms differ on purpose of coverage: the host presses at tics 0, 3, 6, the
            // guest at 1, 5, 9, and at tic 9 both do.
            if (host.CurrentTic() % 3 == 0) host.Press(1);
            if (guest.CurrentTic() % 4 == 1) guest.Press(2);
            host.Tick(NowMs(), 1);
            guest.Tick(NowMs());
            for (toutgoing& o : host.Outgoing(NowMs())) p.host->Send(p.hostLink, o.bytes, false);
            for (toutgoing& o : guest.Outgoing(NowMs())) p.guest->Send(p.guestLink, o.bytes, false);
        }
    }
    ASSERT_EQ(host.SettledTic(), 40);
    ASSERT_EQ(guest.SettledTic(), 40);
    EXPECT_EQ(host.SettledChecksum(40), guest.SettledChecksum(40));
    EXPECT_EQ(host.DesyncTic(), 0);
}

// Ten PCs with a player each, every guest connected to the host over its own
// UDP connection on loopback: the host relays, all end with one checksum.
TEST(NetTransport, TenPcsOnLoopbackEndWithOneChecksum) {
    constexpr int32_t Pcs = 10, Tics = 60;
    std::string error;
    auto hostNet = tnettransport::Listen("127.0.0.1", 0, error);
    ASSERT_TRUE(hostNet) << error;
    std::vector<std::unique_ptr<tnettransport>> guests;
    for (int32_t p = 1; p < Pcs; ++p) {
        guests.push_back(tnettransport::Dial("127.0.0.1", hostNet->Port(), error));
        ASSERT_TRUE(guests.back()) << error;
    }
    // Which host link is which guest: each guest says so in its first datagram.
    std::map<int32_t, int32_t> peerOfLink;
    // Indexed by peer number. Entry 0 stays at -1, because peer 0 is the host itself.
    std::vector<int32_t> guestLink(Pcs, -1);
    for (uint32_t until = NowMs() + 5000; NowMs() < until && peerOfLink.size() < size_t(Pcs - 1);) {
        for (int32_t p = 1; p < Pcs; ++p)
            for (tnetevent& e : guests[size_t(p - 1)]->Poll(0))
                if (e.kind == tnetevent::tkind::connected) {
                    guestLink[size_t(p)] = e.link;
                    // A welcome message is used merely to carry the guest's number p to the host,
                    // which cannot tell from a link alone who is behind it.
                    guests[size_t(p - 1)]->Send(e.link, WriteWelcome({uint8_t(p)}), true);
                }
        // The kind of event is not checked; whatever does not read as a welcome is passed over.
        for (tnetevent& e : hostNet->Poll(1))
            if (auto w = ReadWelcome(e.bytes)) peerOfLink[e.link] = w->peer;
    }
    ASSERT_EQ(peerOfLink.size(), size_t(Pcs - 1));
    std::vector<int32_t> hostLink(Pcs, -1);
    // The map turned round: receiving needs the peer of a link, sending needs the link of a peer.
    for (auto [link, peer] : peerOfLink) hostLink[size_t(peer)] = link;

    std::vector<tcount> worlds(Pcs);
    std::vector<std::unique_ptr<tnetsession>> s;
    for (int32_t p = 0; p < Pcs; ++p) {
        // (1u << 10) - 1 is 1023, bits 0 to 9 set, one for each PC. Slot q + 1 belongs to peer q,
        // so slots 1 to 10 are all taken.
        s.push_back(std::make_unique<tnetsession>(worlds[size_t(p)], p, (1u << Pcs) - 1));
        for (int32_t q = 0; q < Pcs; ++q) s.back()->Own(uint8_t(q + 1), q);
        s.back()->StopAfter(Tics);
    }
    auto settled = [&] {
        for (auto& x : s)
            if (x->SettledTic() < Tics) return false;
        return true;
    };
    uint32_t next = NowMs();
    for (uint32_t until = NowMs() + 15000; NowMs() < until && !settled();) {
        for (tnetevent& e : hostNet->Poll(1))
            if (e.kind == tnetevent::tkind::received && peerOfLink.count(e.link))
                s[0]->Receive(peerOfLink[e.link], e.bytes, NowMs());
        // Checked on each pass, not just every 50 ms, so what one guest sent is handed on to the
        // others without waiting for the host's next tick.
        if (s[0]->RelayDue())
            for (toutgoing& o : s[0]->Outgoing(NowMs())) hostNet->Send(hostLink[size_t(o.to)], o.bytes, false);
        for (int32_t p = 1; p < Pcs; ++p)
            for (tnetevent& e : guests[size_t(p - 1)]->Poll(0))
                if (e.kind == tnetevent::tkind::received) s[size_t(p)]->Receive(0, e.bytes, NowMs());
        // Until the next tick is due, the loop goes on with receiving and relaying alone.
        if (NowMs() < next) continue;
        next += 50;
        for (int32_t p = 0; p < Pcs; ++p) {
            // Adding p staggers the presses: peer 0 presses at tics 0, 7, 14, peer 3 at 4, 11, 18,
            // while peers 0 and 7 share the same tics.
            if ((s[size_t(p)]->CurrentTic() + p) % 7 == 0) s[size_t(p)]->Press(uint8_t(p + 1));
            s[size_t(p)]->Tick(NowMs(), 1);
            for (toutgoing& o : s[size_t(p)]->Outgoing(NowMs())) {
                // The host picks the link by the addressee. A guest has one link, to the host, and
                // sends everything there.
                if (p == 0)
                    hostNet->Send(hostLink[size_t(o.to)], o.bytes, false);
                else
                    guests[size_t(p - 1)]->Send(guestLink[size_t(p)], o.bytes, false);
            }
        }
    }
    for (int32_t p = 0; p < Pcs; ++p) {
        ASSERT_EQ(s[size_t(p)]->SettledTic(), Tics) << p;
        EXPECT_EQ(s[size_t(p)]->SettledChecksum(Tics), s[0]->SettledChecksum(Tics)) << p;
        EXPECT_EQ(s[size_t(p)]->DesyncTic(), 0) << p;
    }
}
