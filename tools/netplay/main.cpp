// SPDX-License-Identifier: GPL-3.0-or-later
// A network match of the game without a screen, for tests and for a person
// checking play between processes: one runner hosts, the others join with
// the code it prints, every PC presses its own player's key in a pattern of
// its own, and each prints its match's checksum when all is settled. A
// runner that watches joins the running match and follows it to its end.
//
//   netplay --host [--pcs N] [--mode M] [--room R] [--seed S] [--tics T]
//                  [--listen ADDRESS] [--seats N] [--players K]
//   netplay --join ADDRESS:PORT CODE [--tics T] [--players K]
//   netplay --watch ADDRESS:PORT CODE
//
// The host listens on 127.0.0.1 (or the address --listen names, inside a
// network of a benchmark's own) and prints "join ADDRESS:PORT CODE" as its
// first line, and "playing" on standard error when the match begins. Each
// PC plays K players (one by default); the host waits for N players in all
// (--seats; one a PC when not given). Every runner then prints one JSON line:
//   {"pc":P,"slot":S,"tics":T,"checksum":"...","desyncTic":0,"matchTicks":N}
// a watcher's with "watchedFrom", the timer event its match began after,
// "valueBytes", the size of that match, and "loadMs", from dialling until
// it was loaded.
// A refused runner prints why and ends with 3.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>

#include "content/modes.h"
#include "content/roster.h"
#include "net/joincode.h"
#include "net/lobby.h"
#include "net/matchworld.h"
#include "net/netgame.h"
#include "net/session.h"
#include "net/transport.h"
#include "net/watchfeed.h"
#include "platform/random.h"
#include "world/session.h"
#include "world/state.h"

namespace {
uint32_t NowMs() {
    using namespace std::chrono;
    static const auto start = steady_clock::now();
    return uint32_t(duration_cast<milliseconds>(steady_clock::now() - start).count()) + 1;
}

[[noreturn]] void Usage(const std::string& why) {
    std::fprintf(stderr,
                 "netplay: %s\nusage: netplay --host [--pcs N] [--mode M] [--room R] [--seed S] [--tics T]\n"
                 "                      [--listen ADDRESS] [--seats N] [--players K]\n"
                 "       netplay --join ADDRESS:PORT CODE [--tics T] [--players K]\n"
                 "       netplay --watch ADDRESS:PORT CODE\n",
                 why.c_str());
    std::exit(2);
}

struct toptions {
    bool host = false, watch = false;
    int32_t pcs = 2, mode = 6, room = 1, tics = 100, seats = 0, players = 1;
    uint32_t seed = 1;
    std::string address, code, listen = "127.0.0.1";
    uint16_t port = 0;
};

toptions Options(int argc, char** argv) {
    toptions o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](int lo, int hi) {
            if (i + 1 >= argc) Usage(a + " needs a value");
            int v = std::atoi(argv[++i]);
            if (v < lo || v > hi) Usage(a + " out of range");
            return v;
        };
        if (a == "--host") {
            o.host = true;
        } else if (a == "--join" || a == "--watch") {
            if (i + 2 >= argc) Usage(a + " needs ADDRESS:PORT CODE");
            o.watch = a == "--watch";
            std::string at = argv[++i];
            o.code = argv[++i];
            size_t colon = at.rfind(':');
            if (colon == std::string::npos) Usage(a + " needs ADDRESS:PORT");
            o.address = at.substr(0, colon);
            o.port = uint16_t(std::atoi(at.c_str() + colon + 1));
        } else if (a == "--pcs") {
            o.pcs = value(1, MaxPeers);
        } else if (a == "--mode") {
            o.mode = value(6, ModeCount);
        } else if (a == "--room") {
            o.room = value(1, 3);
        } else if (a == "--seed") {
            o.seed = uint32_t(value(0, 1 << 30));
        } else if (a == "--tics") {
            o.tics = value(1, 100000);
        } else if (a == "--seats") {
            o.seats = value(1, NetSlots);
        } else if (a == "--players") {
            o.players = value(1, NetSlots);
        } else if (a == "--listen") {
            if (i + 1 >= argc) Usage(a + " needs a value");
            o.listen = argv[++i];
        } else {
            Usage("unknown option " + a);
        }
    }
    if (!o.host && o.address.empty()) Usage("give --host, --join or --watch");
    return o;
}

