// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/netgame.h"

#include <sys/random.h>

#include <algorithm>

#include "content/modes.h"
#include "content/roster.h"
#include "net/joincode.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "world/session.h"
#include "world/state.h"

namespace {
tnetnote NoteOf(tnetnote::tkind kind) {
    tnetnote n;
    n.kind = kind;
    return n;
}
}  // namespace

void SetUpNetMatch(const tlineup& l, const tstart& s, uint32_t now) {
    // A figure's colour is in the match's value: with two sets on two PCs
    // their matches would differ.
    UsePlayerColours(s.colourBlind);
    for (int i = 1; i <= SlotCount; ++i) {
        const tlineslot& slot = l.slots[size_t(i - 1)];
        tplayerdef& p = PlayerDefs[i];
        p.active = slot.active;
        p.name = slot.active ? slot.name : DefaultSlotName(i);
        p.side = slot.side;
        p.colour = PlayerColours[i];
    }
    if (ModeRule(s.mode).playerSide != 0)
        for (int i = 1; i <= SlotCount; ++i) PlayerDefs[i].side = uint8_t(ModeRule(s.mode).playerSide);
    GameMode = s.mode;
    RoomNo = s.room == 3 ? 1 : s.room;
    TourBothRooms = s.room == 3;
    RandSeed = s.seed;
    BeginMatch(now);
}

tnetgame::tnetgame() = default;
tnetgame::~tnetgame() { Close(); }

bool tnetgame::Host(const std::string& address, uint16_t port, int portsToTry, const tnetself& me, std::string& error) {
    Close();
    notes.clear();
    std::optional<std::string> fresh = NewJoinCode();
    if (!fresh) {
        error = "the system gave no random numbers for a join code";
        return false;
    }
    for (int i = 0; i < std::max(portsToTry, 1) && !net; ++i) {
        net = tnettransport::Listen(address, port == 0 ? 0 : uint16_t(port + i), error);
        if (port == 0) break;
    }
    if (!net) return false;
    error.clear();
    hosting = true;
    self = me;
    code = *fresh;
    lobby = std::make_unique<tlobbyhost>(tgate(code, me.version, me.dataHash, me.rules));
    if (getrandom(&token, sizeof token, 0) != ssize_t(sizeof token)) {
        error = "the system gave no random numbers for the game's token";
        net.reset();
        return false;
    }
    addressOfPeer = {};
    view = {};
    viewSent = false;
    matchNo = 0;
    ownSlots = {};
    net->AnswerLanQueries(me.pcName, uint8_t(NetSlots));
    lanAnsweredFree = NetSlots;
    return true;
}

bool tnetgame::Join(const std::string& address, uint16_t port, const std::string& typed, const tnetself& me,
                    std::string& error) {
    Close();
    notes.clear();
    net = tnettransport::Dial(address, port, error);
    if (!net) return false;
    hosting = false;
    self = me;
    code = typed;
    guest = tlobbyguest{};
    hostLink = -1;
    connected = false;
    dialledAt = 0;
    view = {};
    matchNo = 0;
    return true;
}

void tnetgame::Close() {
    feed.reset();
    watcher.reset();
    session.reset();
    world.reset();
    if (net) {
        // Every connection is told, so the others see this PC leave at once
        // instead of after a silence.
        if (hosting) {
            for (int32_t peer = 1; peer < MaxPeers; ++peer)
                if (int32_t link = LinkOfPeer(peer); link >= 0) net->Close(link);
        } else if (hostLink >= 0) {
            net->Close(hostLink);
            for (int32_t link : peerLink)
                if (link >= 0) net->Close(link);
        }
        net->Poll(0);
    }
    net.reset();
    lobby.reset();
    guest = tlobbyguest{};
    hosting = false;
    hostLink = -1;
    connected = false;
    endedAt = 0;
    code.clear();
    token = 0;
    peerLink = Unlinked();
    dialling = Unlinked();
    strangers.clear();
}

