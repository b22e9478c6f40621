// SPDX-License-Identifier: GPL-3.0-or-later
// Watching a running match: a watcher let in at any moment of a match ends
// with the players' checksum, what it lacked for drawing is handed to it,
// a value that came torn, too large or forged is refused before it is
// loaded, and watchers cost the players nothing. Also who is let in to
// watch, and a PC that left joining the next match.
#include <gtest/gtest.h>

#include <map>

#include "content/modes.h"
#include "content/roster.h"
#include "net/lobby.h"
#include "net/matchworld.h"
#include "net/simlink.h"
#include "net/watchfeed.h"
#include "platform/random.h"
#include "world/session.h"
#include "world/state.h"
#include "world/tuning.h"

namespace {
// Puts the global match state at the start of a match with slots 1 to 4 active. Room 3 stands for
// the tour of both rooms, which begins in room 1.
void SetUpMatch(int32_t mode, int32_t room, uint32_t seed) {
    InitRoster();
    for (int s = 1; s <= 4; ++s) {
        PlayerDefs[s].active = true;
        // A mode that names a side puts all four players on it. Otherwise the sides alternate:
        // slots 1 and 3 get side 2, slots 2 and 4 side 1.
        PlayerDefs[s].side = uint8_t(ModeRule(mode).playerSide ? ModeRule(mode).playerSide : 1 + s % 2);
    }
    GameMode = mode;
    RoomNo = room == 3 ? 1 : room;
    TourBothRooms = room == 3;
    // Set before BeginMatch, so that the same seed gives the same match from its first moment on.
    RandSeed = seed;
    BeginMatch(0);
    DropEvents();
}

// What a watcher was asked to draw.
std::map<int32_t, std::pair<int32_t, TColor>> tinted;
// Globals, since the callbacks below capture nothing. Watchers of one run all write here and the
// values outlive the run, so a test that reads them must clear them first.
std::string roomShown;
int32_t endings = 0;

teventcalls WatcherCalls() {
    teventcalls c;
    c.palettes = [](int32_t index, int32_t kind, TColor colour) { tinted[index] = {kind, colour}; };
    c.roomPictures = [](const std::string& name, bool) { roomShown = name; };
    c.ended = [] { ++endings; };
    return c;
}

// The tests fill this by position: {10, 1, 240, 3, {50, 140}, -1, 150} is mode 10 in room 1 for
// 240 timer events with seed 3, watchers coming at 50 and 140, none of them gone, and Esc at 150.
// Moving a field changes the meaning of those lists.
struct tplay {
    int32_t mode = 7, room = 2, tics = 240;
    uint32_t seed = 5;
    std::vector<int32_t> joinAt;  // settled timer events at which a watcher comes
    int32_t goneWatcher = -1;     // this one never takes anything in
    int32_t abortAt = 0;          // the host's Esc
    int32_t endTic = 0;           // the end as the host tells it once all is settled (0: tics)
};

// The sums are both taken at the last timer event. endMs is simulated time, the moment the host
// had settled everything, and stays 0 if that did not happen.
struct tplayed {
    uint64_t hostSum = 0, guestSum = 0;
    uint32_t endMs = 0;
    int32_t hostSettled = 0;
    std::vector<std::unique_ptr<twatcher>> watchers;
};

// Two PCs play over a simulated link (40 ms one way, jitter, loss); the
// host's feed reaches each watcher in order a little later.
tplayed Play(const tplay& p) {
    SetUpMatch(p.mode, p.room, p.seed);
    tplayed out;
    tmatchworld hostWorld({}, true), guestWorld({}, true);
    tnetsession host(hostWorld, 0, 0b11), guest(guestWorld, 1, 0b11);
    for (tnetsession* s : {&host, &guest}) {
        // Slots 1 and 3 are the host's, 2 and 4 the guest's, told alike to both sessions.
        s->Own(1, 0);
        s->Own(2, 1);
        s->Own(3, 0);
        s->Own(4, 1);
        s->StopAfter(p.tics);
    }
    tsimlink link({40, 20, 20, 20}, p.seed);
    twatchfeed feed(7, false, hostWorld, host);
    // A message under way to a watcher; it may be handed over once the simulated clock has reached
    // `at`.
    struct tinflight {
        uint32_t at;
        std::vector<uint8_t> bytes;
    };
    std::vector<std::vector<tinflight>> toWatcher(p.joinAt.size());
    std::vector<bool> admitted(p.joinAt.size());
    for (size_t k = 0; k < p.joinAt.size(); ++k) out.watchers.push_back(std::make_unique<twatcher>(WatcherCalls(), true));
    bool ended = false;
    // Time here is a counter of simulated milliseconds, so nothing really waits and a run can be
    // repeated. The bound, four times the match's length plus 10 seconds, ends a run that is
    // stuck; hostSettled then shows how far it came.
    for (uint32_t now = 0; now < uint32_t(p.tics) * TimerEventMs * 4 + 10000; ++now) {
        for (tdatagram& d : link.Arrived(now)) (d.to == 0 ? host : guest).Receive(d.from, d.bytes, now);
        if (host.RelayDue())
            for (toutgoing& o : host.Outgoing(now)) link.Send(0, o.to, o.bytes, now);
        if (now % TimerEventMs == 0) {
            // The number of the timer event about to run. Presses follow it and not the clock; at
            // 14, for instance, slot 1 (14 % 7 == 0) and slot 2 (14 % 11 == 3) are pressed
            // together.
            const int32_t t = host.CurrentTic() + 1;
            if (t % 7 == 0) host.Press(1);
            if (t % 11 == 3) guest.Press(2);
            if (t % 5 == 1) guest.Press(4);
            host.Tick(now, 1, p.abortAt > 0 && t == p.abortAt);
            guest.Tick(now);
            for (tnetsession* s : {&host, &guest})
                for (toutgoing& o : s->Outgoing(now)) link.Send(s == &host ? 0 : 1, o.to, o.bytes, now);
        }
        for (size_t k = 0; k < p.joinAt.size(); ++k)
            if (!admitted[k] && host.SettledTic() >= p.joinAt[k]) {
                // The settled count stays past joinAt from now on, so without this mark the
                // watcher would be admitted again each millisecond.
                admitted[k] = true;
                // Watcher k gets link 100 + k; the deliveries below take the 100 off again to find
                // its queue.
                feed.Admit(int32_t(100 + k));
            }
        // The end is told once, when the host has settled its last timer event. With endTic set,
        // the feed is told that earlier number, though later commands may have gone out by then.
        if (!ended && host.SettledTic() >= p.tics) {
            ended = true;
            out.endMs = now;
            feed.End(p.endTic ? p.endTic : p.tics);
        }
        // The delay depends on the link alone, so one watcher's messages keep their order while
        // watchers differ: link 100 waits 30 + 2 * 9 = 48 ms, link 104 waits 84 ms, link 105 just
        // 30 ms.
        for (twatchsend& s : feed.Due(now)) toWatcher[size_t(s.link - 100)].push_back({now + 30 + uint32_t(s.link % 7) * 9, s.bytes});
        bool done = ended && guest.SettledTic() >= p.tics;
        for (size_t k = 0; k < p.joinAt.size(); ++k) {
            twatcher& w = *out.watchers[k];
            // Its messages pile up undelivered, and it does not hold back the end of the run.
            if (int32_t(k) == p.goneWatcher) continue;
            // The test for removal does the delivery as well: a message that is due is handed to
            // the watcher and then dropped, a later one stays in the queue.
            std::erase_if(toWatcher[k], [&](const tinflight& f) {
                if (f.at > now) return false;
                EXPECT_TRUE(w.Received(f.bytes));
                return true;
            });
            w.Run();
            // A broken watcher counts as finished too, so a failure comes back to the test at once
            // for it to look at, without running to the time limit.
            if (w.State() != twatcher::tstate::ended && w.State() != twatcher::tstate::broken) done = false;
        }
        if (done) break;
    }
    out.hostSettled = host.SettledTic();
    out.hostSum = host.SettledChecksum(p.tics);
    out.guestSum = guest.SettledChecksum(p.tics);
    return out;
}
}  // namespace

