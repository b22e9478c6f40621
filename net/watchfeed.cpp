// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/watchfeed.h"

#include <algorithm>

#include "world/session.h"
#include "world/state.h"

namespace {
// A commands message stays below this, whatever it carries.
constexpr size_t CommandsBudget = MaxMessageBytes - 20;

// Turns a logged command into what a watcher is sent. The timer event's number is left out, as a
// message gives only its first and the rest follow on.
twatchcommand AsWatched(const tnetcmd& c) {
    twatchcommand w;
    // Esc ends the match before any step of its timer event is taken.
    w.abort = c.abort;
    // Steps are held to one byte: 300 goes out as 255.
    w.steps = c.abort ? 0 : uint8_t(std::clamp(c.steps, 0, 255));
    w.presses.assign(c.presses.begin(), c.presses.begin() + c.count);
    return w;
}

tnetcmd AsCommand(const twatchcommand& w, int32_t tic) {
    tnetcmd c;
    c.tic = tic;
    c.steps = w.steps;
    c.abort = w.abort;
    c.count = int32_t(w.presses.size());
    std::copy(w.presses.begin(), w.presses.end(), c.presses.begin());
    return c;
}
}  // namespace

// Dropping first keeps one entry per link, so a link let in again starts afresh at the back of the
// queue. Nothing is sent until the next round of Due.
void twatchfeed::Admit(int32_t link) {
    Drop(link);
    twatch w;
    w.link = link;
    watchers.push_back(std::move(w));
}

void twatchfeed::Drop(int32_t link) {
    std::erase_if(watchers, [&](const twatch& w) { return w.link == link; });
}

bool twatchfeed::Has(int32_t link) const {
    return std::any_of(watchers.begin(), watchers.end(), [&](const twatch& w) { return w.link == link; });
}

void twatchfeed::End(int32_t tic) { lastTic = tic; }

// Also true when there are no watchers at all.
bool twatchfeed::AllEnded() const {
    return std::all_of(watchers.begin(), watchers.end(), [](const twatch& w) { return w.endSent; });
}

// Takes the match as it stands after the last settled event. If the world has no saved value for
// it, nothing changes and the next round tries again.
bool twatchfeed::Begin(twatch& w, std::vector<twatchsend>& out) {
    const int32_t tic = session.SettledTic();
    const tmatch* value = world.SavedAfter(tic);
    if (!value) return false;
    w.fromTic = tic;
    // A copy of its own, because the match plays on while the pieces go out over many rounds.
    w.value = MatchBytes(*value);
    // Commands must take up exactly where the value ends, with neither a gap nor a repeat.
    w.nextTic = tic + 1;
    out.push_back({w.link, WriteWatchBegin({match, tic, uint32_t(w.value.size()), MatchChecksumOf(*value), colourBlind})});
    return true;
}

// Sends at most one message of commands, then the end once it is due. The log is indexed by
// distance from its front, so its events must be consecutive: with a front of 100, nextTic 103 and
// settled 105, entries 3 to 5 go out and nextTic becomes 106.
void twatchfeed::Commands(twatch& w, std::vector<twatchsend>& out) {
    const std::vector<tnetcmd>& log = world.Log();
    // Nothing after the match's last timer event: an ended match runs no more.
    const int32_t settled = lastTic > 0 ? std::min(session.SettledTic(), lastTic) : session.SettledTic();
    if (!log.empty() && w.nextTic <= settled && w.nextTic >= log.front().tic) {
        twatchcommands m;
        m.first = w.nextTic;
        size_t bytes = 0;
        for (int32_t t = w.nextTic; t <= settled && m.commands.size() < 255; ++t) {
            twatchcommand c = AsWatched(log[size_t(t - log.front().tic)]);
            if (bytes + WatchCommandBytes(c) > CommandsBudget) break;
            bytes += WatchCommandBytes(c);
            m.commands.push_back(std::move(c));
        }
        w.nextTic += int32_t(m.commands.size());
        // The checksum after the last command in this message. The watcher takes 0 as nothing to
        // compare.
        m.checksum = session.SettledChecksum(w.nextTic - 1);
        out.push_back({w.link, WriteWatchCommands(m)});
    }
    // This can follow in the same round as the last commands. A watcher whose value was taken at
    // or after the end needs no commands and gets it straight away.
    if (lastTic > 0 && w.nextTic > lastTic && !w.endSent) {
        w.endSent = true;
        // An ended match runs no more: after any later timer event it is
        // as it ended, when the end's own checksum is no longer kept.
        uint64_t sum = session.SettledChecksum(lastTic);
        if (!sum) sum = session.SettledChecksum(session.SettledTic());
        out.push_back({w.link, WriteWatchEnd({lastTic, sum})});
    }
}

