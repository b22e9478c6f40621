// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One match played by several PCs, each running the same world.
//
// Every timer event of the match is one command: the presses of all PCs in
// that event (the host's first, then each PC's in its number's order, each
// in the order they came), and the steps the host's clock asked for. A PC's
// own press acts on the match it shows at once (as the first of its next
// timer event: the world takes presses before steps) without waiting for
// anybody; it guesses that the other PCs pressed nothing and that the host's clock
// took one step; when the real input
// arrives and differs, it goes back to the event before and runs the
// events since again (a rollback). It never runs more than RollbackWindow
// events beyond the last one it knows all inputs of: then it waits.
//
// The host relays every PC's inputs to the others, so a PC needs a link to
// the host only. A press goes out at once, as a guess of the event it falls
// in (more presses may follow in it): to the host, which passes it on with
// its next timer event, and straight to the other PCs where there is a link. The inputs
// themselves go out with the timer events, each message repeating what the
// receiver has not acknowledged, so a lost datagram costs nothing but the
// next one's delay; while nobody presses, every HeartbeatEvents events and
// in a few bytes ("nothing pressed up to event N"). Messages carry the
// checksums of the sender's settled events, each once; a PC whose checksum
// differs from the host's has left the common match (a desync).
#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "net/protocol.h"

constexpr int32_t RollbackWindow = 10;
// Past inputs and checksums kept, in timer events; more than the window and
// the redundancy need.
constexpr int32_t InputRing = 64;
// A PC that has sent nothing for this long has left the match.
constexpr uint32_t PeerSilenceMs = 3000;
// While nothing is pressed, a message to each peer every this many events.
constexpr int32_t HeartbeatEvents = 2;
// Up to this many PCs the host passes each press on the moment it comes.
constexpr int RelayAtOnceUpTo = 5;

// One timer event for every PC: what the world runs.
struct tnetcmd {
    int32_t tic = 0;
    int32_t steps = 0;
    bool abort = false;
    int32_t count = 0;
    std::array<uint8_t, MaxPeers * MaxPressesPerTic> presses{};
    // Its first presses that acted on the match already (at once, before the
    // event came): Run carries on after them.
    int32_t acted = 0;
};

// The match the session keeps in step.
class tnetworld {
public:
    virtual ~tnetworld() = default;
    // Keeps the match as it is in a slot 0..RollbackWindow, and takes it back.
    virtual void Save(int32_t slot) = 0;
    virtual void Load(int32_t slot) = 0;
    virtual void Run(const tnetcmd& cmd) = 0;
    // A press of timer event `tic` (the next one: this PC's own, or a lower
    // PC's that came already), acting on the match now as one of the first
    // presses of that event; `first`: its first. A world that cannot (or a
    // match that has ended) says false, and the event's command then runs
    // the press as any other.
    virtual bool PressAtOnce(uint8_t slot, int32_t tic, bool first) {
        (void)slot, (void)tic, (void)first;
        return false;
    }
    virtual uint64_t Checksum() = 0;
    // The match was taken back to after timer event `tic`; the ones after it
    // run again.
    virtual void Rewound(int32_t tic) { (void)tic; }
    // Timer events up to `tic` will never change: what they decided holds.
    virtual void Settled(int32_t tic) { (void)tic; }
};

struct toutgoing {
    int32_t to = 0;  // a peer
    std::vector<uint8_t> bytes;
};

struct tsessionstats {
    int64_t tics = 0, rollbacks = 0, rerunTics = 0, waits = 0, slowdowns = 0, catchUps = 0;
    // Presses that had acted at once when another came to stand before them
    // (a lower PC's of the same event): the match went back to the event
    // before and they acted again in their order.
    int64_t reordered = 0;
    int64_t atOnce = 0;  // own presses that acted at once
    std::array<int64_t, RollbackWindow + 1> depths{};  // rollbacks by how many events they ran again
};

class tnetsession {
public:
    // `members`: the PCs that play, bit n for peer n (the host is peer 0).
    tnetsession(tnetworld& world, int32_t self, uint32_t members);

    // Which PC plays a slot: presses of a slot come only from its PC, and
    // any other PC's are dropped.
    void Own(uint8_t slot, int32_t peer);
    // A press of one of this PC's own slots, for the next timer event. It
    // acts on the match at once (the world takes presses before steps, so
    // this is the start of that event), so the next picture shows it.
    void Press(uint8_t slot);
    // The timer event at `nowMs` on this PC's clock. On the host, `steps`
    // are what its clock asks for and `abort` is Esc; elsewhere both are
    // ignored. Returns the timer events run (0 while waiting).
    int32_t Tick(uint32_t nowMs, int32_t steps = 1, bool abort = false);
    // Takes in what came since the last timer event: when a guess proved
    // wrong, runs the events since again. Tick does it too; a picture drawn
    // between timer events should, so a friend's press shows at once.
    void Reconcile();
    // Whether this PC has a PC's input of a timer event (or needs none).
    bool HasInput(int32_t source, int32_t tic) const { return Known(source, tic); }
    // How many of a PC's presses of a timer event the match as it stands
    // now has taken (this PC's own for the next event: those that acted).
    int32_t PressesTaken(int32_t source, int32_t tic) const;
    // Stop taking new timer events after this one (the match is over).
    void StopAfter(int32_t tic) { stopAfter = tic; }

