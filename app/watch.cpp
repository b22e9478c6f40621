// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/watch.h"

#include <string>

#include "content/lang.h"
#include "app/UZobr.h"
#include "content/roster.h"
#include "content/screens.h"
#include "platform/clock.h"
#include "platform/cp1250.h"
#include "sound/sound.h"
#include "ui/text.h"
#include "world/hooks.h"
#include "world/match.h"

namespace {
bool watching = false;
bool watchedResults = false;  // the results on screen are those of a match watched
bool lineupReplaced = false;  // the watched match's line-up stands in for the players' own
bool fast = false;
bool paused = false;
uint32_t lastTick = 0;
double watchedMs = 0;  // how far into the recording the picture is

// The players' own line-up, put back when the watched results are left.
struct tlineup {
    OneBased<tplayerdef, SlotCount> players;
    std::string soloName;
    int32_t mode = 1, room = 1;
    bool tour = false;
} own;

void (*fileBefore)() = nullptr;
treplay watched;

// Runs the events due by `until`; false once the match has ended.
bool RunDue(double until) {
    for (;;) {
        if (Screen != ScrMatch) return false;
        const int64_t due = ReplayNextTimerAt();
        if (due < 0 || double(due) > until) {
            if (due < 0) {
                // The recording is over (a match cut short): the results follow.
                ReplayNext();
                if (Screen == ScrMatch) {
                    MatchAborted = true;
                    EndMatch();
                    return false;
                }
            }
            return Screen == ScrMatch;
        }
        const treplaystep step = ReplayNext();
        if (step == treplaystep::timer) FlowCalls.advanceMatch();
    }
}

void EndWatching() {
    StopReplay();
    // The versus results are written over the last frame: without the hint.
    FlowCalls.drawScene();
    FlowCalls.drawStatus();
    watching = false;
    FileMatchResultHook = fileBefore;
    watchedResults = true;
}
}  // namespace

void BeginWatching(const treplay& r) {
    if (!lineupReplaced) {
        lineupReplaced = true;
        own.players = PlayerDefs;
        own.soloName = SoloName;
        own.mode = GameMode;
        own.room = RoomNo;
        own.tour = TourBothRooms;
    }
    watchedResults = false;
    if (&r != &watched) watched = r;
    // Watching is not playing: the result is filed once, when it was played.
    fileBefore = FileMatchResultHook;
    FileMatchResultHook = nullptr;
    watching = true;
    fast = paused = false;
    watchedMs = 0;
    lastTick = TickCount();
    Screen = ScrMatch;
    StartReplay(watched);
}

const treplay& ReplayToWatch() { return watchedResults ? watched : LastReplay(); }

bool Watching() { return watching; }

void WatchTimer() {
    const uint32_t now = TickCount();
    const int32_t elapsed = TickDiff(now, lastTick);
    lastTick = now;
    if (!paused && elapsed > 0) watchedMs += double(elapsed) * (fast ? WatchFastFactor : 1);
    if (!RunDue(watchedMs)) {
        EndWatching();
        return;
    }
    FlowCalls.drawScene();
    FlowCalls.drawStatus();
    DrawHintLine(*BackCanvas, paused ? Tr("REPLAY - paused      P go on      F 4x faster      ESC back")
                             : fast ? Tr("REPLAY 4x      F normal speed      P pause      ESC back")
                                    : Tr("REPLAY      F 4x faster      P pause      ESC back"));
    FlowCalls.present();
}

void WatchInput(const tinput& in) {
    if (in.command == tcommand::Back) {
        // The rest of the match is run through unseen and unheard, so the
        // results are those the match ended with.
        auto decided = MatchDecidedHook;
        MatchDecidedHook = nullptr;
        SetPlaySoundHook([](const std::string&, int) {});
        const uint32_t resume = TickCount();
        UseFakeClock(resume);
        RunDue(1e18);
        UseRealClock();
        SetPlaySoundHook(nullptr);
        MatchDecidedHook = decided;
        EndWatching();
    } else if (in.command == tcommand::Faster) {
        fast = !fast;
    } else if (in.command == tcommand::ChangeSide) {
        paused = !paused;
    }
}

void LeaveWatchedResults() {
    watchedResults = false;
    if (!lineupReplaced) return;
    lineupReplaced = false;
    PlayerDefs = own.players;
    SoloName = own.soloName;
    GameMode = own.mode;
    RoomNo = own.room;
    TourBothRooms = own.tour;
}

bool CanWatchAgain() { return !ReplayToWatch().events.empty(); }