TEST(NetWatch, AWatcherFromAnyMomentEndsWithThePlayersChecksum) {
    struct tcase {
        const char* what;
        tplay play;
    };
    const tcase cases[] = {
        {"the brawl in the pub, from the start, the middle, near and at the end",
         {7, 2, 240, 5, {0, 120, 238, 240}}},
        {"training on the tour of both rooms", {1, 3, 400, 9, {10, 399}}},
        {"the host's Esc ends it early", {10, 1, 240, 3, {50, 140}, -1, 150}},
        {"Esc, and the end told only after later timer events went out", {10, 1, 240, 3, {20, 140, 200}, -1, 150, 150}},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.what);
        tplayed r = Play(c.play);
        ASSERT_EQ(r.hostSettled, c.play.tics);
        // Two sums left at 0 would agree as well; this keeps the next comparison from passing on
        // nothing.
        ASSERT_NE(r.hostSum, 0u);
        EXPECT_EQ(r.hostSum, r.guestSum);
        for (size_t k = 0; k < r.watchers.size(); ++k) {
            SCOPED_TRACE(testing::Message() << "watcher joining at " << c.play.joinAt[k]);
            twatcher& w = *r.watchers[k];
            // Must hold before World() is used below, as a watcher that has not loaded a value has
            // none.
            ASSERT_EQ(w.State(), twatcher::tstate::ended) << w.Why();
            // Admission follows settlement, so a watcher starts at the moment it asked for or a
            // little later, not earlier.
            EXPECT_GE(w.FromTic(), c.play.joinAt[k]);
            EXPECT_EQ(w.Checksum(), r.hostSum);
            EXPECT_EQ(w.World()->Value().matchAborted, c.play.abortAt > 0);
            if (c.play.endTic) continue;  // what a watcher ran past the end varies
            EXPECT_EQ(w.Tic(), c.play.tics);
            // The log starts after the value the watcher was given: one that began at 120 of 240
            // must hold 120 commands. A command run twice, or a guess later taken back, would make
            // it longer.
            EXPECT_EQ(int32_t(w.World()->Log().size()), c.play.tics - w.FromTic()) << "settled commands only, each once";
        }
    }
}

