#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Motion as a player sees it, measured on the real game under an 800 x 600
# Xvfb (MOTION_SCREEN=WxHxD another size; the game then fills it scaled): a
# ten-player match of "Proti všem" in the first room, nobody firing but
# slot 1 (F1) for the latency part.
#
#   bench/motion.sh GAME_BUILD MOTION_BUILD [SECONDS] [PRESSES] [-- GAME OPTIONS]
#
# GAME_BUILD holds game/hlidka (an old build works too: the baseline);
# MOTION_BUILD holds bench/motion (a build with BUILD_BENCH=ON). The game
# writes its trace (HLIDKA_TRACE) of every press it took and every picture
# it showed; from it, under "traced":
#  - the pictures shown a second over SECONDS (default 20) of the match, and
#    their spacing: mean, coefficient of variation, longest;
#  - evenness: the coefficient of variation of slot 1's figure's movement
#    in the world (the position each picture was drawn with) from each
#    picture to the next, steps with a change of feet left out; and the same
#    within each step of the world (evennessWithinStepCV): the spread of
#    each picture's movement around its step's mean, over the mean movement;
#  - key-down (F1, sent through the X test extension, PRESSES times, default
#    40) to the first picture shown after the game took the press: every
#    press sent is found in the trace or counted lost; median, 95th
#    percentile, largest, and the two parts (key to taken, taken to shown);
#  - the game's processor time over the watched span as a share of one core
#    (user + system from /proc; the load average is printed beside it,
#    since other work on the machine slows the game's drawing too), and its
#    resident memory at the end of it.
# Under "pixelCrossCheck" the same from screen grabs alone, as the only
# figures of a game without a trace: the centre of slot 1's cyan pixels,
# and the first change of its ammunition boxes after the key. Grabs miss
# changes that fall between two of them and follow the pixels' rounding, so
# these only check the traced ones roughly.
# Frame counts and latency are real-time figures: read them with the load.
# On a machine busy with other work, MOTION_NICE=-10 (as root) runs Xvfb, the
# game and the measurer ahead of it, so the figures are the game's own.
set -u
game_build=$(cd "${1:?usage: motion.sh GAME_BUILD MOTION_BUILD [SECONDS] [PRESSES] [-- OPTIONS]}" && pwd)
motion_build=$(cd "${2:?usage: motion.sh GAME_BUILD MOTION_BUILD [SECONDS] [PRESSES] [-- OPTIONS]}" && pwd)
seconds=${3:-20}
presses=${4:-40}
shift $(($# < 4 ? $# : 4))
[ "${1:-}" = "--" ] && shift
MOTION="$motion_build/bench/motion"
[ -x "$MOTION" ] || { echo "motion.sh: no $MOTION (configure with -DBUILD_BENCH=ON)" >&2; exit 2; }

export XVFB_SCREEN=${MOTION_SCREEN:-800x600x24}
. "$(dirname "$0")/../tests/e2e/common.bash" "$game_build"
export HLIDKA_TRACE="$WORK/trace.txt"

start_xvfb
start_game "$@"
wait_for_title

key space
wait_change title menu "a key should open the main menu"
# Versus is the third item; the fade takes 1.4 s.
key Down Down Return
sleep 1.8
shot versus
# "Proti všem" is the second item of the versus menu; any key leaves its description.
key Down Return
sleep 0.6
key Right
sleep 0.6
# Every slot's key once: all ten join.
key F1 q Control_L space n Down KP_0 KP_Add
xdotool click 1
sleep 0.1
xdotool click 3
sleep 0.3
shot setup
key Return Return
wait_change setup rooms "Enter should take the ten players to the room choice"
key Return
sleep 2
shot match
differ rooms match "Enter should start the match"

nice_run=()
if [ -n "${MOTION_NICE:-}" ]; then
    renice -n "$MOTION_NICE" -p "$XVFB_PID" "$GAME_PID" >/dev/null
    nice_run=(nice -n "$MOTION_NICE")
fi
ticks=$(getconf CLK_TCK)
cpu() { awk '{ print $14 + $15 }' "/proc/$GAME_PID/stat"; }
c0=$(cpu)
t0=$(date +%s.%N)
watch=$("${nice_run[@]}" "$MOTION" watch "$seconds" 60 "$HLIDKA_TRACE")
c1=$(cpu)
t1=$(date +%s.%N)
load=$(cut -d' ' -f1-3 /proc/loadavg)
rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$GAME_PID/status")
share=$(awk -v a="$c0" -v b="$c1" -v s="$t0" -v e="$t1" -v hz="$ticks" 'BEGIN { printf "%.1f", (b - a) / hz / (e - s) * 100 }')
press=$("${nice_run[@]}" "$MOTION" press "$presses" 60 "$HLIDKA_TRACE")
echo "{\"game\":\"$GAME\",\"options\":\"$*\",\"watch\":$watch,\"cpuPercentOfOneCore\":$share,\"rssKbInMatch\":$rss,\"loadAverage\":\"$load\",\"press\":$press}"
shot end
key Escape
sleep 1