const char* Refusal(trefusal r) {
    switch (r) {
        case trefusal::wrongCode: return "wrong code";
        case trefusal::version: return "another version of the game";
        case trefusal::data: return "other data files";
        case trefusal::full: return "the game is full";
        case trefusal::tooManyTries: return "too many tries";
        case trefusal::matchRunning: return "a match is running";
    }
    return "refused";
}

// The match itself, the same on every PC once set up. The host's lobby
// (none elsewhere) lets PCs in to watch while it runs.
int Play(tnettransport& net, int32_t self, const tlineup& l, const tstart& s, const std::vector<int32_t>& ownSlots,
         const std::map<int32_t, int32_t>& linkOfPeer, int32_t tics, tlobbyhost* lobby) {
    // Every PC sets the match up from the same line-up and start, as the game does.
    InitRoster();
    SetUpNetMatch(l, s, 0);
    DropEvents();
    tmatchworld world(teventcalls{}, false);
    uint32_t members = 0;
    for (const tlineslot& slot : l.slots)
        if (slot.active) members |= 1u << slot.peer;
    tnetsession session(world, self, members);
    for (int slot = 1; slot <= NetSlots; ++slot)
        if (l.slots[size_t(slot - 1)].active) session.Own(uint8_t(slot), l.slots[size_t(slot - 1)].peer);
    session.StopAfter(tics);
    twatchfeed feed(1, ColourBlindColoursInUse, world, session);
    std::set<int32_t> watching;
    if (lobby) lobby->SetMatchRunning(true);
    std::map<int32_t, int32_t> peerOfLink;
    for (auto [peer, link] : linkOfPeer) peerOfLink[link] = peer;
    auto send = [&](const std::vector<toutgoing>& out) {
        for (const toutgoing& o : out)
            if (auto it = linkOfPeer.find(o.to); it != linkOfPeer.end()) net.Send(it->second, o.bytes, false);
    };
    uint32_t next = NowMs(), doneAt = 0, began = NowMs();
    uint64_t sentBefore = net.SentBytes(), receivedBefore = net.ReceivedBytes();
    for (uint32_t until = NowMs() + uint32_t(tics) * 50 * 3 + 20000; NowMs() < until;) {
        for (tnetevent& e : net.Poll(1)) {
            const bool player = peerOfLink.count(e.link) != 0;
            if (e.kind == tnetevent::tkind::received && player) session.Receive(peerOfLink[e.link], e.bytes, NowMs());
            if (e.kind == tnetevent::tkind::closed && self == 0 && player) session.PeerGone(peerOfLink[e.link]);
            if (!lobby || player) continue;
            // Anybody else greets the host, or watches.
            if (e.kind == tnetevent::tkind::received) {
                lobby->Received(e.link, e.address, e.bytes, NowMs());
            } else if (e.kind == tnetevent::tkind::closed) {
                lobby->Closed(e.link);
                feed.Drop(e.link);
                watching.erase(e.link);
            }
        }
        if (lobby)
            for (tlobbysend& m : lobby->Due(NowMs())) {
                // The players have their line-up: only the others are greeted now.
                if (peerOfLink.count(m.link)) continue;
                net.Send(m.link, m.bytes, true);
                if (m.close) net.Close(m.link);
                // Its welcome goes first, the match after it.
                if (lobby->Watcher(m.link) && watching.insert(m.link).second) feed.Admit(m.link);
            }
        for (twatchsend& m : feed.Due(NowMs())) net.Send(m.link, m.bytes, true);
        if (session.RelayDue()) send(session.Outgoing(NowMs()));
        session.Reconcile();
        if (NowMs() < next) continue;
        next += 50;
        // Each player's own rhythm of presses.
        for (int32_t k = 0; k < int32_t(ownSlots.size()); ++k)
            if (ownSlots[size_t(k)] > 0 && (session.CurrentTic() * 7 + self * 3 + k * 5) % (11 + self + k) == 0)
                session.Press(uint8_t(ownSlots[size_t(k)]));
        session.Tick(NowMs(), 1);
        send(session.Outgoing(NowMs()));
        if (session.SettledTic() >= tics && !doneAt) {
            doneAt = NowMs();
            feed.End(tics);
        }
        // The host stays a while, so the others get the last inputs too, and
        // until its watchers have the end (they leave then).
        if (doneAt && self == 0 && ((feed.Watchers() == 0 && NowMs() - doneAt > 1500) || NowMs() - doneAt > 10000)) break;
        if (doneAt && self != 0 && NowMs() - doneAt > 1500) break;
        if (self != 0 && session.HostSilent(NowMs())) break;
    }
    double seconds = double(NowMs() - began) / 1000;
    std::printf("{\"pc\":%d,\"slot\":%d,\"tics\":%d,\"checksum\":\"%016llx\",\"desyncTic\":%d,\"matchTicks\":%d,"
                "\"sentKBps\":%.2f,\"receivedKBps\":%.2f}\n",
                self, ownSlots.empty() ? 0 : ownSlots[0], session.SettledTic(), (unsigned long long)session.SettledChecksum(session.SettledTic()),
                session.DesyncTic(), MatchTicks, double(net.SentBytes() - sentBefore) / 1000 / seconds,
                double(net.ReceivedBytes() - receivedBefore) / 1000 / seconds);
    std::fflush(stdout);
    // What the session went through, for a benchmark: the round trip it
    // measured, how deep its rollbacks went (99 % of them at most this
    // deep), timer events run again per event, and its waits at the window.
    const tsessionstats& st = session.Stats();
    int64_t rolled = 0, p99 = 0;
    for (size_t d = 0; d < st.depths.size(); ++d) {
        rolled += st.depths[d];
        if (rolled * 100 < st.rollbacks * 99) p99 = int64_t(d) + 1;
    }
    std::fprintf(stderr,
                 "netplay: {\"roundTripMs\":%u,\"rollbacks\":%lld,\"depthP99\":%lld,\"rerunShare\":%.3f,\"waits\":%lld}\n",
                 session.RoundTripMs(), (long long)st.rollbacks, (long long)p99,
                 st.tics ? double(st.rerunTics) / double(st.tics) : 0.0, (long long)st.waits);
    return session.SettledTic() >= tics && session.DesyncTic() == 0 ? 0 : 1;
}