TEST(NetWatch, AWatcherIsHandedWhatItWouldHaveSeenDrawn) {
    // It never saw the room built nor the figures come: it is handed the
    // room in play and every figure's colours.
    for (auto [room, pictures] : {std::pair{1, "tel"}, std::pair{2, "hos"}}) {
        SCOPED_TRACE(pictures);
        // Left over from the round before, the colours could satisfy the checks for this room
        // although nothing was handed over.
        tinted.clear();
        roomShown.clear();
        tplayed r = Play({5, room, 200, 9, {150}});
        twatcher& w = *r.watchers[0];
        ASSERT_EQ(w.State(), twatcher::tstate::ended) << w.Why();
        EXPECT_EQ(roomShown, pictures);
        const tmatch& m = w.World()->Value();
        // With no figures the loop below would check nothing and pass. Figures are counted from 1.
        ASSERT_GT(m.charCount, 0);
        for (int i = 1; i <= m.charCount; ++i) {
            ASSERT_TRUE(tinted.count(i)) << "figure " << i;
            EXPECT_EQ(tinted[i].first, m.chars[i].kind);
            EXPECT_EQ(tinted[i].second, m.chars[i].colour);
        }
    }
}

TEST(NetWatch, WatchersCostThePlayersNothing) {
    // The same match with no watcher, and with ten of which one takes in
    // nothing at all: the players' match and its pace are the same.
    tplayed alone = Play({7, 2, 200, 11, {}});
    // The gone watcher is number 4, the one that joins at 40.
    tplayed watched = Play({7, 2, 200, 11, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}, 4});
    EXPECT_EQ(alone.hostSum, watched.hostSum);
    // Equal sums show the same match; equal end times show that it was not slowed by a single
    // simulated millisecond.
    EXPECT_EQ(alone.endMs, watched.endMs);
    for (size_t k = 0; k < watched.watchers.size(); ++k) {
        if (k == 4) continue;
        EXPECT_EQ(watched.watchers[k]->Checksum(), watched.hostSum) << "watcher " << k;
    }
    // It was admitted, but as nothing was handed to it, it is still at its first state.
    EXPECT_EQ(watched.watchers[4]->State(), twatcher::tstate::waiting);
}

