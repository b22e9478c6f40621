// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The network game as the screens see it: one object that hosts or joins,
// keeps the line-up and the host's screen, and plays the match, below any
// screen. The game pumps it from its main loop; nothing in it ever waits
// for the network.
//
// Hosting: the PC listens, makes a new join code, lets in who has it (the
// gate), answers the join screens' queries on the local network and keeps
// the line-up. Joining: the PC dials, greets with the code and follows.
// Every PC's players claim slots with their own keys (net/lobby.h), so each
// PC keeps which match slot each of its keys fires.
//
// The match: the host numbers each match and sends the line-up and the
// start; every PC then sets its world up the same way (the game does, from
// Lineup() and the start), calls BeginSession, and from then on ticks the
// session on its timer; inputs travel inside a message that carries the
// match's number, so a late datagram of an earlier match is dropped. What
// happens to the PCs (a refusal, the host gone, a PC gone, a desync) comes
// back as notes the game takes and shows.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/gate.h"
#include "net/lobby.h"
#include "net/matchworld.h"
#include "net/protocol.h"
#include "net/session.h"
#include "net/transport.h"
#include "net/watchfeed.h"

// Sets the world's match up from the line-up and the start, the same way
// on every PC: the roster's slots from the line-up (names, sides, colours),
// the mode's own side where it has one, the room, the seed; then BeginMatch.
void SetUpNetMatch(const tlineup& l, const tstart& s, uint32_t now);

// What this PC says of itself when it greets or hosts.
struct tnetself {
    std::string version;    // the game's
    uint64_t dataHash = 0;  // of its data files
    std::string pcName;     // shown to the others, at most MaxPcNameBytes
    tgaterules rules;       // the host's gate (tests make it quicker)
};

// A link from another guest that has not shown the game's token by then is let go.
constexpr uint32_t PeerGreetMs = 3000;
// A host that has not answered a dial by then is not there.
constexpr uint32_t NetConnectMs = 5000;

struct tnetnote {
    enum class tkind : uint8_t {
        welcomed,     // a guest is in
        refused,      // the host said no: `refusal`
        unreachable,  // no host answered at the address
        hostGone,     // the host closed, or was silent for too long
        pcLeft,       // the host: PC `peer` left; `names` were its players
        lineup,       // the line-up changed
        view,         // the host's screen changed (a guest)
        matchStarts,  // a guest: the host started match `start`
        pauseAsked,   // the host: PC `peer` asks to hold (`hold`) or go on
        desync,       // the PCs' matches went apart at timer event `tic`
        watchStarts,  // a watcher: the running match came whole; Watch() shows it
        watchBroken,  // a watcher: the host's feed broke (`names`: why, in English)
    } kind = tkind::lineup;
    trefuse refusal;
    int32_t peer = 0;
    std::string names;  // Windows-1250, ", " between them
    bool hold = false;
    int32_t tic = 0;
    tstart start;
};

class tnetgame {
public:
    tnetgame();
    ~tnetgame();

    // Listens on `address` ("0.0.0.0": every address of this PC) at `port`,
    // or the next ones up to `portsToTry` in all when it is taken (port 0:
    // any free one). False with the reason in `error`.
    bool Host(const std::string& address, uint16_t port, int portsToTry, const tnetself& self, std::string& error);
    // Dials a host; what follows comes as notes (welcomed, refused, ...).
    bool Join(const std::string& address, uint16_t port, const std::string& code, const tnetself& self,
              std::string& error);
    // Ends this PC's part: its connections close, the others learn it.
    void Close();

    bool Open() const { return net != nullptr; }
    bool Hosting() const { return Open() && hosting; }
    // A guest the host has let in.
    bool Welcomed() const { return Open() && !hosting && guest.peer > 0; }
    int32_t Self() const { return hosting ? 0 : guest.peer; }
    // A guest's own link to another guest is up (its presses go straight there).
    bool LinkedTo(int32_t peer) const { return peer > 0 && peer < MaxPeers && peerLink[size_t(peer)] >= 0; }
    uint16_t Port() const;
    // The join code as shown ("ACD47 KMNPQ"); the host's only.
    std::string Code() const;

    // Reads everything that came and sends what is due. Never waits.
    void Pump(uint32_t nowMs);
    std::vector<tnetnote> TakeNotes();

    // ---- The line-up ----
    // A player of this PC pressed his key (`localKey`, its slot on this PC):
    // takes a slot with his name and side, or gives it back.
    void Claim(uint8_t localKey, bool take, uint8_t side, const std::string& name);
    // The match slot this PC's key fires (0: none).
    uint8_t SlotOfKey(uint8_t localKey) const;
    const tlineup& Lineup() const;
    // The host: the mode and room the line-up is for.
    void SetMode(uint8_t mode, uint8_t room);
    int32_t FreeSlots() const;
    // The PCs in the game (bit n for peer n).
    uint32_t Members() const;

