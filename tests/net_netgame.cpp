// SPDX-License-Identifier: GPL-3.0-or-later
// The network game below the screens: a host and guests in this one process
// over the real transport on 127.0.0.1. Joining with the right code and a
// wrong one, the line-up every PC sees (two PCs' first keys get two slots),
// the host's screen followed, a match played to the same end on every PC
// with the same settled log, a late datagram of an earlier match dropped,
// and a PC or the host leaving.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

#include "content/roster.h"
#include "net/netgame.h"
#include "tests/net_pcs.h"
#include "world/session.h"
#include "world/state.h"

namespace {
using namespace netpcs;

bool Has(const std::vector<tnetnote>& notes, tnetnote::tkind kind) {
    return std::any_of(notes.begin(), notes.end(), [&](const tnetnote& n) { return n.kind == kind; });
}

struct tgroup {
    tnetgame host;
    std::vector<std::unique_ptr<tnetgame>> guests;
    std::vector<std::vector<tnetnote>> hostNotes, guestNotes;

    bool Open() {
        std::string error;
        EXPECT_TRUE(host.Host("127.0.0.1", 0, 1, Me("host"), error)) << error;
        return host.Open();
    }
    // A guest that joins with `code`; true once it is let in.
    tnetgame& Join(const std::string& code) {
        auto& g = *guests.emplace_back(std::make_unique<tnetgame>());
        std::string error;
        EXPECT_TRUE(g.Join("127.0.0.1", host.Port(), code, Me("guest"), error)) << error;
        return g;
    }
    std::vector<tnetgame*> All() {
        std::vector<tnetgame*> all{&host};
        for (auto& g : guests) all.push_back(g.get());
        return all;
    }
};

std::string Undashed(std::string code) {
    std::erase(code, ' ');
    return code;
}

// The host and one guest, each with one player: the guest's key 1 in slot 2.
tnetgame& HostAndGuest(tgroup& g) {
    EXPECT_TRUE(g.Open());
    tnetgame& a = g.Join(Undashed(g.host.Code()));
    EXPECT_TRUE(PumpUntil(g.All(), [&] { return a.Welcomed(); }));
    g.host.Claim(1, true, 1, "Hana");
    a.Claim(1, true, 2, "Adam");
    EXPECT_TRUE(PumpUntil(g.All(), [&] { return a.SlotOfKey(1) == 2; }));
    return a;
}

int endings = 0;
tnetgame* ticking = nullptr;  // the PC whose timer event runs, for the end's call
}  // namespace

TEST(NetGame, JoinsWithTheCodeAndTheWrongOneIsRefused) {
    tgroup g;
    ASSERT_TRUE(g.Open());
    EXPECT_EQ(g.host.Code().size(), 11u) << "two groups of five: " << g.host.Code();
    tnetgame& wrong = g.Join("3333333333");
    tnetgame& right = g.Join(g.host.Code());  // as shown, with its space
    std::vector<tnetnote> wrongNotes, rightNotes;
    ASSERT_TRUE(PumpUntil(g.All(), [&] {
        for (auto& n : wrong.TakeNotes()) wrongNotes.push_back(n);
        for (auto& n : right.TakeNotes()) rightNotes.push_back(n);
        return Has(wrongNotes, tnetnote::tkind::refused) && right.Welcomed();
    }));
    auto refusal = std::find_if(wrongNotes.begin(), wrongNotes.end(),
                                [](const tnetnote& n) { return n.kind == tnetnote::tkind::refused; });
    EXPECT_EQ(refusal->refusal.reason, trefusal::wrongCode);
    EXPECT_FALSE(Has(wrongNotes, tnetnote::tkind::hostGone)) << "the refusal says it all";
    EXPECT_TRUE(Has(rightNotes, tnetnote::tkind::welcomed));
    EXPECT_EQ(right.Self(), 1);
    // The refused PC is out; the host closed it.
    PumpUntil(g.All(), [&] { return !wrong.Open(); }, 1000);
    EXPECT_FALSE(wrong.Open());
}