int Host(const toptions& o) {
    std::string error;
    auto net = tnettransport::Listen(o.listen, 0, error);
    if (!net) Usage(error);
    auto code = NewJoinCode();
    if (!code) Usage("no random numbers for a code");
    std::printf("join %s:%u %s\n", o.listen.c_str(), net->Port(), ShowJoinCode(*code).c_str());
    std::fflush(stdout);
    tgaterules rules;
    rules.wrongAnswerDelayMs = 300;
    tlobbyhost lobby(tgate(*code, HLIDKA_VERSION, 0, rules));
    std::vector<int32_t> own{lobby.ClaimOwn({1, true, 1, "Host"})};
    for (int32_t k = 2; k <= o.players; ++k)
        own.push_back(lobby.ClaimOwn({uint8_t(k), true, uint8_t(1 + (k - 1) % 2), "Host " + std::to_string(k)}));
    std::map<int32_t, int32_t> linkOfPeer;
    auto playing = [&] { return NetSlots - lobby.FreeSlots(); };
    const int32_t seats = o.seats > 0 ? o.seats : o.pcs;
    for (uint32_t until = NowMs() + 30000; NowMs() < until && playing() < seats;) {
        for (tnetevent& e : net->Poll(2)) {
            if (e.kind == tnetevent::tkind::received) lobby.Received(e.link, e.address, e.bytes, NowMs());
            if (e.kind == tnetevent::tkind::closed) lobby.Closed(e.link);
        }
        for (tlobbysend& s : lobby.Due(NowMs())) {
            net->Send(s.link, s.bytes, true);
            if (s.close) net->Close(s.link);
        }
    }
    if (playing() < seats) Usage("not every PC joined in time");
    for (int32_t link = 0; link < MaxPeers + MaxWatchers + 4; ++link)
        if (int32_t peer = lobby.PeerOfLink(link); peer > 0) linkOfPeer[peer] = link;
    tstart start{o.seed, uint8_t(o.mode), uint8_t(o.room)};
    for (auto [peer, link] : linkOfPeer) {
        net->Send(link, WriteLineup(lobby.Lineup()), true);
        net->Send(link, WriteStart(start), true);
    }
    net->Poll(0);
    std::fprintf(stderr, "playing\n");
    return Play(*net, 0, lobby.Lineup(), start, own, linkOfPeer, o.tics, &lobby);
}