std::vector<twatchsend> twatchfeed::Due(uint32_t nowMs) {
    std::vector<twatchsend> out;
    // The signed difference stays right when the clock wraps: from 0xFFFFFFF0 to 10 is 26 ms,
    // still too early for a round of 50.
    if (watchers.empty() || (rounds && int32_t(nowMs - roundAt) < int32_t(WatchRoundMs))) return out;
    rounds = true;
    roundAt = nowMs;
    // One allowance for all watchers: while the first still needs three pieces, the others get
    // none this round.
    int32_t pieces = WatchPiecesPerRound;
    for (twatch& w : watchers) {
        if (w.fromTic < 0 && !Begin(w, out)) continue;
        // The value goes to one watcher after another, the earliest first.
        while (w.sent < w.value.size() && pieces > 0) {
            const size_t n = std::min(WatchPieceBytes, w.value.size() - w.sent);
            twatchpiece p;
            p.at = uint32_t(w.sent);
            p.bytes.assign(w.value.begin() + long(w.sent), w.value.begin() + long(w.sent + n));
            out.push_back({w.link, WriteWatchPiece(p)});
            w.sent += n;
            --pieces;
        }
        // No commands before the whole value is out, because the watcher breaks the feed on
        // commands that come too soon.
        if (w.sent < w.value.size()) continue;
        // With both size and count at zero, later rounds pass the two tests above and go straight
        // to the commands.
        w.value = {};
        w.sent = 0;
        Commands(w, out);
    }
    return out;
}

// The first reason is kept and later ones are ignored. Nothing leads out of the broken state.
void twatcher::Break(std::string reason) {
    if (state == tstate::broken) return;
    state = tstate::broken;
    why = std::move(reason);
    value = {};
    queued.clear();
}

// Takes in messages without running anything; Run does that. A broken feed still returns true for
// its own kinds of message, so false means only that the message belongs elsewhere. The range test
// relies on the feed's kinds standing together in tnetmsg.
bool twatcher::Received(std::span<const uint8_t> bytes) {
    std::optional<tnetmsg> kind = MessageKind(bytes);
    if (!kind || *kind < tnetmsg::watchBegin || *kind > tnetmsg::watchEnd) return false;
    if (state == tstate::broken) return true;
    switch (*kind) {
        case tnetmsg::watchBegin: {
            std::optional<twatchbegin> b = ReadWatchBegin(bytes);
            if (!b) {
                Break("unreadable start of the match");
            } else if (state != tstate::waiting) {
                Break("a second start of the match");
            } else if (b->bytes > sizeof(tmatch)) {
                Break("the match is larger than any match");
            } else {
                // Commands are numbered from the event after the value, even though they cannot
                // run until it is loaded.
                begin = *b;
                tic = begin.tic;
                queuedFrom = tic + 1;
                state = tstate::loading;
            }
            break;
        }
        case tnetmsg::watchPiece: {
            std::optional<twatchpiece> p = ReadWatchPiece(bytes);
            if (!p) {
                Break("unreadable piece of the match");
            } else if (state != tstate::loading || loaded || p->at != value.size() ||
                       p->at + p->bytes.size() > begin.bytes) {
                // The channel keeps them in order: one out of place was torn or forged.
                Break("a piece of the match out of place");
            } else {
                value.insert(value.end(), p->bytes.begin(), p->bytes.end());
                if (value.size() == begin.bytes) {
                    // Built apart from the world, so a value that fails either test never touches
                    // it.
                    auto m = std::make_unique<tmatch>();
                    if (!MatchFromBytes(value, *m))
                        Break("the match that came is not a match");
                    else if (MatchChecksumOf(*m) != begin.checksum)
                        Break("the match that came differs from the host's");
                    else
                        loaded = std::move(m);
                    // The bytes have served their purpose either way. From here on `loaded` marks
                    // a complete value and turns away further pieces.
                    value = {};
                }
            }
            break;
        }
        case tnetmsg::watchCommands: {
            std::optional<twatchcommands> c = ReadWatchCommands(bytes);
            // The next event not yet received: with 101 at the front and 4 queued, 105. Running a
            // command moves the front up and shortens the queue, so the sum stays the same.
            const int32_t expected = queuedFrom + int32_t(queued.size());
            if (!c) {
                Break("unreadable timer events");
            } else if (state == tstate::waiting || (!loaded && !world) || c->first != expected || lastTic) {
                Break("timer events out of place");
            } else {
                for (twatchcommand& cmd : c->commands) queued.push_back(std::move(cmd));
                // The checksum belongs to the last event of the message: first 101 with 4 commands
                // makes it 104.
                if (c->checksum) checks.emplace_back(c->first + int32_t(c->commands.size()) - 1, c->checksum);
            }
            break;
        }
        case tnetmsg::watchEnd: {
            std::optional<twatchend> e = ReadWatchEnd(bytes);
            if (!e) {
                Break("unreadable end of the match");
            } else if (state == tstate::waiting || e->lastTic > queuedFrom + int32_t(queued.size()) - 1 || lastTic) {
                Break("the end of the match out of place");
            } else {
                // What came after the end (sent before the host knew it) is
                // not run; what ran already left the ended match as it was,
                // so it is held against the end's checksum all the same.
                lastTic = e->lastTic;
                // With lastTic 110 and 108 to 112 queued, three are kept. If the front is already
                // past the end, the count is held at 0. It never grows the queue, as an end beyond
                // the last command was refused above.
                queued.resize(size_t(std::max(0, lastTic - queuedFrom + 1)));
                if (e->checksum) checks.emplace_back(std::max(lastTic, tic), e->checksum);
            }
            break;
        }
        default:
            break;
    }
    return true;
}