uint16_t tnetgame::Port() const { return net ? net->Port() : 0; }

std::string tnetgame::Code() const { return hosting ? ShowJoinCode(code) : std::string(); }

int32_t tnetgame::LinkOfPeer(int32_t peer) const {
    if (!hosting) return peer == 0 ? hostLink : -1;
    if (!lobby) return -1;
    // Links are small numbers given out in order (net/transport.h).
    for (int32_t link = 0; link < 4 * (MaxPeers + MaxWatchers); ++link)
        if (lobby->PeerOfLink(link) == peer) return link;
    return -1;
}

std::vector<tnetnote> tnetgame::TakeNotes() {
    std::vector<tnetnote> out;
    out.swap(notes);
    return out;
}

void tnetgame::Pump(uint32_t nowMs) {
    if (!net) return;
    lastNow = nowMs;
    for (tnetevent& e : net->Poll(0)) {
        if (!net) return;
        switch (e.kind) {
        case tnetevent::tkind::connected:
            if (!hosting && hostLink < 0) {
                hostLink = e.link;
                connected = true;
                net->Send(hostLink, guest.Hello({self.version, self.dataHash, code, self.pcName}), true);
            } else if (!hosting && e.link != hostLink) {
                if (auto d = std::find(dialling.begin(), dialling.end(), e.link); d != dialling.end()) {
                    *d = -1;
                    peerLink[size_t(d - dialling.begin())] = e.link;
                    net->Send(e.link, WritePeerGreet({token, uint8_t(guest.peer)}), true);
                } else {
                    strangers.emplace_back(e.link, nowMs);
                }
            }
            break;
        case tnetevent::tkind::received: Received(e.link, e.address, e.bytes, nowMs); break;
        case tnetevent::tkind::closed: LinkClosed(e.link); break;
        }
    }
    if (!net) return;
    std::erase_if(strangers, [&](const std::pair<int32_t, uint32_t>& s) {
        if (TickDiff(nowMs, s.second) <= int32_t(PeerGreetMs)) return false;
        net->Close(s.first);
        return true;
    });
    if (!hosting && !connected) {
        // ENet tries for half a minute; a friend at the wrong address is told sooner.
        if (dialledAt == 0) dialledAt = nowMs;
        if (TickDiff(nowMs, dialledAt) > int32_t(NetConnectMs)) {
            Note(NoteOf(tnetnote::tkind::unreachable));
            Close();
            return;
        }
    }
    if (hosting) {
        for (tlobbysend& s : lobby->Due(nowMs)) {
            net->Send(s.link, s.bytes, true);
            if (s.close) net->Close(s.link);
            // A PC let in while the match runs: after its welcome, the match.
            if (feed && lobby->Watcher(s.link) && !feed->Has(s.link)) {
                net->Send(s.link, WriteView(view), true);
                feed->Admit(s.link);
            }
        }
        if (feed)
            for (twatchsend& w : feed->Due(nowMs)) net->Send(w.link, w.bytes, true);
        if (uint32_t free = uint32_t(lobby->FreeSlots()); free != lanAnsweredFree) {
            net->AnswerLanQueries(self.pcName, uint8_t(free));
            lanAnsweredFree = free;
        }
    }
    if (session) {
        if (session->RelayDue()) SendMatch(session->Outgoing(nowMs));
        if (!hosting && session->HostSilent(nowMs) && endedAt == 0) {
            Note(NoteOf(tnetnote::tkind::hostGone));
            Close();
        }
    }
    // A running match's feed goes on while it is held too: silence means the
    // host is gone, whatever its connection says yet.
    if (!hosting && watcher && watcher->State() == twatcher::tstate::watching &&
        TickDiff(nowMs, watchHeardAt) > int32_t(PeerSilenceMs)) {
        Note(NoteOf(tnetnote::tkind::hostGone));
        Close();
    }
}

