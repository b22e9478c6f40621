// SPDX-License-Identifier: GPL-3.0-or-later
// Watching in the network game below the screens, over the real transport
// on 127.0.0.1: a PC that joins while a match runs watches it to the end
// with the players' checksum, sends nothing into it, and plays the next
// match; a PC that dropped out of a match joins the next one and plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "content/roster.h"
#include "net/netgame.h"
#include "tests/net_pcs.h"
#include "world/session.h"
#include "world/state.h"

namespace {
using namespace netpcs;

tnetgame* ticking = nullptr;  // whose timer event runs, for the end's call
int endings = 0;

teventcalls Calls() {
    teventcalls c;
    c.ended = [] {
        ++endings;
        ticking->MarkEnded();
    };
    return c;
}

bool Noted(tnetgame& pc, tnetnote::tkind kind) {
    bool seen = false;
    for (const tnetnote& n : pc.TakeNotes()) seen = seen || n.kind == kind;
    return seen;
}

std::string Code(tnetgame& host) {
    std::string c = host.Code();
    std::erase(c, ' ');
    return c;
}

// Timer events every 5 ms on the PCs that play (and the watchers), the
// host's Esc in timer event `escAt`; `between` runs before each timer event.
// Until every PC that plays has ended it (a PC that dropped out is waited
// for as long as the session waits for a silent one).
template <class F>
void PlayTo(tnetgame& host, std::vector<tnetgame*> others, int32_t escAt, F between) {
    endings = 0;
    uint32_t next = NowMs();
    auto ended = [&] {
        if (!host.EndedAt()) return false;
        return std::all_of(others.begin(), others.end(), [](tnetgame* o) { return !o->Session() || !o->Open() || o->EndedAt(); });
    };
    for (int32_t tic = 1; !ended() && NowMs() < next + PeerSilenceMs + 5000; ++tic) {
        while (NowMs() < next) {
            host.Pump(NowMs());
            for (tnetgame* o : others) o->Pump(NowMs());
        }
        next += 5;
        between(tic);
        if (tic % 7 == 0) host.Press(1);
        ticking = &host;
        host.Tick(NowMs(), 1, host.Session()->CurrentTic() + 1 == escAt);
        for (tnetgame* o : others) {
            if (tic % 5 == 0) o->Press(1);
            ticking = o;
            o->Tick(NowMs(), 1, false);
        }
    }
}
}  // namespace