// Compares the checksum for exactly this event and discards older ones, since the state they
// describe has passed. `checks` is read from the front only.
void twatcher::Check(int32_t at, uint64_t sum) {
    while (!checks.empty() && checks.front().first <= at) {
        if (checks.front().first == at && checks.front().second != sum) {
            Break("the match went apart from the host's at timer event " + std::to_string(at));
            return;
        }
        checks.pop_front();
    }
}

// Loads a finished value first, even when `most` is 0, then runs queued commands in order. The
// return value counts the commands alone.
int32_t twatcher::Run(int32_t most) {
    if (state == tstate::broken) return 0;
    if (loaded) {
        world = std::make_unique<tmatchworld>(calls, detached);
        world->Adopt(*loaded, begin.tic);
        loaded.reset();
        state = tstate::watching;
        // What a PC that saw the match from its start has drawn: each
        // figure's colours and the room in play.
        if (calls.palettes)
            for (int i = 1; i <= charCount; ++i) calls.palettes(i, chars[i].kind, chars[i].colour);
        if (calls.roomPictures) calls.roomPictures(RoomNo == 2 ? "hos" : "tel", RoomNo == 2);
        // Taken even if no command is waiting, so that Checksum answers for the value itself. The
        // check after it covers an end that came before loading.
        lastSum = world->Checksum();
        Check(tic, lastSum);
    }
    if (!world) return 0;
    int32_t ran = 0;
    while (!queued.empty() && state != tstate::broken && ran < most) {
        const int32_t t = queuedFrom;
        world->Run(AsCommand(queued.front(), t));
        // The host sends only settled events, so each is settled here as soon as it has run.
        world->Settled(t);
        queued.pop_front();
        // Must move together with the pop, as queuedFrom names the event at the front.
        ++queuedFrom;
        tic = t;
        ++ran;
        // The checksum is worked out inside the loop only when there is one to compare; otherwise
        // once, after the last command.
        if (!checks.empty() && checks.front().first <= t) Check(t, world->Checksum());
    }
    if (ran) lastSum = world->Checksum();
    // Catches a checksum that came after its event had run, such as the end's when the queue was
    // already empty.
    if (!checks.empty() && checks.front().first <= tic) Check(tic, lastSum);
    // Only a watching feed can end, so a mismatch found just above stays broken.
    if (state == tstate::watching && lastTic && tic >= lastTic) state = tstate::ended;
    return ran;
}