void tnetgame::Received(int32_t link, uint64_t address, const std::vector<uint8_t>& bytes, uint32_t nowMs) {
    const std::optional<tnetmsg> kind = MessageKind(bytes);
    if (!kind) return;
    if (!hosting && link != hostLink) return PeerLinkReceived(link, *kind, bytes, nowMs);
    if (*kind == tnetmsg::matchInputs) {
        std::optional<tmatchinputs> m = ReadMatchInputs(bytes);
        if (!m || m->match != matchNo || !session) return;
        const int32_t from = hosting ? (lobby ? lobby->PeerOfLink(link) : -1) : 0;
        if (from < 0 || (!hosting && link != hostLink)) return;
        session->Receive(from, m->inputs, nowMs);
        return;
    }
    if (hosting) {
        const int32_t peer = lobby->PeerOfLink(link);
        if (peer > 0 && *kind == tnetmsg::pauseAsk) {
            if (std::optional<tpauseask> p = ReadPauseAsk(bytes)) {
                tnetnote n = NoteOf(tnetnote::tkind::pauseAsked);
                n.peer = peer;
                n.hold = p->hold;
                Note(n);
            }
            return;
        }
        const tlineup before = lobby->Lineup();
        const bool welcomedBefore = peer > 0;
        lobby->Received(link, address, bytes, nowMs);
        if (const int32_t now = lobby->PeerOfLink(link); now > 0 && now < MaxPeers) addressOfPeer[size_t(now)] = address;
        if (!welcomedBefore && lobby->PeerOfLink(link) > 0 && viewSent)
            net->Send(link, WriteView(view), true);
        const tlineup& after = lobby->Lineup();
        if (WriteLineup(before) != WriteLineup(after)) Note(NoteOf(tnetnote::tkind::lineup));
        return;
    }
    if (link != hostLink) return;
    if (*kind >= tnetmsg::watchBegin && *kind <= tnetmsg::watchEnd) {
        if (!Watching() && !watcher) return;
        // Each match watched has a feed of its own.
        if (std::optional<twatchbegin> b = ReadWatchBegin(bytes); b && (!watcher || watcher->MatchNo() != b->match)) {
            watcher = std::make_unique<twatcher>(teventcalls{}, false);
            watchStartSaid = watchBrokenSaid = false;
        }
        if (watcher) watcher->Received(bytes);
        watchHeardAt = nowMs;
        WatchNotes();
        return;
    }
    if (*kind == tnetmsg::view) {
        if (std::optional<tview> v = ReadView(bytes)) {
            view = *v;
            // The match watched is over on every screen.
            if (watcher && v->screen != tnetscreen::match && v->screen != tnetscreen::results) watcher.reset();
            matchNo = v->match;
            Note(NoteOf(tnetnote::tkind::view));
        }
        return;
    }
    if (*kind == tnetmsg::peerLinks) {
        if (std::optional<tpeerlinks> m = ReadPeerLinks(bytes)) LinkToPeers(*m);
        return;
    }
    if (*kind == tnetmsg::start) {
        if (std::optional<tstart> s = ReadStart(bytes)) {
            tnetnote n = NoteOf(tnetnote::tkind::matchStarts);
            n.start = *s;
            Note(n);
        }
        return;
    }
    const int32_t peerBefore = guest.peer;
    const bool refusedBefore = guest.refused.has_value();
    guest.Received(bytes);
    // Welcomed, or welcomed again with a number to play from after watching.
    if (guest.peer > 0 && guest.peer != peerBefore) Note(NoteOf(tnetnote::tkind::welcomed));
    if (!refusedBefore && guest.refused) {
        tnetnote n = NoteOf(tnetnote::tkind::refused);
        n.refusal = *guest.refused;
        Note(n);
    }
    if (*kind == tnetmsg::lineup || *kind == tnetmsg::seat) Note(NoteOf(tnetnote::tkind::lineup));
}

