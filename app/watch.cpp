// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/watch.h"

#include <algorithm>
#include <string>

#include "content/lang.h"
#include "app/UZobr.h"
#include "content/roster.h"
#include "content/screens.h"
#include "gfx/between.h"
#include "platform/clock.h"
#include "platform/cp1250.h"
#include "sound/sound.h"
#include "ui/text.h"
#include "world/session.h"

namespace {
bool watching = false;
bool watchedResults = false;  // the results on screen are those of a match watched
bool lineupReplaced = false;  // the watched match's line-up stands in for the players' own
bool fast = false;
bool paused = false;
uint32_t lastTick = 0;
double watchedMs = 0;  // how far into the recording the picture is

// The players' own line-up and match, put back when the watched results are left.
struct tlineup {
    OneBased<tplayerdef, SlotCount> players;
    std::string soloName;
} own;
tmatch ownMatch;

treplay watched;
size_t nextCommand = 0;
double nextDueMs = 0;  // when the next command is due, from the recording's start
double lastStepMs = -1;  // when the last timer event's command ran, from the start

// Watching is not playing: the result was filed when the match was played.
teventcalls WatchEventCalls() {
    teventcalls c = GameEventCalls();
    c.filed = nullptr;
    return c;
}

// Run through unseen and unheard: only what the last frame and the end need.
teventcalls UnseenEventCalls() {
    const teventcalls game = GameEventCalls();
    teventcalls c;
    c.palettes = game.palettes;
    c.roomPictures = game.roomPictures;
    c.ended = game.ended;
    return c;
}

void RunCommand(const teventcalls& calls) {
    const tticcmd cmd = ReplayCommand(watched, nextCommand);
    RunTic(cmd);
    CarryOutEvents(calls);
    if (!cmd.abort) lastStepMs = nextDueMs;
    if (++nextCommand < watched.commands.size()) {
        nextDueMs += watched.commands[nextCommand].gapMs;
        // The pictures go towards the step the recording takes next, its
        // presses included.
        const tticcmd next = ReplayCommand(watched, nextCommand);
        ForeseeNextStep(next.presses, next.abort ? 0 : 1);
    }
}

// Runs the commands due by `until`; false once the match has ended.
bool RunDue(double until, const teventcalls& calls) {
    while (Screen == ScrMatch) {
        if (nextCommand >= watched.commands.size()) {
            // The recording is over (a match cut short): the results follow.
            tticcmd giveUp;
            giveUp.abort = true;
            RunTic(giveUp);
            CarryOutEvents(calls);
            break;
        }
        if (nextDueMs > until) return true;
        RunCommand(calls);
    }
    return false;
}

void EndWatching() {
    // The versus results are written over the last frame: without the hint.
    FlowCalls.drawScene();
    FlowCalls.drawStatus();
    watching = false;
    watchedResults = true;
}
}  // namespace

void BeginWatching(const treplay& r) {
    if (!lineupReplaced) {
        lineupReplaced = true;
        own.players = PlayerDefs;
        own.soloName = SoloName;
        MatchSaveTo(ownMatch);
    }
    watchedResults = false;
    if (&r != &watched) watched = r;
    watching = true;
    fast = paused = false;
    watchedMs = 0;
    lastTick = TickCount();
    nextCommand = 0;
    nextDueMs = watched.commands.empty() ? 0 : watched.commands[0].gapMs;
    lastStepMs = -1;
    Screen = ScrMatch;
    BeginReplayedMatch(watched);
    CarryOutEvents(WatchEventCalls());
}

const treplay& ReplayToWatch() { return watchedResults ? watched : LastReplay(); }

bool Watching() { return watching; }

double WatchStepFraction(uint32_t now) {
    if (!watching || lastStepMs < 0 || MatchOver || Match.ended) return 0;
    const int32_t since = paused ? 0 : std::max(TickDiff(now, lastTick), 0);
    const double at = watchedMs + double(since) * (fast ? WatchFastFactor : 1);
    return std::clamp((at - lastStepMs) / StepIntervalMs, 0.0, 1.0);
}

void WatchTimer() {
    const uint32_t now = TickCount();
    const int32_t elapsed = TickDiff(now, lastTick);
    lastTick = now;
    if (!paused && elapsed > 0) watchedMs += double(elapsed) * (fast ? WatchFastFactor : 1);
    if (!RunDue(watchedMs, WatchEventCalls())) {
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
        DropEvents();
        RunDue(1e18, UnseenEventCalls());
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
    MatchLoadFrom(ownMatch);
}

bool CanWatchAgain() { return !ReplayToWatch().commands.empty(); }