TEST(NetGame, NobodyAtTheAddressIsToldAsSuch) {
    // A port nobody listens on: ENet gives up on the connection.
    std::string error;
    auto probe = tnettransport::Listen("127.0.0.1", 0, error);
    ASSERT_TRUE(probe);
    const uint16_t port = probe->Port();
    probe.reset();
    tnetgame guest;
    ASSERT_TRUE(guest.Join("127.0.0.1", port, "ACD47KMNPQ", Me("guest"), error));
    std::vector<tnetnote> notes;
    ASSERT_TRUE(PumpUntil({&guest}, [&] {
        for (auto& n : guest.TakeNotes()) notes.push_back(n);
        return !guest.Open();
    }, NetConnectMs + 2000));
    EXPECT_TRUE(Has(notes, tnetnote::tkind::unreachable));
}

TEST(NetGame, EveryPcSeesOneLineupAndEachKeyFiresItsOwnSlot) {
    tgroup g;
    ASSERT_TRUE(g.Open());
    tnetgame& a = g.Join(Undashed(g.host.Code()));
    tnetgame& b = g.Join(Undashed(g.host.Code()));
    ASSERT_TRUE(PumpUntil(g.All(), [&] { return a.Welcomed() && b.Welcomed(); }));
    // Every PC's F1 (its key 1), and b's Q (key 2) as a crook.
    g.host.Claim(1, true, 1, "Hana");
    b.Claim(2, true, 2, "Bob");
    ASSERT_TRUE(PumpUntil(g.All(), [&] { return b.SlotOfKey(2) != 0; }));
    a.Claim(1, true, 1, "Adam");
    ASSERT_TRUE(PumpUntil(g.All(), [&] { return a.SlotOfKey(1) != 0; }));
    b.Claim(1, true, 1, "Bara");
    ASSERT_TRUE(PumpUntil(g.All(), [&] { return b.SlotOfKey(1) != 0; }));
    EXPECT_EQ(g.host.SlotOfKey(1), 1);
    EXPECT_EQ(a.SlotOfKey(1), 3) << "its own slot was taken: the lowest free one";
    EXPECT_EQ(b.SlotOfKey(1), 4);
    EXPECT_EQ(b.SlotOfKey(2), 2) << "the key's own slot, free";
    ASSERT_TRUE(PumpUntil(g.All(), [&] {
        return WriteLineup(a.Lineup()) == WriteLineup(g.host.Lineup()) && WriteLineup(b.Lineup()) == WriteLineup(g.host.Lineup());
    }));
    const tlineup& l = g.host.Lineup();
    struct {
        int slot, peer, side;
        const char* name;
    } want[] = {{1, 0, 1, "Hana"}, {2, 2, 2, "Bob"}, {3, 1, 1, "Adam"}, {4, 2, 1, "Bara"}};
    for (auto w : want) {
        const tlineslot& s = l.slots[size_t(w.slot - 1)];
        EXPECT_TRUE(s.active) << w.slot;
        EXPECT_EQ(s.peer, w.peer) << w.slot;
        EXPECT_EQ(s.side, w.side) << w.slot;
        EXPECT_EQ(s.name, w.name) << w.slot;
    }
    EXPECT_EQ(g.host.FreeSlots(), 6);
    // Giving a slot back frees it on every PC.
    b.Claim(2, false, 2, "Bob");
    ASSERT_TRUE(PumpUntil(g.All(), [&] { return !a.Lineup().slots[1].active; }));
    EXPECT_EQ(b.SlotOfKey(2), 0);
    // A PC that leaves takes its players with it; the host is told who.
    b.Close();
    std::vector<tnetnote> notes;
    ASSERT_TRUE(PumpUntil(g.All(), [&] {
        for (auto& n : g.host.TakeNotes()) notes.push_back(n);
        return Has(notes, tnetnote::tkind::pcLeft);
    }));
    auto left = std::find_if(notes.begin(), notes.end(), [](const tnetnote& n) { return n.kind == tnetnote::tkind::pcLeft; });
    EXPECT_EQ(left->peer, 2);
    EXPECT_EQ(left->names, "Bara");
    EXPECT_FALSE(g.host.Lineup().slots[3].active);
}