namespace {
// A match value and its feed's messages, to be spoilt one way or another.
struct tfeedbytes {
    twatchbegin begin;
    std::vector<uint8_t> value;
    // Cuts the value as it is at the call, so a case that spoils the bytes must do so before
    // asking for the pieces. A value of 2 * WatchPieceBytes + 5 bytes gives two full pieces and
    // one of 5 bytes, each with its offset.
    std::vector<std::vector<uint8_t>> Pieces() const {
        std::vector<std::vector<uint8_t>> out;
        for (size_t at = 0; at < value.size(); at += WatchPieceBytes) {
            twatchpiece p;
            p.at = uint32_t(at);
            p.bytes.assign(value.begin() + long(at), value.begin() + long(std::min(value.size(), at + WatchPieceBytes)));
            out.push_back(WriteWatchPiece(p));
        }
        return out;
    }
};

// A real match after 30 timer events, with size and checksum that agree with it. As the value
// stands at 30, the first command to follow it is number 31.
tfeedbytes SomeMatch() {
    SetUpMatch(7, 2, 21);
    for (int t = 0; t < 30; ++t) {
        uint8_t press = uint8_t(1 + t % 4);
        tticcmd c;
        // The span points at the local press and holds no copy, so press has to live until
        // RunTicAgain is done.
        c.presses = std::span<const uint8_t>(&press, 1);
        c.steps = 1;
        RunTicAgain(c);
    }
    tmatch m;
    MatchSaveTo(m);
    tfeedbytes f;
    f.value = MatchBytes(m);
    f.begin = {3, 30, uint32_t(f.value.size()), MatchChecksumOf(m)};
    return f;
}

// A message with the single command for timer event `first`: one step, no Esc, slot 2 pressed.
std::vector<uint8_t> OneCommand(int32_t first) {
    twatchcommands c;
    c.first = first;
    c.commands.push_back({1, false, {2}});
    return WriteWatchCommands(c);
}
}  // namespace