TEST(NetWatchGame, APCJoiningARunningMatchWatchesItThenPlaysTheNext) {
    // The host plays the colour-blind players' set of figure colours.
    UsePlayerColours(true);
    tnetgame host, a, w;
    std::string error;
    ASSERT_TRUE(host.Host("127.0.0.1", 0, 1, Me("host"), error)) << error;
    ASSERT_TRUE(a.Join("127.0.0.1", host.Port(), Code(host), Me("a"), error)) << error;
    ASSERT_TRUE(PumpUntil({&host, &a}, [&] { return a.Welcomed(); }));
    host.Claim(1, true, 1, "Hana");
    a.Claim(1, true, 2, "Adam");
    ASSERT_TRUE(PumpUntil({&host, &a}, [&] { return a.SlotOfKey(1) == 2; }));

    tstart start = host.StartMatch(77, 7, 2);
    ASSERT_TRUE(PumpUntil({&host, &a}, [&] { return Noted(a, tnetnote::tkind::matchStarts); }));
    SetUpMatch(host.Lineup(), start);
    host.BeginSession(Calls(), true);
    a.BeginSession(Calls(), true);
    bool joined = false, watching = false;
    PlayTo(host, {&a}, 150, [&](int32_t) {
        if (!joined && host.Session()->CurrentTic() >= 40) {
            // Comes in while the match runs.
            joined = true;
            ASSERT_TRUE(w.Join("127.0.0.1", host.Port(), Code(host), Me("w"), error)) << error;
        }
        if (joined) w.Pump(NowMs());
        if (joined && !watching) {
            for (const tnetnote& n : w.TakeNotes())
                if (n.kind == tnetnote::tkind::watchStarts) {
                    EXPECT_TRUE(w.Watching());
                    EXPECT_GE(w.Self(), MaxPeers);
                    UsePlayerColours(false);  // the watcher's own choice
                    w.Watch(Calls(), true);
                    EXPECT_TRUE(ColourBlindColoursInUse) << "the watched match is played with the host's colours";
                    watching = true;
                }
        }
        if (watching) {
            ticking = &w;
            w.Tick(NowMs(), 1, true);  // a watcher's Esc and steps count for nothing
            w.Press(1);
        }
    });
    ASSERT_TRUE(watching) << "the watcher never got the match";
    EXPECT_EQ(host.EndedAt(), 150);
    ASSERT_TRUE(PumpUntil({&host, &a, &w}, [&] {
        w.Tick(NowMs(), 1, false);
        return w.Watcher()->State() == twatcher::tstate::ended;
    })) << w.Watcher()->Why();
    EXPECT_GT(w.Watcher()->FromTic(), 30);
    EXPECT_LT(w.Watcher()->FromTic(), 150);
    const uint64_t sum = host.Session()->SettledChecksum(150);
    EXPECT_EQ(a.Session()->SettledChecksum(150), sum);
    EXPECT_EQ(w.Watcher()->Checksum(), sum);
    EXPECT_EQ(host.Session()->DesyncTic(), 0);
    EXPECT_EQ(a.Session()->DesyncTic(), 0);
    // Nothing of the watcher went into the match: only slots 1 and 2 fired.
    for (const tnetcmd& c : host.SettledLog())
        for (int i = 0; i < c.count; ++i) EXPECT_LE(c.presses[size_t(i)], 2);

    // The match is over: the watcher is a PC that plays now, and one that
    // comes while the results stand waits as one.
    ASSERT_TRUE(PumpUntil({&host, &a, &w}, [&] { return !w.Watching(); }));
    EXPECT_EQ(w.Self(), 2);
    tnetgame late;
    ASSERT_TRUE(late.Join("127.0.0.1", host.Port(), Code(host), Me("late"), error)) << error;
    ASSERT_TRUE(PumpUntil({&host, &a, &w, &late}, [&] { return late.Welcomed(); }));
    EXPECT_EQ(late.Self(), 3);
    late.Close();
    // The host goes back to the set-up.
    tview setup;
    setup.screen = tnetscreen::setup;
    setup.mode = 7;
    host.ShowView(setup);
    ASSERT_TRUE(PumpUntil({&host, &a, &w}, [&] { return !w.Watching() && w.View().screen == tnetscreen::setup; }));
    EXPECT_EQ(w.Self(), 2);
    EXPECT_EQ(w.Watcher(), nullptr);
    w.Claim(1, true, 1, "Wanda");
    ASSERT_TRUE(PumpUntil({&host, &a, &w}, [&] { return w.SlotOfKey(1) != 0; }));
    EXPECT_EQ(w.SlotOfKey(1), 3);
    start = host.StartMatch(78, 7, 2);
    ASSERT_TRUE(PumpUntil({&host, &a, &w}, [&] {
        return Noted(w, tnetnote::tkind::matchStarts) && WriteLineup(w.Lineup()) == WriteLineup(host.Lineup());
    }));
    SetUpMatch(host.Lineup(), start);
    host.BeginSession(Calls(), true);
    a.BeginSession(Calls(), true);
    w.BeginSession(Calls(), true);
    PlayTo(host, {&a, &w}, 80, [](int32_t) {});
    ASSERT_EQ(host.EndedAt(), 80);
    EXPECT_EQ(w.EndedAt(), 80);
    EXPECT_EQ(w.Session()->SettledChecksum(80), host.Session()->SettledChecksum(80));
    bool thirdFired = false;
    for (const tnetcmd& c : host.SettledLog())
        for (int i = 0; i < c.count; ++i) thirdFired = thirdFired || c.presses[size_t(i)] == 3;
    EXPECT_TRUE(thirdFired) << "the former watcher plays slot 3";
    UsePlayerColours(false);
}