void tnetgame::LinkClosed(int32_t link) {
    if (!hosting) {
        if (link != hostLink && hostLink >= 0) return ForgetPeerLink(link);
        // A refusal closes the connection after it: the refusal says it all.
        if (!guest.refused) Note(NoteOf(connected ? tnetnote::tkind::hostGone : tnetnote::tkind::unreachable));
        Close();
        return;
    }
    const int32_t peer = lobby->PeerOfLink(link);
    if (peer <= 0 || peer >= MaxPeers) {
        // Nobody yet, or a watcher: nothing of the match is its.
        lobby->Closed(link);
        if (feed) feed->Drop(link);
        return;
    }
    tnetnote n = NoteOf(tnetnote::tkind::pcLeft);
    n.peer = peer;
    for (const tlineslot& s : lobby->Lineup().slots)
        if (s.active && s.peer == peer) n.names += (n.names.empty() ? "" : ", ") + s.name;
    lobby->Closed(link);
    if (session) session->PeerGone(peer);
    Note(n);
    Note(NoteOf(tnetnote::tkind::lineup));
}

void tnetgame::Claim(uint8_t localKey, bool take, uint8_t side, const std::string& name) {
    if (!net || localKey < 1 || localKey > NetSlots) return;
    const tclaim c{localKey, take, side, name.substr(0, MaxNameBytes)};
    if (hosting) {
        ownSlots[localKey] = lobby->ClaimOwn(c);
        Note(NoteOf(tnetnote::tkind::lineup));
    } else if (guest.peer > 0) {
        if (!take) guest.slotOfKey[localKey] = 0;
        net->Send(hostLink, WriteClaim(c), true);
    }
}

uint8_t tnetgame::SlotOfKey(uint8_t localKey) const {
    if (localKey < 1 || localKey > NetSlots) return 0;
    return hosting ? ownSlots[localKey] : guest.slotOfKey[localKey];
}

const tlineup& tnetgame::Lineup() const { return hosting && lobby ? lobby->Lineup() : guest.lineup; }

void tnetgame::SetMode(uint8_t mode, uint8_t room) {
    if (hosting && lobby && (lobby->Lineup().mode != mode || lobby->Lineup().room != room)) lobby->SetMode(mode, room);
}

int32_t tnetgame::FreeSlots() const {
    if (hosting && lobby) return lobby->FreeSlots();
    return int32_t(std::count_if(guest.lineup.slots.begin(), guest.lineup.slots.end(),
                                 [](const tlineslot& s) { return !s.active; }));
}

uint32_t tnetgame::Members() const { return hosting && lobby ? lobby->Members() : 0; }

void tnetgame::ShowView(const tview& v) {
    if (!hosting || !net) return;
    tview next = v;
    next.match = matchNo;
    if (viewSent && next == view) return;
    view = next;
    viewSent = true;
    // Once the host is past the match (a match stopped without its end
    // too), the PCs that watched it may play the next one.
    if (lobby && next.screen != tnetscreen::match && next.screen != tnetscreen::results) lobby->SetMatchRunning(false);
    for (int32_t peer = 1; peer < MaxPeers + MaxWatchers; ++peer)
        if (int32_t link = LinkOfPeer(peer); link >= 0) net->Send(link, WriteView(view), true);
}

void tnetgame::AskPause(bool hold) {
    if (!hosting && net && hostLink >= 0 && guest.peer > 0 && !Watching())
        net->Send(hostLink, WritePauseAsk({hold}), true);
}