TEST(NetGame, AMatchEndsTheSameOnEveryPcAndTheHostsScreenIsFollowed) {
    tgroup g;
    tnetgame& a = HostAndGuest(g);
    ASSERT_EQ(a.SlotOfKey(1), 2);

    tview setup;
    setup.screen = tnetscreen::setup;
    setup.mode = 7;
    g.host.ShowView(setup);
    ASSERT_TRUE(PumpUntil(g.All(), [&] { return a.View().screen == tnetscreen::setup; }));
    EXPECT_EQ(a.View().mode, 7);

    for (int match = 1; match <= 2; ++match) {
        const tstart start = g.host.StartMatch(uint32_t(40 + match), 7, 2);
        std::optional<tstart> heard;
        ASSERT_TRUE(PumpUntil(g.All(), [&] {
            for (auto& n : a.TakeNotes())
                if (n.kind == tnetnote::tkind::matchStarts) heard = n.start;
            return heard.has_value();
        }));
        EXPECT_EQ(heard->seed, start.seed);
        EXPECT_EQ(a.View().screen, tnetscreen::match);
        EXPECT_EQ(a.View().match, match);
        SetUpMatch(g.host.Lineup(), start);
        teventcalls calls;
        calls.ended = [] {
            ++endings;
            ticking->MarkEnded();
        };
        g.host.BeginSession(calls, true);
        a.BeginSession(calls, true);
        endings = 0;
        // Presses on both PCs, then the host's Esc; timer events every 5 ms.
        uint32_t next = NowMs();
        for (int32_t tic = 1; tic <= 600 && endings < 2; ++tic) {
            while (NowMs() < next) {
                g.host.Pump(NowMs());
                a.Pump(NowMs());
            }
            next += 5;
            if (tic % 7 == 0) g.host.Press(1);
            if (tic % 5 == 0) a.Press(1);
            a.Press(3);  // key 3 has no slot on this PC: nothing
            ticking = &g.host;
            // Esc for event 60; the host may be waiting for the guest then,
            // and its Esc must not be lost meanwhile.
            g.host.Tick(NowMs(), 1, g.host.Session()->CurrentTic() == 59);
            ticking = &a;
            a.Tick(NowMs(), 1, false);
        }
        ASSERT_EQ(endings, 2) << "the end once on each PC";
        EXPECT_EQ(g.host.EndedAt(), 60);
        EXPECT_EQ(a.EndedAt(), 60);
        const std::vector<tnetcmd> hostLog = g.host.SettledLog(), guestLog = a.SettledLog();
        ASSERT_EQ(hostLog.size(), 60u);
        ASSERT_EQ(guestLog.size(), 60u);
        int presses = 0;
        for (size_t k = 0; k < hostLog.size(); ++k) {
            EXPECT_EQ(hostLog[k].tic, guestLog[k].tic);
            ASSERT_EQ(hostLog[k].count, guestLog[k].count) << "event " << hostLog[k].tic;
            for (int i = 0; i < hostLog[k].count; ++i) {
                EXPECT_EQ(hostLog[k].presses[size_t(i)], guestLog[k].presses[size_t(i)]);
                EXPECT_LE(hostLog[k].presses[size_t(i)], 2) << "only slots 1 and 2 are played";
            }
            presses += hostLog[k].count;
        }
        EXPECT_GE(presses, 10);
        EXPECT_EQ(a.Session()->DesyncTic(), 0);
        EXPECT_EQ(g.host.Session()->SettledChecksum(60), a.Session()->SettledChecksum(60));
    }
}