    // A message that came from `from` (the host for every PC but the host).
    void Receive(int32_t from, std::span<const uint8_t> bytes, uint32_t nowMs);
    // The messages to send after this timer event.
    std::vector<toutgoing> Outgoing(uint32_t nowMs);
    // Something should go out at once, not with the next timer event's
    // messages: an own press (or on the host, with RelayPressesAtOnce, one
    // that came from a PC for the others). Outgoing then has it.
    bool RelayDue() const { return anyNews; }
    // Whether own presses also go straight to the other PCs (on by default;
    // where there is no link to one, the host's relay brings them anyway).
    void SendPressesDirect(bool on) { direct = on; }
    // Whether the host passes a PC's press on to the others the moment it
    // comes, or with its next timer event, so that a busy game of many PCs
    // sends at most one datagram per event to each (by default at once up
    // to RelayAtOnceUpTo PCs).
    void RelayPressesAtOnce(bool on) { relayAtOnce = on; }
    // The host learnt that a PC is gone (its connection closed).
    void PeerGone(int32_t peer);

    int32_t CurrentTic() const { return current; }
    int32_t SettledTic() const { return settled; }
    // The first settled timer event whose checksum differed (0: none).
    int32_t DesyncTic() const { return desyncTic; }
    bool HostSilent(uint32_t nowMs) const;
    bool Member(int32_t peer) const { return (members >> peer & 1) != 0; }
    int32_t LastTicOf(int32_t peer) const { return lastTic[size_t(peer)]; }
    uint64_t SettledChecksum(int32_t tic) const;
    uint32_t RoundTripMs() const { return rtt; }
    const tsessionstats& Stats() const { return stats; }

private:
    struct tslotinput {
        int32_t tic = 0;  // which timer event it holds
        tnetinput in;
    };
    tnetinput& Stored(int32_t source, int32_t tic) { return inputs[size_t(source)][size_t(tic % InputRing)].in; }
    bool Known(int32_t source, int32_t tic) const;
    tnetinput Guess(int32_t source, int32_t tic) const;
    void StoreHint(int32_t source, int32_t tic, const tnetinput& in);
    void StoreQuiet(int32_t source, int32_t upTo);
    void Tell(int32_t except, bool atOnce);
    tnetcmd Merge(int32_t tic);
    void Store(int32_t source, int32_t tic, const tnetinput& in);
    void RunOne(int32_t tic, bool again, int32_t acted = 0);
    void PressAhead();
    void Settle();
    int32_t Pace(uint32_t nowMs);
    void Compare(int32_t tic, uint32_t sum);
    void TakeCheck(int32_t from, int32_t tic, uint32_t sum);
    tinputs Message(int32_t to, uint32_t nowMs);
    // Whether `to` still lacks a press this PC would send it.
    bool Owes(int32_t to) const;
    tinputs DirectMessage(uint32_t nowMs) const;

    tnetworld& world;
    int32_t self;
    uint32_t members;
    int32_t current = 0, settled = 0, stopAfter = std::numeric_limits<int32_t>::max();
    int32_t firstWrong = std::numeric_limits<int32_t>::max();  // the earliest event run with a wrong guess
    tnetinput pending;                                         // own presses for the next event
    // The next event's presses that acted on the match at once, in its order.
    std::array<uint8_t, MaxPeers * MaxPressesPerTic> aheadSlots{};
    std::array<int8_t, MaxPeers * MaxPressesPerTic> aheadSource{};
    int32_t aheadCount = 0;
    std::array<std::array<tslotinput, InputRing>, MaxPeers> inputs{};
    std::array<std::array<tslotinput, InputRing>, MaxPeers> used{};  // what each run took
    std::array<std::array<tslotinput, InputRing>, MaxPeers> hints{};  // presses of events not over, as guesses
    std::array<int32_t, MaxPeers> hintTic{};  // each source's latest hint
    std::array<int32_t, MaxPeers> known{};    // each source's inputs all here up to this event
    std::array<int32_t, MaxPeers> lastTic{};  // its last event (max while it plays)
    std::array<std::array<int32_t, MaxPeers>, MaxPeers> acked{};  // [to][source]: the receiver has up to
    std::array<uint32_t, MaxPeers> heardAt{};
    std::array<uint32_t, MaxPeers> echoFrom{}, echoAt{};
    std::array<int32_t, InputRing> sumTic{};
    std::array<uint64_t, InputRing> sums{};
    int32_t remoteTic = 0;  // the host's last event, as it last said
    uint32_t remoteTicAt = 0;
    uint32_t rtt = 0;
    int32_t desyncTic = 0;
    struct tcheck {
        int32_t tic = 0;
        uint32_t sum = 0;
    };
    // Checksums that came before this PC settled their events, per peer.
    std::array<std::array<tcheck, InputRing>, MaxPeers> checks{};
    std::array<int32_t, MaxPeers> checkSent{};  // [to]: the last settled event whose checksum it got
    std::array<int32_t, MaxPeers> sentAt{};     // [to]: the timer event (`beats`) of the last message to it
    int32_t beats = 0;                          // timer events that came, run or not
    std::array<bool, MaxPeers> news{};          // [to]: something it should hear at once
    bool anyNews = false, directNews = false, direct = true, relayAtOnce = false;
    std::array<int8_t, NetSlots + 1> owner{};
    bool started = false;
    int32_t sinceSlowdown = 0;
    tsessionstats stats;
};