tstart tnetgame::StartMatch(uint32_t seed, uint8_t mode, uint8_t room) {
    tstart s{seed, mode, room, ColourBlindColoursInUse};
    if (!hosting || !net) return s;
    SetMode(mode, room);
    // Lobby messages still due go first, so every PC has the same line-up.
    for (tlobbysend& d : lobby->Due(lastNow)) {
        net->Send(d.link, d.bytes, true);
        if (d.close) net->Close(d.link);
    }
    ++matchNo;
    lobby->SetMatchRunning(true);
    view.screen = tnetscreen::match;
    view.mode = mode;
    view.room = room;
    view.paused = false;
    view.match = matchNo;
    viewSent = true;
    for (int32_t peer = 1; peer < MaxPeers + MaxWatchers; ++peer) {
        const int32_t link = LinkOfPeer(peer);
        if (link < 0) continue;
        net->Send(link, WriteLineup(lobby->Lineup()), true);
        net->Send(link, WriteView(view), true);
        // A PC still watching (no number was free to play from) watches this one too.
        if (peer < MaxPeers) net->Send(link, WriteStart(s), true);
    }
    tpeerlinks where{token, {}};
    for (int32_t peer = 1; peer < MaxPeers; ++peer)
        if (LinkOfPeer(peer) >= 0 && addressOfPeer[size_t(peer)] != 0) where.peers.emplace_back(uint8_t(peer), addressOfPeer[size_t(peer)]);
    if (where.peers.size() > 1)
        for (auto [peer, address] : where.peers) net->Send(LinkOfPeer(peer), WritePeerLinks(where), true);
    return s;
}

void tnetgame::BeginSession(const teventcalls& calls, bool detached) {
    feed.reset();
    watcher.reset();
    session.reset();
    world.reset();
    world = std::make_unique<tmatchworld>(calls, detached);
    const tlineup& l = Lineup();
    members = 1;
    for (const tlineslot& s : l.slots)
        if (s.active) members |= 1u << s.peer;
    // Every PC in the game keeps up with the match, whether it plays a slot
    // or not: the host knows who is in, a guest at least itself.
    if (hosting) members |= lobby->Members();
    else members |= 1u << guest.peer;
    session = std::make_unique<tnetsession>(*world, Self(), members);
    for (int slot = 1; slot <= NetSlots; ++slot)
        if (l.slots[size_t(slot - 1)].active) session->Own(uint8_t(slot), l.slots[size_t(slot - 1)].peer);
    endedAt = 0;
    abortDue = false;
    if (hosting) {
        feed = std::make_unique<twatchfeed>(matchNo, ColourBlindColoursInUse, *world, *session);
        // Links are small numbers given out in order (net/transport.h).
        for (int32_t link = 0; link < 4 * (MaxPeers + MaxWatchers); ++link)
            if (lobby->Watcher(link)) feed->Admit(link);
    }
}

void tnetgame::Press(uint8_t localKey) {
    if (!session || endedAt) return;
    if (uint8_t slot = SlotOfKey(localKey)) session->Press(slot);
}

int32_t tnetgame::Tick(uint32_t nowMs, int32_t steps, bool abort) {
    if (watcher && !session && net) {
        lastNow = nowMs;
        const int32_t ran = watcher->Run(WatchRunNow(watcher->Queued()));
        WatchNotes();
        return ran;
    }
    if (!session || !net) return 0;
    lastNow = nowMs;
    // Esc while the session waits for the others is not lost: it goes into
    // the next timer event that runs.
    abortDue = abortDue || abort;
    const int32_t ran = session->Tick(nowMs, steps, abortDue);
    if (ran > 0) abortDue = false;
    SendMatch(session->Outgoing(nowMs));
    if (session->DesyncTic() != 0 && endedAt == 0) {
        tnetnote n = NoteOf(tnetnote::tkind::desync);
        n.tic = session->DesyncTic();
        Note(n);
        StopMatch();
    }
    return ran;
}

void tnetgame::Reconcile() {
    if (session) session->Reconcile();
}

void tnetgame::StopMatch() {
    if (!session) return;
    session->StopAfter(session->CurrentTic());
    if (feed && !endedAt) feed->End(session->CurrentTic());
}