TEST(NetWatch, ATornForgedOrOversizedValueIsRefusedBeforeItIsLoaded) {
    const tfeedbytes good = SomeMatch();
    // The cases below reach for messages 1 and 2 by number. More than two pieces' worth makes both
    // of them full pieces, with at least one more behind them.
    ASSERT_GT(good.value.size(), 2 * WatchPieceBytes) << "the value must come in several pieces";
    struct tcase {
        const char* what;
        std::function<std::vector<std::vector<uint8_t>>()> messages;
        bool loads;           // the value is taken in
        // Follows `loads` unless given. The skipped timer event is the case that gives both: its
        // value loads, then the feed breaks.
        bool lasts = loads;   // and nothing after it breaks the feed
    };
    // Wraps a spoiling function so that each case works on a fresh copy of the good feed and an
    // empty list of messages; no case sees another's damage.
    auto with = [&](auto spoil) {
        return [=] {
            tfeedbytes f = good;
            std::vector<std::vector<uint8_t>> m;
            spoil(f, m);
            return m;
        };
    };
    // Puts the announcement at index 0 and the pieces from index 1 on, which the cases that erase
    // or swap rely on.
    auto whole = [](const tfeedbytes& f, std::vector<std::vector<uint8_t>>& m) {
        m.push_back(WriteWatchBegin(f.begin));
        for (auto& p : f.Pieces()) m.push_back(p);
    };
    const tcase cases[] = {
        {"whole and in order", with([&](tfeedbytes& f, auto& m) {
             whole(f, m);
             m.push_back(OneCommand(31));
         }),
         true},
        {"a piece missing", with([&](tfeedbytes& f, auto& m) {
             whole(f, m);
             // Takes out the second piece, so the third arrives with an offset beyond the bytes
             // received so far.
             m.erase(m.begin() + 2);
         }),
         false},
        {"pieces swapped", with([&](tfeedbytes& f, auto& m) {
             whole(f, m);
             std::swap(m[1], m[2]);
         }),
         false},
        {"a piece running past the size announced", with([&](tfeedbytes& f, auto& m) {
             // The pieces still carry the full value, 10 bytes more than announced.
             f.begin.bytes -= 10;
             whole(f, m);
         }),
         false},
        {"larger than any match", with([&](tfeedbytes& f, auto& m) {
             f.begin.bytes = uint32_t(sizeof(tmatch) + 1);
             whole(f, m);
         }),
         false},
        {"one byte changed on the way", with([&](tfeedbytes& f, auto& m) {
             // Flips one bit in the middle. Size and offsets still fit, so the change has to be
             // noticed from the content.
             f.value[f.value.size() / 2] ^= 0x10;
             whole(f, m);
         }),
         false},
        {"shorter than the match it says it holds", with([&](tfeedbytes& f, auto& m) {
             f.value.resize(f.value.size() - sizeof(tevent));
             // The announced size is shortened along with the value, so the pieces add up and
             // counting bytes alone finds nothing wrong.
             f.begin.bytes = uint32_t(f.value.size());
             whole(f, m);
         }),
         false},
        {"a figure count past the list, with a checksum to match", with([&](tfeedbytes& f, auto& m) {
             tmatch bad;
             // ASSERT_TRUE leaves the function it stands in with a plain return, which works here
             // because this lambda returns nothing.
             ASSERT_TRUE(MatchFromBytes(f.value, bad));
             bad.chars[1].index = 0;  // names no figure: the rules would look it up
             f.value = MatchBytes(bad);
             // Worked out again from the changed match, so the checksum agrees and it takes a
             // check of the fields themselves to refuse the value.
             f.begin.checksum = MatchChecksumOf(bad);
             whole(f, m);
         }),
         false},
        {"timer events before the value", with([&](tfeedbytes& f, auto& m) {
             m.push_back(WriteWatchBegin(f.begin));
             // 31 is the right number to follow the value, but no piece of the value has come yet.
             m.push_back(OneCommand(31));
         }),
         false},
        {"a timer event skipped", with([&](tfeedbytes& f, auto& m) {
             whole(f, m);
             // After a value at 30 the next command must be 31; 32 leaves a gap, and running on
             // would give a different match.
             m.push_back(OneCommand(32));
         }),
         true, false},
        {"a second start", with([&](tfeedbytes& f, auto& m) {
             m.push_back(WriteWatchBegin(f.begin));
             whole(f, m);
         }),
         false},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.what);
        twatcher w({}, false);
        for (const std::vector<uint8_t>& m : c.messages()) {
            // Each message reads well on its own, so Received accepts even the spoilt feeds; the
            // refusal shows afterwards in the state and in Why().
            EXPECT_TRUE(w.Received(m));
            w.Run();
        }
        EXPECT_EQ(w.World() != nullptr, c.loads);
        if (c.lasts) {
            EXPECT_EQ(w.State(), twatcher::tstate::watching) << w.Why();
            // The value's 30 timer events and the one command after it.
            EXPECT_EQ(w.Tic(), 31);
        } else {
            EXPECT_EQ(w.State(), twatcher::tstate::broken);
            EXPECT_FALSE(w.Why().empty());
        }
    }
}