TEST(NetGame, ALateDatagramOfAnEarlierMatchIsTold) {
    const std::vector<uint8_t> inputs = WriteInputs({});
    const std::vector<uint8_t> wrapped = WriteMatchInputs(3, inputs);
    std::optional<tmatchinputs> m = ReadMatchInputs(wrapped);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->match, 3);
    EXPECT_EQ(m->inputs, inputs);
    // Anything but an inputs message inside is no match's.
    EXPECT_FALSE(ReadMatchInputs(WriteMatchInputs(3, WriteLeave({}))));
    EXPECT_FALSE(ReadMatchInputs(WriteMatchInputs(3, {})));
}

TEST(NetGame, AGuestWhoseHostIsGoneIsToldSo) {
    tgroup g;
    ASSERT_TRUE(g.Open());
    tnetgame& a = g.Join(Undashed(g.host.Code()));
    ASSERT_TRUE(PumpUntil(g.All(), [&] { return a.Welcomed(); }));
    g.host.Close();
    std::vector<tnetnote> notes;
    ASSERT_TRUE(PumpUntil({&a}, [&] {
        for (auto& n : a.TakeNotes()) notes.push_back(n);
        return !a.Open();
    }));
    EXPECT_TRUE(Has(notes, tnetnote::tkind::hostGone));
}

TEST(NetGame, MatchesThatGoApartAreToldWithTheStepOnBothPcs) {
    tgroup g;
    tnetgame& a = HostAndGuest(g);
    ASSERT_EQ(a.SlotOfKey(1), 2);
    const tstart start = g.host.StartMatch(5, 7, 1);
    ASSERT_TRUE(PumpUntil(g.All(), [&] {
        for (auto& n : a.TakeNotes())
            if (n.kind == tnetnote::tkind::matchStarts) return true;
        return false;
    }));
    SetUpMatch(g.host.Lineup(), start);
    g.host.BeginSession({}, true);
    a.BeginSession({}, true);
    std::vector<tnetnote> hostNotes, guestNotes;
    uint32_t next = NowMs();
    for (int32_t tic = 1; tic <= 200; ++tic) {
        while (NowMs() < next) {
            g.host.Pump(NowMs());
            a.Pump(NowMs());
        }
        next += 5;
        g.host.Tick(NowMs(), 1, false);
        a.Tick(NowMs(), 1, false);
        // The guest's match is in the world now: one bit of it goes wrong.
        if (tic == 30) Match.rng.seed ^= 1;
        for (auto& n : g.host.TakeNotes()) hostNotes.push_back(n);
        for (auto& n : a.TakeNotes()) guestNotes.push_back(n);
    }
    auto desync = [](const std::vector<tnetnote>& notes) {
        auto it = std::find_if(notes.begin(), notes.end(), [](const tnetnote& n) { return n.kind == tnetnote::tkind::desync; });
        return it == notes.end() ? 0 : it->tic;
    };
    // The bit flips after event 30 ran: whether event 30 itself is named
    // depends on whether its checksum was taken before the flip.
    EXPECT_GE(desync(guestNotes), 30) << "no settled event before the fault";
    EXPECT_LE(desync(guestNotes), 40) << "found within a few events";
    EXPECT_EQ(desync(hostNotes), desync(guestNotes)) << "both name the same step";
    EXPECT_LT(a.Session()->CurrentTic(), 100) << "the match stopped";
}

// A figure's colour is part of the match's value, so a PC's own colour set
// (the colour-blind players' one, say) must not make its match another one:
// every PC plays the set the host's start names.
TEST(NetGame, TheMatchTakesTheHostsColoursWhateverThisPcChose) {
    tlineup l;
    for (int i = 0; i < 4; ++i) l.slots[size_t(i)] = {true, uint8_t(i % 2), uint8_t(1 + i % 2), "Hráč"};
    struct tcase {
        bool local, host;
    };
    // The first two set the sums the others must match.
    std::array<uint64_t, 2> sumOf{};
    for (tcase c : {tcase{false, false}, tcase{true, true}, tcase{true, false}, tcase{false, true}}) {
        InitRoster();
        UsePlayerColours(c.local);
        SetUpNetMatch(l, tstart{77, 7, 1, c.host}, 0);
        DropEvents();
        EXPECT_EQ(ColourBlindColoursInUse, c.host);
        const uint64_t sum = MatchChecksum();
        if (c.local == c.host)
            sumOf[c.host] = sum;
        else
            EXPECT_EQ(sum, sumOf[c.host]) << "this PC's set " << c.local << " changed the match of the host's " << c.host;
    }
    EXPECT_NE(sumOf[0], sumOf[1]) << "the two sets should give two matches, or this test shows nothing";
    UsePlayerColours(false);
}