void tnetgame::Watch(const teventcalls& calls, bool detached) {
    if (!watcher) return;
    watcher->SetCalls(calls, detached);
    // A figure that comes later takes its colour from the set in use: the host's.
    UsePlayerColours(watcher->ColourBlind());
    watcher->Run();
}

void tnetgame::WatchNotes() {
    if (!watcher) return;
    if (watcher->State() == twatcher::tstate::broken && !watchBrokenSaid) {
        watchBrokenSaid = true;
        tnetnote n = NoteOf(tnetnote::tkind::watchBroken);
        n.names = watcher->Why();
        Note(n);
    } else if (watcher->ValueReady() && !watchStartSaid) {
        watchStartSaid = true;
        Note(NoteOf(tnetnote::tkind::watchStarts));
    }
}

void tnetgame::MarkEnded() {
    if (world && endedAt == 0) endedAt = std::max<int32_t>(1, world->Log().empty() ? 1 : world->Log().back().tic);
    if (feed && endedAt) feed->End(endedAt);
    // The match is over: whoever comes now waits for the next one as a PC
    // that plays, and those who watched play in it too (they see this one
    // to its end all the same).
    if (hosting && lobby && endedAt) lobby->SetMatchRunning(false);
}

std::vector<tnetcmd> tnetgame::SettledLog() const {
    if (!world) return {};
    std::vector<tnetcmd> log = world->Log();
    if (endedAt) std::erase_if(log, [&](const tnetcmd& c) { return c.tic > endedAt; });
    return log;
}

void tnetgame::SendMatch(const std::vector<toutgoing>& out) {
    for (const toutgoing& o : out) {
        int32_t link = LinkOfPeer(o.to);
        // Straight to another guest where this PC has a link to it.
        if (!hosting && o.to > 0 && o.to < MaxPeers) link = peerLink[size_t(o.to)];
        if (link >= 0) net->Send(link, WriteMatchInputs(matchNo, o.bytes), false);
    }
}

// The lower-numbered guest dials the higher, so two PCs make one link.
void tnetgame::LinkToPeers(const tpeerlinks& m) {
    if (Watching() || guest.peer <= 0 || m.token == 0) return;
    token = m.token;
    for (auto [peer, address] : m.peers) {
        if (peer <= guest.peer || peerLink[peer] >= 0 || dialling[peer] >= 0) continue;
        dialling[peer] = net->Connect(address);
    }
}

void tnetgame::PeerLinkReceived(int32_t link, tnetmsg kind, const std::vector<uint8_t>& bytes, uint32_t nowMs) {
    const auto known = std::find(peerLink.begin(), peerLink.end(), link);
    if (known != peerLink.end()) {
        // Another guest tells only its own presses, and only as a guess:
        // what counts still comes from the host.
        if (kind != tnetmsg::matchInputs || !session) return;
        std::optional<tmatchinputs> m = ReadMatchInputs(bytes);
        if (m && m->match == matchNo) session->Receive(int32_t(known - peerLink.begin()), m->inputs, nowMs);
        return;
    }
    auto stranger = std::find_if(strangers.begin(), strangers.end(), [&](const auto& s) { return s.first == link; });
    if (stranger == strangers.end()) return;
    strangers.erase(stranger);
    // A link that comes in must show this game's token first, from a lower
    // guest not linked yet; anything else is let go.
    std::optional<tpeergreet> g = kind == tnetmsg::peerGreet ? ReadPeerGreet(bytes) : std::nullopt;
    if (!g || token == 0 || g->token != token || g->peer >= guest.peer || peerLink[g->peer] >= 0) {
        net->Close(link);
        return;
    }
    peerLink[g->peer] = link;
}

void tnetgame::ForgetPeerLink(int32_t link) {
    for (int32_t& l : peerLink)
        if (l == link) l = -1;
    for (int32_t& l : dialling)
        if (l == link) l = -1;
    std::erase_if(strangers, [&](const auto& s) { return s.first == link; });
}