TEST(NetWatch, TheValueGoesThroughBytesUnchanged) {
    // Every mode in both rooms, a while into the match: the bytes make the
    // very same match, and the checks take every real one.
    for (int32_t mode = 1; mode <= ModeCount; ++mode)
        for (int32_t room = 1; room <= 2; ++room) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " room " << room);
            // Different for each pair, as the room stays below 7: mode 2 in room 1 gets 15, mode 2
            // in room 2 gets 16.
            SetUpMatch(mode, room, uint32_t(mode * 7 + room));
            for (int t = 0; t < 60; ++t) {
                uint8_t press = uint8_t(1 + t % 4);
                tticcmd c;
                // A press at each third timer event: slot 1 at 0, slot 4 at 3, slot 3 at 6, slot 2
                // at 9. On the others the span is empty.
                c.presses = std::span<const uint8_t>(&press, t % 3 == 0 ? 1 : 0);
                c.steps = 1 + t % 2;
                RunTicAgain(c);
            }
            tmatch m;
            MatchSaveTo(m);
            auto back = std::make_unique<tmatch>();
            ASSERT_TRUE(MatchFromBytes(MatchBytes(m), *back));
            // Compared with the running match, not with the saved copy, so a field lost in saving
            // shows as well as one lost in the bytes.
            EXPECT_EQ(MatchChecksumOf(*back), MatchChecksum());
            EXPECT_LE(MatchBytes(m).size(), MaxWatchValueBytes);
        }
}

TEST(NetWatch, TheFeedsMessagesReadBackAndRefuseWhatIsOutOfRange) {
    twatchcommands c;
    c.first = 41;
    c.checksum = 0x1234;
    // These are timer events 41, 42 and 43: a step without presses, an Esc with no steps whose
    // presses must keep the order 3, 1, and slot 10, the highest allowed.
    c.commands = {{1, false, {}}, {0, true, {3, 1}}, {4, false, {10}}};
    auto back = ReadWatchCommands(WriteWatchCommands(c));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->first, 41);
    EXPECT_EQ(back->commands, c.commands);
    EXPECT_EQ(back->checksum, 0x1234u);

    struct tcase {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> noCommand = WriteWatchCommands({5, {}, 0});
    std::vector<uint8_t> slotEleven = WriteWatchCommands({5, {{1, false, {11}}}, 0});
    std::vector<uint8_t> escWithSteps = WriteWatchCommands({5, {{2, true, {}}}, 0});
    std::vector<uint8_t> cut = WriteWatchCommands(c);
    cut.pop_back();
    std::vector<uint8_t> longer = WriteWatchEnd({9, 1});
    longer.push_back(0);
    const tcase refused[] = {
        {"no command", noCommand}, {"a slot past ten", slotEleven}, {"Esc with steps", escWithSteps},
        {"cut short", cut},        {"a byte too many", longer},
    };
    // Both readers get each sample, so a message of one kind must not pass for the other either.
    for (const tcase& r : refused) {
        SCOPED_TRACE(r.what);
        EXPECT_FALSE(ReadWatchCommands(r.bytes));
        EXPECT_FALSE(ReadWatchEnd(r.bytes));
    }
    EXPECT_FALSE(ReadWatchBegin(WriteWatchBegin({1, 1, 0, 1}))) << "an empty value";
    EXPECT_FALSE(ReadWatchBegin(WriteWatchBegin({1, 1, MaxWatchValueBytes + 1, 1})));
    EXPECT_FALSE(ReadWatchPiece(WriteWatchPiece({0, {}}))) << "an empty piece";
    // One byte over the limit is refused, while the next line takes a piece of exactly the limit;
    // together they pin the boundary.
    EXPECT_FALSE(ReadWatchPiece(WriteWatchPiece({0, std::vector<uint8_t>(WatchPieceBytes + 1)})));
    EXPECT_TRUE(ReadWatchPiece(WriteWatchPiece({0, std::vector<uint8_t>(WatchPieceBytes)})));
}

