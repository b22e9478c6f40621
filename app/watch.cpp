// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/watch.h"

#include <algorithm>
#include <string>

#include "content/lang.h"
#include "app/UZobr.h"
#include "content/roster.h"
#include "content/screens.h"
#include "gfx/between.h"
#include "gfx/colours.h"
#include "platform/clock.h"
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

// The recording's last command, from its start: a jump forward stops short
// of it, so the end is still seen.
double LastCommandMs() {
    double t = 0;
    for (size_t k = 1; k < watched.commands.size(); ++k) t += watched.commands[k].gapMs;
    return t;
}

// To `to` ms into the recording, unheard: forward from here, back from the start.
void JumpTo(double to) {
    to = std::clamp(to, 0.0, std::max(0.0, LastCommandMs() - 1));
    DropEvents();
    if (to < watchedMs) {
        nextCommand = 0;
        nextDueMs = watched.commands.empty() ? 0 : watched.commands[0].gapMs;
        lastStepMs = -1;
        BeginReplayedMatch(watched);
    }
    watchedMs = to;
    // The effects of the moment left are short: they end by themselves.
    RunDue(to, UnseenEventCalls());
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

bool WatchedResultsShown() { return watchedResults; }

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
    DrawReplayMark(*BackCanvas);
    FlowCalls.present();
}

void DrawReplayMark(TCanvas& canvas) {
    // A red plate in the corner the status lines leave free: nobody takes
    // the match for one being played, and its pace is read at a glance.
    const std::string replay = Tr("REPLAY");
    const std::string pace = paused ? TrC("replay", "paused")
                                    : Fill(Tr("{factor}x"), {{"factor", std::to_string(fast ? WatchFastFactor : 1)}});
    TextCanvas = &canvas;
    canvas.Font.Bold = true;
    canvas.Font.Size = 12;
    const int gap = 12, left = 10, top = 10, pad = 8;
    const int width = canvas.TextWidth(replay) + gap + canvas.TextWidth(pace);
    const int height = canvas.TextHeight("Ag");
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = RGBHex(0xA00000);
    canvas.Pen.Color = RGBHex(0xFFFFFF);
    canvas.Pen.Width = 2;
    canvas.Rectangle(left, top, left + width + 2 * pad, top + height + pad);
    DrawShadowText(left + pad, top + pad / 2, replay, 12, 1, 1, clBlack, RGBHex(0xFFFFFF));
    // A paused picture stands still: the word blinks so it is not taken for a hang.
    if (!paused || TickCount() % 1000 < 600)
        DrawShadowText(left + pad + width - canvas.TextWidth(pace), top + pad / 2, pace, 12, 1, 1, clBlack,
                       RGBHex(0xFFFF40));
    const std::string keys = paused ? Tr("P - go on      F - 4x faster      arrows - 5 s      Esc - back to the results")
                             : fast ? Tr("F - normal speed      P - pause      arrows - 5 s      Esc - back to the results")
                                    : Tr("F - 4x faster      P - pause      arrows - 5 s      Esc - back to the results");
    canvas.Font.Size = 8;
    const int keysWidth = canvas.TextWidth(keys);
    // The keys need ground of their own over the moving match.
    canvas.Brush.Color = clBlack;
    canvas.FillRect({400 - keysWidth / 2 - 8, 562, 400 + keysWidth / 2 + 9, 587});
    DrawHintLine(canvas, keys);
}

void WatchInput(const tinput& in) {
    if (in.command == tcommand::Back) {
        // The rest of the match is run through unseen and unheard, so the
        // results are those the match ended with.
        DropEvents();
        RunDue(1e18, UnseenEventCalls());
        EndWatching();
    } else if (in.command == tcommand::Left || in.command == tcommand::Right) {
        JumpTo(watchedMs + (in.command == tcommand::Left ? -WatchJumpMs : WatchJumpMs));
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