// A guest's press goes straight to the other guests too, so it shows there
// a link sooner than through the host; a link that does not show the game's
// token is let go.
TEST(NetGame, AGuestsPressReachesTheOtherGuestsWithoutTheHost) {
    tgroup g;
    ASSERT_TRUE(g.Open());
    tnetgame& a = g.Join(Undashed(g.host.Code()));
    tnetgame& b = g.Join(Undashed(g.host.Code()));
    ASSERT_TRUE(PumpUntil(g.All(), [&] { return a.Welcomed() && b.Welcomed(); }));
    g.host.Claim(1, true, 1, "Hana");
    a.Claim(1, true, 1, "Adam");
    ASSERT_TRUE(PumpUntil(g.All(), [&] { return a.SlotOfKey(1) != 0; }));
    b.Claim(1, true, 2, "Bara");
    ASSERT_TRUE(PumpUntil(g.All(), [&] { return b.SlotOfKey(1) != 0; }));
    const tstart start = g.host.StartMatch(9, 7, 1);
    int heard = 0;
    ASSERT_TRUE(PumpUntil(g.All(), [&] {
        for (tnetgame* pc : {&a, &b})
            for (auto& n : pc->TakeNotes()) heard += n.kind == tnetnote::tkind::matchStarts;
        return heard == 2 && a.LinkedTo(2) && b.LinkedTo(1);
    })) << "the lower guest dials the higher, which takes it on the game's token";
    EXPECT_FALSE(b.LinkedTo(2)) << "no link to itself";
    SetUpMatch(g.host.Lineup(), start);
    for (tnetgame* pc : g.All()) pc->BeginSession({}, true);
    for (int32_t tic = 1; tic <= 4; ++tic) {
        for (tnetgame* pc : g.All()) pc->Tick(NowMs(), 1, false);
        PumpUntil(g.All(), [] { return false; }, 5);
    }
    ASSERT_TRUE(a.Session() && b.Session()) << "both guests play";
    // The host hears nothing more from here on: only a and b are pumped.
    const int32_t event = a.Session()->CurrentTic() + 1;
    a.Press(1);
    ASSERT_TRUE(PumpUntil({&a, &b}, [&] {
        b.Reconcile();
        return b.Session()->PressesTaken(1, event) == 1;
    }, 1000)) << "PC 1's press of event " << event << " should reach PC 2 straight";

    // A stranger at a guest's address without the token gets nothing and is let go.
    std::string error;
    auto stranger = tnettransport::Dial("127.0.0.1", b.Port(), error);
    ASSERT_TRUE(stranger) << error;
    bool closed = false, up = false;
    for (uint32_t until = NowMs() + PeerGreetMs + 2000; NowMs() < until && !closed;) {
        for (tnetevent& e : stranger->Poll(1)) {
            if (e.kind == tnetevent::tkind::connected) {
                up = true;
                stranger->Send(e.link, WritePeerGreet({12345, 1}), true);
            }
            closed = closed || e.kind == tnetevent::tkind::closed;
        }
        b.Pump(NowMs());
        a.Pump(NowMs());
    }
    EXPECT_TRUE(up);
    EXPECT_TRUE(closed) << "a link with a wrong token should be closed";
    EXPECT_TRUE(b.LinkedTo(1)) << "and the real one kept";
}