TEST(NetWatch, AWatcherRunsOneCommandATimerEventUnlessItIsBehind) {
    struct tcase {
        int32_t queued, run;
    };
    // Up to three waiting commands, one is run. Beyond that, all but two are run at once: 4 gives
    // 2 and 20 gives 18, which leaves a small reserve against uneven arrival.
    for (tcase c : {tcase{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {20, 18}}) EXPECT_EQ(WatchRunNow(c.queued), c.run) << c.queued;
    // Commands arriving in rounds of two or three, every other timer event:
    // the match never stands still once it has moved, nor jumps.
    int32_t queued = 0, still = 0, most = 0;
    bool moved = false;
    for (int32_t t = 0; t < 200; ++t) {
        // Five commands come in five timer events, as many as are run. The queue goes 2, 1, 3, 2,
        // 1 before each run and is then empty, so it does not reach the 4 at which two would be
        // run.
        if (t % 5 == 0) queued += 2;
        if (t % 5 == 2) queued += 3;
        const int32_t run = WatchRunNow(queued);
        queued -= run;
        most = std::max(most, run);
        // Waiting for the first command is no standstill; timer events without a run count from
        // the first move on.
        if (moved && run == 0) ++still;
        moved = moved || run > 0;
    }
    EXPECT_EQ(most, 1);
    EXPECT_EQ(still, 0);
}

namespace {
constexpr const char* Code = "ACD47KMNPQ";

struct tlobbyrun {
    tgaterules rules{100, 5, 60000, 0};
    // Built from `rules`, which must therefore stay declared above it: members are initialised in
    // the order of declaration.
    tlobbyhost lobby{tgate(Code, "1.0", 7, rules)};
    uint32_t now = 1000;
    std::map<int32_t, tlobbyguest> guests;
    // Greets from `link` with `code`, and hands every PC what came.
    void Greet(int32_t link, const char* code = Code) {
        // The link number doubles as the sender's address, so each link counts as a different
        // address.
        lobby.Received(link, uint64_t(link), WriteHello({"1.0", 7, code, "pc"}), now);
        Pump();
    }
    void Pump() {
        // Moves the clock on before asking for what is due, so that an answer held back, such as
        // the one to a wrong code, comes out in the same call.
        now += 200;
        for (const tlobbysend& s : lobby.Due(now)) guests[s.link].Received(s.bytes);
    }
    void ClaimFrom(int32_t link, uint8_t key) {
        lobby.Received(link, uint64_t(link), WriteClaim({key, true, 1, "Hrac"}), now);
        Pump();
    }
};
}  // namespace

TEST(NetWatch, WhileAMatchRunsUpToTenPCsAreLetInToWatchAndTakeNoSlot) {
    tlobbyrun r;
    r.Greet(1);
    r.ClaimFrom(1, 1);
    ASSERT_EQ(r.guests[1].peer, 1);
    r.lobby.SetMatchRunning(true);
    r.Greet(50, "ACD47KMNPX");
    ASSERT_TRUE(r.guests[50].refused) << "the code is checked all the same";
    EXPECT_EQ(r.guests[50].refused->reason, trefusal::wrongCode);
    // Ten links, 2 to 11. A number of MaxPeers or more marks a PC that watches; players have
    // numbers below it.
    for (int32_t link = 2; link <= 11; ++link) {
        r.Greet(link);
        EXPECT_GE(r.guests[link].peer, MaxPeers) << "link " << link;
        EXPECT_TRUE(r.lobby.Watcher(link));
    }
    r.Greet(12);
    ASSERT_TRUE(r.guests[12].refused);
    EXPECT_EQ(r.guests[12].refused->reason, trefusal::matchRunning);
    r.ClaimFrom(2, 1);
    EXPECT_EQ(r.guests[2].slotOfKey[1], 0) << "a watcher takes no slot";
    // The one slot taken is that of link 1, claimed before the match began.
    EXPECT_EQ(r.lobby.FreeSlots(), NetSlots - 1);
    EXPECT_EQ(r.lobby.Members(), 0b11u) << "watchers are no members of the match";

    // The match is over: watchers play in the next one, as far as numbers go.
    r.lobby.Closed(3);
    r.lobby.SetMatchRunning(false);
    // Closing a link and ending the match send nothing by themselves here; the PCs learn their new
    // numbers from this round.
    r.Pump();
    // Nine watchers, eight numbers free: the last one watches on.
    for (int32_t link = 2; link <= 11; ++link) {
        if (link == 3) continue;
        const bool plays = link < 11;
        EXPECT_EQ(r.guests[link].peer < MaxPeers, plays) << "link " << link;
        EXPECT_EQ(r.lobby.Watcher(link), !plays) << "link " << link;
    }
    // The very claim that was turned down during the match, now from a PC that plays.
    r.ClaimFrom(2, 1);
    EXPECT_NE(r.guests[2].slotOfKey[1], 0);
    // Slots are numbered from 1 with 0 for none, while the list starts at 0, hence the - 1.
    EXPECT_EQ(r.guests[2].lineup.slots[size_t(r.guests[2].slotOfKey[1] - 1)].peer, r.guests[2].peer);
}

TEST(NetWatch, APCThatLeftJoinsTheNextMatchAndTakesSlotsAgain) {
    tlobbyrun r;
    r.lobby.ClaimOwn({1, true, 1, "Host"});
    r.Greet(1);
    r.Greet(2);
    r.ClaimFrom(1, 1);
    r.ClaimFrom(1, 2);
    r.ClaimFrom(2, 1);
    const uint8_t before = r.guests[1].slotOfKey[1];
    ASSERT_NE(before, 0);
    // PC 1 drops out during the match: its slots are free again, nobody
    // else's moved.
    r.lobby.SetMatchRunning(true);
    r.lobby.Closed(1);
    r.Pump();
    const tlineup& l = r.guests[2].lineup;
    for (const tlineslot& s : l.slots) EXPECT_FALSE(s.active && s.peer == 1) << "no slot left to a PC that is gone";
    // Four slots were taken: one by the host, two by PC 1, one by PC 2. Without PC 1 two remain
    // taken.
    EXPECT_EQ(r.lobby.FreeSlots(), NetSlots - 2);
    r.lobby.SetMatchRunning(false);
    // It comes back on a new connection between matches: a PC that plays,
    // with its keys' slots as before where they are free.
    r.guests.erase(1);
    // Link and address are both new, so the old slot below has to come back without either of them
    // matching.
    r.Greet(7);
    EXPECT_GT(r.guests[7].peer, 0);
    EXPECT_LT(r.guests[7].peer, MaxPeers);
    r.ClaimFrom(7, 1);
    r.ClaimFrom(7, 2);
    EXPECT_EQ(r.guests[7].slotOfKey[1], before);
    EXPECT_NE(r.guests[7].slotOfKey[2], 0);
    EXPECT_EQ(r.lobby.FreeSlots(), NetSlots - 4);
    // The host's bit 0 is masked out. The returning PC's number is read from its guest, as it need
    // not be the one it had.
    EXPECT_EQ(r.lobby.Members() & ~1u, (1u << r.guests[7].peer) | (1u << r.guests[2].peer));
}