int Join(const toptions& o) {
    std::string error;
    auto net = tnettransport::Dial(o.address, o.port, error);
    if (!net) Usage(error);
    tlobbyguest guest;
    int32_t link = -1;
    bool claimed = false;
    for (uint32_t until = NowMs() + 30000; NowMs() < until && !guest.start && !guest.refused;) {
        for (tnetevent& e : net->Poll(2)) {
            if (e.kind == tnetevent::tkind::connected) {
                link = e.link;
                net->Send(link, guest.Hello({HLIDKA_VERSION, 0, o.code, "netplay"}), true);
            } else if (e.kind == tnetevent::tkind::received) {
                guest.Received(e.bytes);
            } else if (e.kind == tnetevent::tkind::closed && !guest.refused) {
                Usage("the host closed the connection");
            }
        }
        if (guest.peer > 0 && !claimed) {
            // Every other PC plays the other side, where the mode has sides.
            net->Send(link, WriteClaim({1, true, uint8_t(1 + guest.peer % 2), "Guest " + std::to_string(guest.peer)}), true);
            for (int32_t k = 2; k <= o.players; ++k)
                net->Send(link,
                          WriteClaim({uint8_t(k), true, uint8_t(1 + (guest.peer + k - 1) % 2),
                                      "Guest " + std::to_string(guest.peer) + " " + std::to_string(k)}),
                          true);
            claimed = true;
        }
    }
    if (guest.refused) {
        std::printf("refused: %s\n", Refusal(guest.refused->reason));
        return 3;
    }
    if (!guest.start) Usage("no match started");
    std::vector<int32_t> own;
    for (int32_t k = 1; k <= o.players; ++k) own.push_back(guest.slotOfKey[size_t(k)]);
    return Play(*net, guest.peer, guest.lineup, *guest.start, own, {{0, link}}, o.tics, nullptr);
}

// A PC let in while the match runs: it follows the match to its end.
int Watch(const toptions& o) {
    std::string error;
    auto net = tnettransport::Dial(o.address, o.port, error);
    if (!net) Usage(error);
    tlobbyguest guest;
    twatcher watcher(teventcalls{}, false);
    int32_t link = -1;
    const uint32_t began = NowMs();
    uint32_t loadedAt = 0;
    for (uint32_t until = NowMs() + 60000; NowMs() < until;) {
        for (tnetevent& e : net->Poll(2)) {
            if (e.kind == tnetevent::tkind::connected) {
                link = e.link;
                net->Send(link, guest.Hello({HLIDKA_VERSION, 0, o.code, "watcher"}), true);
            } else if (e.kind == tnetevent::tkind::received) {
                if (!watcher.Received(e.bytes)) guest.Received(e.bytes);
            } else if (e.kind == tnetevent::tkind::closed && !guest.refused) {
                Usage("the host closed the connection");
            }
        }
        if (guest.refused) {
            std::printf("refused: %s\n", Refusal(guest.refused->reason));
            return 3;
        }
        if (guest.peer > 0 && guest.peer < MaxPeers) {
            std::printf("refused: no match is running\n");
            return 3;
        }
        watcher.Run();
        if (!loadedAt && watcher.World()) loadedAt = NowMs();
        if (watcher.State() == twatcher::tstate::ended || watcher.State() == twatcher::tstate::broken) break;
    }
    const bool ended = watcher.State() == twatcher::tstate::ended;
    if (!ended) std::fprintf(stderr, "netplay: watching failed: %s\n", watcher.Why().empty() ? "no end came" : watcher.Why().c_str());
    double seconds = double(NowMs() - began) / 1000;
    std::printf("{\"pc\":%d,\"slot\":0,\"tics\":%d,\"checksum\":\"%016llx\",\"desyncTic\":%d,\"matchTicks\":%d,"
                "\"sentKBps\":%.2f,\"watchedFrom\":%d,\"valueBytes\":%zu,\"loadMs\":%u}\n",
                guest.peer, watcher.Tic(), (unsigned long long)watcher.Checksum(), ended ? 0 : watcher.Tic(),
                watcher.World() ? MatchTicks : 0, double(net->SentBytes()) / 1000 / seconds, watcher.FromTic(),
                watcher.ValueBytes(), loadedAt ? loadedAt - began : 0);
    std::fflush(stdout);
    // Leaving tells the host it may stop.
    if (link >= 0) net->Close(link);
    for (uint32_t until = NowMs() + 300; NowMs() < until;) net->Poll(5);
    return ended ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
    toptions o = Options(argc, argv);
    return o.host ? Host(o) : o.watch ? Watch(o) : Join(o);
}
