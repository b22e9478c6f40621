// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Watching a running match from another PC. A PC let in while a match runs
// (net/lobby.h) owns no slot and sends no presses: the host sends it the
// match as it stood after the last settled timer event, in pieces over the
// reliable channel, and then every settled timer event's command as it
// settles. The watcher checks the value whole (its size, then its checksum
// and its ranges) before it loads it, and runs only settled commands, so it
// never goes back; it ends with the players' checksum.
//
// The host's side never waits for a watcher: what it sends is paced (a few
// pieces of a value per timer event for all watchers together, one message
// of commands per watcher), so a watcher that is slow, or gone until its
// connection times out, costs the players nothing but that.
#include <cstdint>
#include <algorithm>
#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "net/matchworld.h"
#include "net/protocol.h"
#include "net/session.h"

// The host sends value pieces to its watchers this often, this many at once
// (for all together: a value of 60 KB takes about a second to go out).
constexpr uint32_t WatchRoundMs = 50;
constexpr int32_t WatchPiecesPerRound = 3;

struct twatchsend {
    int32_t link = 0;
    std::vector<uint8_t> bytes;  // over the reliable channel
};

// The host's side: the match its session plays, fed to every watcher.
class twatchfeed {
public:
    // `match`: the game's number of the match being played; `colourBlind`:
    // the set of figure colours it is played with.
    twatchfeed(uint16_t match, bool colourBlind, const tmatchworld& world, const tnetsession& session)
        : match(match), colourBlind(colourBlind), world(world), session(session) {}

    // A watcher let in on `link` gets the match from the last settled timer
    // event on.
    void Admit(int32_t link);
    void Drop(int32_t link);
    bool Has(int32_t link) const;
    // The match is over after this timer event: each watcher is told once
    // it has every command up to it.
    void End(int32_t lastTic);
    // What goes out now.
    std::vector<twatchsend> Due(uint32_t nowMs);

    int32_t Watchers() const { return int32_t(watchers.size()); }
    // Every watcher has been sent the end.
    bool AllEnded() const;

private:
    struct twatch {
        int32_t link = 0;
        int32_t fromTic = -1;         // the value's timer event (-1: not taken yet)
        std::vector<uint8_t> value;
        size_t sent = 0;              // bytes of the value sent
        int32_t nextTic = 0;          // the next command it needs
        bool endSent = false;
    };
    bool Begin(twatch& w, std::vector<twatchsend>& out);
    void Commands(twatch& w, std::vector<twatchsend>& out);

    uint16_t match;
    bool colourBlind;
    const tmatchworld& world;
    const tnetsession& session;
    std::vector<twatch> watchers;  // in the order they came
    int32_t lastTic = 0;           // 0 while the match runs
    uint32_t roundAt = 0;
    bool rounds = false;
};

// How many of the commands waiting a watcher runs at a timer event of its
// own: they come in rounds, so it keeps one or two in hand and runs one a
// timer event, the match moving at an even pace; further behind (just
// loaded, or after a stall) it catches up at once.
constexpr int32_t WatchRunNow(int32_t queued) { return queued <= 3 ? std::min(queued, 1) : queued - 2; }

// The watcher's side.
class twatcher {
public:
    enum class tstate : uint8_t { waiting, loading, watching, ended, broken };
    // `calls` carry out what the match does (sounds, pictures, the end);
    // `detached` as tmatchworld's (several PCs in one process).
    twatcher(const teventcalls& calls, bool detached) : calls(calls), detached(detached) {}
    // What carries out the match's events, and whether it shares the
    // process with other PCs, until the value is loaded.
    void SetCalls(const teventcalls& c, bool d) {
        calls = c;
        detached = d;
    }

    // A message from the host; false when it is none of the feed's. A
    // message out of place breaks the feed (State, Why).
    bool Received(std::span<const uint8_t> bytes);
    // Loads the value once it came whole and checked, then runs the first
    // `most` commands that came. Returns the timer events run.
    int32_t Run(int32_t most = std::numeric_limits<int32_t>::max());
    // Commands that came and were not run yet.
    int32_t Queued() const { return int32_t(queued.size()); }

    tstate State() const { return state; }
    // The value came whole and checked: the next Run loads it.
    bool ValueReady() const { return loaded != nullptr || world != nullptr; }
    // What broke the feed, for the player.
    const std::string& Why() const { return why; }
    uint16_t MatchNo() const { return begin.match; }
    // The host's set of figure colours, which the watched match is played with.
    bool ColourBlind() const { return begin.colourBlind; }
    // The timer event the value was after, and the last one run.
    int32_t FromTic() const { return begin.tic; }
    int32_t Tic() const { return tic; }
    // The match's last timer event once the host said it (0: not yet).
    int32_t LastTic() const { return lastTic; }
    // Bytes of the value that came, of all.
    size_t ValueCame() const { return value.size(); }
    size_t ValueBytes() const { return begin.bytes; }
    uint64_t Checksum() const { return world ? lastSum : 0; }
    // The watched match (none before the value is loaded).
    tmatchworld* World() { return world.get(); }

private:
    void Break(std::string reason);
    void Check(int32_t at, uint64_t sum);

    teventcalls calls;
    bool detached;
    tstate state = tstate::waiting;
    std::string why;
    twatchbegin begin;
    std::vector<uint8_t> value;
    std::unique_ptr<tmatch> loaded;  // checked, not yet taken into the world
    std::unique_ptr<tmatchworld> world;
    std::deque<twatchcommand> queued;
    int32_t queuedFrom = 0;  // the timer event of queued.front()
    std::deque<std::pair<int32_t, uint64_t>> checks;  // the host's checksums to compare, by timer event
    int32_t tic = 0, lastTic = 0;
    uint64_t lastSum = 0;
};
