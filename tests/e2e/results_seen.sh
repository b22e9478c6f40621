#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Players hammer their keys to the very end of a match. Keys and clicks sent
# during the freeze after a decision (and during the short wait after Esc)
# must not close the results screen: it is still showing a second later,
# and only Esc pressed once they have been seen leads back to the menu. The
# frozen last frame carries the outcome in the middle of the screen.
. "$(dirname "$0")/common.bash"

start_xvfb

# How often the game's main thread has stopped running, into SWITCHES, and
# whether it sleeps now, into STATE (SWITCHES is -1 once the game is gone).
# A running match waits for its next frame every 50 ms or sooner; the freeze
# after a decision is one long sleep, so the count stands still. On a busy
# machine one picture handed to a starved X server can take a few hundred
# ms too, so only a sleep well past that counts as the freeze. Screen
# grabs are far too slow on a busy machine to catch a freeze of two seconds;
# this is read without starting a program.
read_main_thread() {
    local line n=0
    STATE=""
    if [ ! -r "/proc/$GAME_PID/task/$GAME_PID/status" ]; then
        SWITCHES=-1
        return
    fi
    while read -r line; do
        case $line in
        State:*) STATE=${line#State:}; STATE=${STATE#"${STATE%%[! 	]*}"}; STATE=${STATE%% *} ;;
        voluntary_ctxt_switches:* | nonvoluntary_ctxt_switches:*) n=$((n + ${line##*:})) ;;
        esac
    done <"/proc/$GAME_PID/task/$GAME_PID/status" 2>/dev/null
    SWITCHES=$n
}
# Milliseconds of the wall clock, into NOW.
now_ms() { NOW=$((${EPOCHREALTIME/./} / 1000)); }
# Waits until the main thread has been asleep without a break for `ms`.
wait_main_thread_asleep() {
    local ms=$1 last since limit
    read_main_thread
    last=$SWITCHES
    now_ms
    since=$NOW
    limit=$((NOW + 240000))
    while [ "$NOW" -lt "$limit" ]; do
        sleep 0.03
        read_main_thread
        now_ms
        [ "$SWITCHES" = -1 ] && fail "the game ended during the match"
        if [ "$SWITCHES" != "$last" ] || [ "$STATE" != S ]; then
            last=$SWITCHES
            since=$NOW
        elif [ $((NOW - since)) -ge "$ms" ]; then
            return 0
        fi
    done
    fail "the match was not decided within four minutes"
}
# Yellow pixels (the outcome's colour) in the middle of a shot: the
# picture fills 1280 x 960 of the screen from y = 32. A running match has a
# few hundred there (the figures' bars).
yellow_in_middle() {
    convert "$WORK/$1.png" -crop 480x160+400+432 +repage -fuzz 12% -fill black +opaque '#FFFF00' \
        -fill white -opaque '#FFFF00' -format '%[fx:round(mean*w*h)]' info:
}

# The keys go at once while the game sleeps; they count only when the main
# thread has not woken meanwhile either, that is when they were queued during
# the freeze. Otherwise the game starts again.
caught=""
for attempt in 1 2 3; do
    start_game
    to_training_menu

    # The armed crooks of the fourth training mode knock a player down who
    # never moves, so the match decides itself with a loss.
    key Down Down Down
    sleep 0.5
    shot training
    key Return
    wait_change training intro "Enter should open the description of the fourth mode"
    typeword Pepa
    wait_change intro name "a letter should open the name box"
    key Return
    wait_change name rooms "Enter should take the name and open the room choice"
    key Return
    wait_change rooms match "Enter should start the match"
    sleep 1

    wait_main_thread_asleep 600
    before=$SWITCHES
    xdotool key --delay 30 space space Return space Escape space 2>/dev/null
    xdotool click --delay 30 1 3 1 2>/dev/null
    sent=$(date +%s.%N)
    read_main_thread
    if [ "$SWITCHES" = "$before" ]; then
        caught=1
        break
    fi
    echo "attempt $attempt: the game was not in its freeze, again" >&2
    kill "$GAME_PID" 2>/dev/null
    wait "$GAME_PID" 2>/dev/null
    GAME_PID=""
done
[ -n "$caught" ] || fail "the freeze after the decision was never caught"

# The outcome stands in the middle of the frozen frame, yellow with a dark
# shadow, if the shot still finds it there.
shot frozen
if awk -v b="$(brightness frozen)" 'BEGIN { exit !(b > 0.1) }'; then
    yellow=$(yellow_in_middle frozen)
    more_than "$yellow" 1500 || fail "no outcome over the frozen frame ($yellow yellow pixels in the middle)"
else
    echo "the freeze was over before the shot; the outcome was not looked at" >&2
fi

# Still the results a second after the freeze: a few lines of text at the
# top of a black screen (a fresh store holds one or two results at most),
# unlike every other screen on the way, which fill the middle band (left of
# the phones' code for the match's clips, at the right of the results).
results_showing() {
    local band
    band=$(convert "$WORK/$1.png" -crop 1000x352+0+512 +repage -format '%[fx:mean]' info:)
    awk -v b="$(brightness "$1")" -v m="$band" 'BEGIN { exit !(b > 0.001 && m < 0.0005) }'
}
awk -v s="$sent" -v now="$(date +%s.%N)" 'BEGIN { d = s + 3.2 - now; if (d > 0) system("sleep " d) }'
shot results
results_showing results || fail "no results screen a second after the freeze (mean $(brightness results))"

# The training menu again, as shot $1: the first picture after the results
# may still be on its way (a loaded machine), so it is looked at again for
# up to three seconds before the verdict.
back_in_training() {
    local i
    for i in $(seq 1 12); do
        more_than "$(pixels_differing training "$1")" 1000 || return 0
        sleep 0.25
        shot "$1"
    done
    fail "the results should lead back to the training menu"
}

# The hint line comes once keys are taken; a key pressed before that is
# dropped, and the hint alone would then pass for a change of screen. On a
# busy machine the results may have come late, so the key waits for it.
sleep 1
shot results
key Escape
wait_change results back "Esc should leave the results once they have been seen"
back_in_training back

# Esc waits half a second before the results; keys pressed meanwhile are
# dropped as well.
key Return
wait_change back intro2 "Enter should open the description again"
key Return
wait_change intro2 name2 "a key should open the name box"
key Return
wait_change name2 rooms2 "Enter should open the room choice"
key Return
wait_change rooms2 match2 "Enter should start the match"
sleep 1
xdotool key --delay 40 Escape Escape space Return space 2>/dev/null
xdotool click 1 2>/dev/null
sleep 1.6
shot results2
results_showing results2 || fail "the keys after Esc closed the results (mean $(brightness results2))"
sleep 1
shot results2
key Escape
wait_change results2 back2 "Esc should leave the results"
back_in_training back2

key alt+F4
wait_exit 10
[ "$GAME_RC" -eq 0 ] || fail "the game ended with code $GAME_RC"
grep -qi 'sanitizer\|runtime error' "$WORK/stderr.txt" && fail "the sanitizers complained"
echo "ok"
