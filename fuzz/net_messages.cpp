// SPDX-License-Identifier: GPL-3.0-or-later
// What other PCs send: any datagram, read by every reader (the local
// network's listing too), given to the host's greeting, the line-up and a
// running match on both sides. What the game then relies on: a message that
// reads writes back to the very same bytes, neither the greeting nor the
// listing answers with more than came in, and a match stays in order,
// within its window, and fires only the sender's own slots.
#include <array>
#include <span>
#include <vector>

#include "content/roster.h"
#include "fuzz/fuzz_files.h"
#include "net/gate.h"
#include "net/lan.h"
#include "net/lobby.h"
#include "net/protocol.h"
#include "net/session.h"
#include "net/watchfeed.h"
#include "world/session.h"
#include "world/state.h"

namespace {
template <class T, class R, class W>
void RoundTrip(std::span<const uint8_t> in, R read, W write) {
    std::optional<T> m = read(in);
    if (!m) return;
    std::vector<uint8_t> again = write(*m);
    FUZZ_CHECK(std::vector<uint8_t>(in.begin(), in.end()) == again);
}

class tfuzzworld : public tnetworld {
public:
    void Save(int32_t slot) override { saved[size_t(slot)] = live; }
    void Load(int32_t slot) override { live = saved[size_t(slot)]; }
    void Run(const tnetcmd& cmd) override {
        FUZZ_CHECK(cmd.tic == live.tic + 1);
        live.tic = cmd.tic;
        for (int i = 0; i < cmd.count; ++i) {
            FUZZ_CHECK(cmd.presses[size_t(i)] >= 1 && cmd.presses[size_t(i)] <= NetSlots);
            // This PC's own slot: nobody else may fire it (and it presses nothing here).
            FUZZ_CHECK(cmd.presses[size_t(i)] != mine);
        }
    }
    uint64_t Checksum() override { return uint64_t(live.tic); }
    struct tstate {
        int32_t tic = 0;
    } live;
    std::array<tstate, RollbackWindow + 1> saved{};
    uint8_t mine = 1;
};
struct tvalue {
    std::vector<uint8_t> bytes;
    uint64_t checksum = 0;
};

// A brawl of four just set up, as a host would send it after event 5.
tvalue RealValue() {
    InitRoster();
    for (int s = 1; s <= 4; ++s) {
        PlayerDefs[s].active = true;
        PlayerDefs[s].side = uint8_t(1 + s % 2);
    }
    GameMode = 7;
    RoomNo = 2;
    BeginMatch(0);
    DropEvents();
    return {MatchBytes(Match), MatchChecksum()};
}

void Feed(twatcher& w, const std::vector<uint8_t>& value, uint64_t checksum) {
    w.Received(WriteWatchBegin({1, 5, uint32_t(value.size()), checksum}));
    for (size_t at = 0; at < value.size(); at += WatchPieceBytes) {
        twatchpiece p{uint32_t(at), {}};
        p.bytes.assign(value.begin() + long(at), value.begin() + long(std::min(value.size(), at + WatchPieceBytes)));
        w.Received(WriteWatchPiece(p));
    }
    w.Run();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> in(data, size);
    RoundTrip<thello>(in, ReadHello, WriteHello);
    RoundTrip<trefuse>(in, ReadRefuse, WriteRefuse);
    RoundTrip<twelcome>(in, ReadWelcome, WriteWelcome);
    RoundTrip<tlineup>(in, ReadLineup, WriteLineup);
    RoundTrip<tclaim>(in, ReadClaim, WriteClaim);
    RoundTrip<tseat>(in, ReadSeat, WriteSeat);
    RoundTrip<tstart>(in, ReadStart, WriteStart);
    RoundTrip<tinputs>(in, ReadInputs, WriteInputs);
    RoundTrip<tleave>(in, ReadLeave, WriteLeave);
    RoundTrip<twatchbegin>(in, ReadWatchBegin, WriteWatchBegin);
    RoundTrip<twatchpiece>(in, ReadWatchPiece, WriteWatchPiece);
    RoundTrip<twatchcommands>(in, ReadWatchCommands, WriteWatchCommands);
    RoundTrip<twatchend>(in, ReadWatchEnd, WriteWatchEnd);

    // A watcher: the datagram from its host at once; the datagram as the
    // value it was told to expect; and after a real value, as what follows.
    // It may break the feed, never load what was not checked.
    {
        twatcher w({}, false);
        w.Received(in);
        w.Run();
    }
    static const tvalue real = RealValue();
    if (size > 0 && size <= 4 * WatchPieceBytes) {
        twatcher w({}, false);
        Feed(w, {in.begin(), in.end()}, real.checksum);
        FUZZ_CHECK(!w.World() || MatchBytes(w.World()->Value()) == std::vector<uint8_t>(in.begin(), in.end()));
    }
    {
        twatcher w({}, false);
        Feed(w, real.bytes, real.checksum);
        FUZZ_CHECK(w.State() == twatcher::tstate::watching);
        w.Received(in);
        w.Received(in);
        w.Run();
        FUZZ_CHECK(w.Tic() >= 5);
    }

    RoundTrip<tview>(in, ReadView, WriteView);
    RoundTrip<tpauseask>(in, ReadPauseAsk, WritePauseAsk);
    RoundTrip<tpeerlinks>(in, ReadPeerLinks, WritePeerLinks);
    RoundTrip<tpeergreet>(in, ReadPeerGreet, WritePeerGreet);
    if (std::optional<tmatchinputs> m = ReadMatchInputs(in)) {
        FUZZ_CHECK(WriteMatchInputs(m->match, m->inputs) == std::vector<uint8_t>(in.begin(), in.end()));
        FUZZ_CHECK(MessageKind(m->inputs) == tnetmsg::inputs);
    }

    // The local network's listing: an answer read, and a query answered
    // with never more than it had.
    if (std::optional<tlanhost> h = ReadLanAnswer(in)) FUZZ_CHECK(h->name.size() <= MaxNameBytes && h->freeSlots <= NetSlots);
    std::vector<uint8_t> answer = LanAnswer(in, "Hospoda", 3);
    FUZZ_CHECK(answer.size() <= size);
    FUZZ_CHECK(answer.empty() || ReadLanAnswer(answer));

    tgate gate("ACD47KMNPQ", "1.4.0", 7);
    tverdict v = gate.Greet(1, in, 1000, true);
    if (!v.welcome && !v.answer.empty()) {
        std::optional<trefuse> r = ReadRefuse(v.answer);
        FUZZ_CHECK(r);
        if (r->reason == trefusal::wrongCode || r->reason == trefusal::tooManyTries) FUZZ_CHECK(v.answer.size() <= size);
    }

    // The line-up: the datagram as a greeting, then from a PC let in, and
    // to a PC from its host. No slot is ever held twice.
    tlobbyhost lobby(tgate("ACD47KMNPQ", "1.4.0", 7));
    lobby.Received(1, 1, in, 1000);
    lobby.Received(2, 2, WriteHello({"1.4.0", 7, "ACD47KMNPQ", "pc"}), 2000);
    lobby.Due(5000);
    lobby.Received(2, 2, in, 5000);
    lobby.Received(2, 2, in, 5001);
    for (const tlobbysend& s : lobby.Due(9000)) FUZZ_CHECK(s.bytes.size() <= MaxMessageBytes);
    FUZZ_CHECK(lobby.FreeSlots() >= NetSlots - 1);
    // While a match runs, whoever comes in watches and takes no slot.
    tlobbyhost running(tgate("ACD47KMNPQ", "1.4.0", 7));
    running.SetMatchRunning(true);
    running.Received(1, 1, in, 1000);
    running.Received(2, 2, WriteHello({"1.4.0", 7, "ACD47KMNPQ", "pc"}), 2000);
    running.Due(5000);
    FUZZ_CHECK(running.Watcher(2));
    running.Received(2, 2, in, 5000);
    running.SetMatchRunning(false);
    running.Received(2, 2, in, 5001);
    FUZZ_CHECK(!running.Watcher(2));
    FUZZ_CHECK(running.FreeSlots() >= NetSlots - 1);
    tlobbyguest joined;
    joined.Received(in);
    for (int k = 1; k <= NetSlots; ++k) FUZZ_CHECK(joined.slotOfKey[size_t(k)] <= NetSlots);

    // The same datagram to a host from its PC 1, to PC 1 from its host and
    // from PC 2 straight, a few times over as the match goes on.
    tfuzzworld hostWorld, guestWorld;
    guestWorld.mine = 2;
    tnetsession host(hostWorld, 0, 0b111), guest(guestWorld, 1, 0b111);
    for (tnetsession* s : {&host, &guest}) {
        s->Own(1, 0);
        s->Own(2, 1);
        s->Own(3, 2);
    }
    for (uint32_t t = 1; t <= 12; ++t) {
        host.Receive(1, in, t * 50);
        guest.Receive(0, in, t * 50);
        guest.Receive(2, in, t * 50 + 1);
        host.Tick(t * 50, 1);
        guest.Tick(t * 50);
        for (tnetsession* s : {&host, &guest}) {
            FUZZ_CHECK(s->SettledTic() <= s->CurrentTic());
            FUZZ_CHECK(s->CurrentTic() - s->SettledTic() <= RollbackWindow);
        }
        for (toutgoing& o : host.Outgoing(t * 50)) FUZZ_CHECK(o.bytes.size() <= MaxMessageBytes);
        for (toutgoing& o : guest.Outgoing(t * 50)) FUZZ_CHECK(o.bytes.size() <= MaxMessageBytes);
    }
    return 0;
}