    // ---- Following the host ----
    // The host: its screen now (sent to the others when it changed).
    void ShowView(const tview& v);
    // The host's screen as last sent, or heard.
    const tview& View() const { return view; }
    // A guest: asks the host to hold the match, or let it go on.
    void AskPause(bool hold);

    // ---- The match ----
    // The host: starts the next match of the line-up with this seed; every
    // PC (this one too) sets its world up from Lineup() and the start.
    tstart StartMatch(uint32_t seed, uint8_t mode, uint8_t room);
    // The world is set up for the match (BeginMatch): the session takes it
    // from here, carrying its events out through `calls`. `detached`: several
    // PCs share this process (tests), as tmatchworld says.
    void BeginSession(const teventcalls& calls, bool detached = false);
    bool InMatch() const { return session != nullptr || (watcher && watcher->World()); }
    // A press of this PC's key in the match (dropped when the key has no slot).
    void Press(uint8_t localKey);
    // The timer event: on the host `steps` and `abort` are its clock's and
    // Esc; elsewhere ignored. Returns the timer events run.
    int32_t Tick(uint32_t nowMs, int32_t steps, bool abort);
    // Before each picture: what came meanwhile is taken in.
    void Reconcile();
    // Stops the match: no more timer events run; the others are sent what
    // they still lack as long as it is pumped.
    void StopMatch();
    tnetsession* Session() { return session.get(); }
    tmatchworld* World() { return world.get(); }
    // The match's settled commands up to and including the one that ended
    // it (all so far while it runs).
    std::vector<tnetcmd> SettledLog() const;
    // The match ended on this PC: which timer event ended it (0: not yet).
    int32_t EndedAt() const { return endedAt; }
    void MarkEnded();

    // ---- Watching ----
    // A PC let in while a match runs watches it: it owns no slot and sends
    // no presses; the host sends it the match and its settled commands
    // (net/watchfeed.h). Once that match is over it plays like any other PC.
    bool Watching() const { return Welcomed() && guest.peer >= MaxPeers; }
    // On watchStarts: the match comes into the world, its events from here
    // on carried out through `calls` (`detached` as BeginSession's); Tick
    // runs what came since.
    void Watch(const teventcalls& calls, bool detached = false);
    const twatcher* Watcher() const { return watcher.get(); }

private:
    void Received(int32_t link, uint64_t address, const std::vector<uint8_t>& bytes, uint32_t nowMs);
    void LinkClosed(int32_t link);
    void SendMatch(const std::vector<toutgoing>& out);
    void Note(tnetnote n) { notes.push_back(std::move(n)); }
    int32_t LinkOfPeer(int32_t peer) const;
    // A guest's links to the other guests (a press goes straight to them).
    void LinkToPeers(const tpeerlinks& m);
    void PeerLinkReceived(int32_t link, tnetmsg kind, const std::vector<uint8_t>& bytes, uint32_t nowMs);
    void ForgetPeerLink(int32_t link);
    void WatchNotes();

    std::unique_ptr<tnettransport> net;
    bool hosting = false;
    std::string code;
    tnetself self;
    std::unique_ptr<tlobbyhost> lobby;  // the host's
    tlobbyguest guest;                  // a guest's
    int32_t hostLink = -1;              // a guest's connection to the host
    // This network game's token, which a guest's link to another shows: the
    // host makes it, its guests hear it.
    uint64_t token = 0;
    std::array<uint64_t, MaxPeers> addressOfPeer{};  // the host's: where each guest is
    std::array<int32_t, MaxPeers> peerLink = Unlinked();  // a guest's links to the others
    std::array<int32_t, MaxPeers> dialling = Unlinked();  // ... being made
    std::vector<std::pair<int32_t, uint32_t>> strangers;  // links come in, not greeted yet, since
    static std::array<int32_t, MaxPeers> Unlinked() {
        std::array<int32_t, MaxPeers> a;
        a.fill(-1);
        return a;
    }
    bool connected = false;
    uint32_t dialledAt = 0;
    std::array<uint8_t, NetSlots + 1> ownSlots{};  // the host's own keys' slots
    tview view;
    bool viewSent = false;
    uint16_t matchNo = 0;
    std::unique_ptr<tmatchworld> world;
    std::unique_ptr<tnetsession> session;
    std::unique_ptr<twatchfeed> feed;         // the host's, while a match is played
    std::unique_ptr<twatcher> watcher;        // a watcher's
    bool watchStartSaid = false, watchBrokenSaid = false;
    uint32_t watchHeardAt = 0;
    uint32_t members = 0;
    int32_t endedAt = 0;
    bool abortDue = false;
    uint32_t lastNow = 0;
    uint32_t lanAnsweredFree = 255;
    std::vector<tnetnote> notes;
};