TEST(NetWatchGame, APCThatDroppedOutJoinsTheNextMatchAndPlays) {
    tnetgame host, a, b;
    std::string error;
    ASSERT_TRUE(host.Host("127.0.0.1", 0, 1, Me("host"), error)) << error;
    ASSERT_TRUE(a.Join("127.0.0.1", host.Port(), Code(host), Me("a"), error)) << error;
    ASSERT_TRUE(b.Join("127.0.0.1", host.Port(), Code(host), Me("b"), error)) << error;
    ASSERT_TRUE(PumpUntil({&host, &a, &b}, [&] { return a.Welcomed() && b.Welcomed(); }));
    host.Claim(1, true, 1, "Hana");
    a.Claim(1, true, 2, "Adam");
    ASSERT_TRUE(PumpUntil({&host, &a, &b}, [&] { return a.SlotOfKey(1) != 0; }));
    b.Claim(1, true, 1, "Bara");
    ASSERT_TRUE(PumpUntil({&host, &a, &b}, [&] { return b.SlotOfKey(1) != 0; }));
    const uint8_t slotOfA = a.SlotOfKey(1);

    tstart start = host.StartMatch(90, 7, 2);
    ASSERT_TRUE(PumpUntil({&host, &a, &b}, [&] {
        return Noted(a, tnetnote::tkind::matchStarts) && Noted(b, tnetnote::tkind::matchStarts);
    }));
    SetUpMatch(host.Lineup(), start);
    host.BeginSession(Calls(), true);
    a.BeginSession(Calls(), true);
    b.BeginSession(Calls(), true);
    // PC a drops out at event 30; the match goes on to the host's Esc.
    PlayTo(host, {&b}, 120, [&](int32_t) {
        if (!a.Open()) return;
        if (host.Session()->CurrentTic() >= 30) return a.Close();
        ticking = &a;
        a.Pump(NowMs());
        a.Tick(NowMs(), 1, false);
    });
    ASSERT_EQ(host.EndedAt(), 120);
    EXPECT_EQ(b.Session()->SettledChecksum(120), host.Session()->SettledChecksum(120));
    EXPECT_FALSE(std::any_of(host.Lineup().slots.begin(), host.Lineup().slots.end(),
                             [](const tlineslot& s) { return s.active && s.peer == 1; }))
        << "the PC that left holds no slot";

    // It comes back between matches, takes a slot and plays.
    tview setup;
    setup.screen = tnetscreen::setup;
    setup.mode = 7;
    host.ShowView(setup);
    ASSERT_TRUE(a.Join("127.0.0.1", host.Port(), Code(host), Me("a"), error)) << error;
    ASSERT_TRUE(PumpUntil({&host, &a, &b}, [&] { return a.Welcomed(); }));
    EXPECT_FALSE(a.Watching());
    a.Claim(1, true, 2, "Adam");
    ASSERT_TRUE(PumpUntil({&host, &a, &b}, [&] { return a.SlotOfKey(1) != 0; }));
    EXPECT_EQ(a.SlotOfKey(1), slotOfA) << "its key's slot was free again";
    start = host.StartMatch(91, 7, 2);
    ASSERT_TRUE(PumpUntil({&host, &a, &b}, [&] {
        return Noted(a, tnetnote::tkind::matchStarts) && WriteLineup(a.Lineup()) == WriteLineup(host.Lineup());
    }));
    SetUpMatch(host.Lineup(), start);
    host.BeginSession(Calls(), true);
    a.BeginSession(Calls(), true);
    b.BeginSession(Calls(), true);
    PlayTo(host, {&a, &b}, 80, [](int32_t) {});
    ASSERT_EQ(host.EndedAt(), 80);
    EXPECT_EQ(a.Session()->SettledChecksum(80), host.Session()->SettledChecksum(80));
    EXPECT_EQ(b.Session()->SettledChecksum(80), host.Session()->SettledChecksum(80));
}

TEST(NetWatchGame, AWatcherWhoseHostFellSilentIsToldSo) {
    tnetgame host, a, w;
    std::string error;
    ASSERT_TRUE(host.Host("127.0.0.1", 0, 1, Me("host"), error)) << error;
    ASSERT_TRUE(a.Join("127.0.0.1", host.Port(), Code(host), Me("a"), error)) << error;
    ASSERT_TRUE(PumpUntil({&host, &a}, [&] { return a.Welcomed(); }));
    host.Claim(1, true, 1, "Hana");
    a.Claim(1, true, 2, "Adam");
    ASSERT_TRUE(PumpUntil({&host, &a}, [&] { return a.SlotOfKey(1) == 2; }));
    const tstart start = host.StartMatch(79, 7, 2);
    ASSERT_TRUE(PumpUntil({&host, &a}, [&] { return Noted(a, tnetnote::tkind::matchStarts); }));
    SetUpMatch(host.Lineup(), start);
    host.BeginSession(Calls(), true);
    a.BeginSession(Calls(), true);
    ASSERT_TRUE(w.Join("127.0.0.1", host.Port(), Code(host), Me("w"), error)) << error;
    bool watching = false;
    uint32_t next = NowMs();
    for (int32_t tic = 1; tic <= 300 && !watching; ++tic) {
        while (NowMs() < next)
            for (tnetgame* pc : {&host, &a, &w}) pc->Pump(NowMs());
        next += 5;
        host.Tick(NowMs(), 1, false);
        a.Tick(NowMs(), 1, false);
        if (Noted(w, tnetnote::tkind::watchStarts)) {
            w.Watch(Calls(), true);
            watching = true;
        }
    }
    ASSERT_TRUE(watching);
    // The host stops answering altogether (its connection not closed).
    std::vector<tnetnote> notes;
    ASSERT_TRUE(PumpUntil({&w}, [&] {
        w.Tick(NowMs(), 1, false);
        for (tnetnote& n : w.TakeNotes()) notes.push_back(n);
        return !w.Open();
    }, PeerSilenceMs + 2000));
    EXPECT_TRUE(std::any_of(notes.begin(), notes.end(), [](const tnetnote& n) { return n.kind == tnetnote::tkind::hostGone; }));
}
