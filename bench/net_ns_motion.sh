#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Own press to the guest's own picture in a network match of two real
# games, each in a network namespace of this benchmark's own with a display
# of its own (bench/netns.bash: the guest's link to the host 50 +-10 ms each
# way, 2 % lost each way). The host opens "Proti všem" with the network
# game (H on the set-up) and plays slot 2 (Q); the guest joins with the
# host's line and plays slot 1 (F1); once the match runs, bench/motion
# presses F1 on the guest PRESSES times and reads the guest's trace and
# screen as bench/motion.sh does for a local match: key-down to the first
# picture after the game took the press ("traced"), and to the first change
# of slot 1's ammunition boxes on the screen ("pixelCrossCheck"), which a
# press that waited for the host would put a round trip later.
#
#   bench/net_ns_motion.sh GAME_BUILD MOTION_BUILD [PRESSES]
#
# Prints one JSON line. bench/motion.sh on the same builds gives the local
# match's figures to hold it against.
set -u
if [ "${1:-}" = --pc ]; then
    # ---- One PC, inside its namespace: --pc host|guest DIR GAME_BUILD MOTION_BUILD PRESSES ----
    role=$2 dir=$3 build=$4 motion_build=$5 presses=$6
    export XVFB_SCREEN=800x600x24
    . "$(dirname "$0")/../tests/e2e/common.bash" "$build"
    waitfor() { for _ in $(seq $(($2 * 10))); do [ -e "$1" ] && return 0; sleep 0.1; done; fail "$role: no $(basename "$1") within $2 s"; }
    start_xvfb
    if [ "$role" = host ]; then
        start_game
        wait_for_title
        key space
        wait_change title menu "a key should open the main menu"
        key Down Down Return
        sleep 1.8
        key Down Return
        sleep 0.6
        key Right
        sleep 0.6
        key h
        for _ in $(seq 40); do grep -q "network game open: hlidka --join" "$WORK/stderr.txt" && break; sleep 0.25; done
        line=$(sed -n 's/.*network game open: //p' "$WORK/stderr.txt" | head -n 1)
        [ -n "$line" ] || fail "the host did not open the network game: $(tail -n 3 "$WORK/stderr.txt")"
        echo "$line" >"$dir/joinline.tmp" && mv "$dir/joinline.tmp" "$dir/joinline"
        key q
        waitfor "$dir/guest-in" 60
        sleep 1
        key Return
        sleep 1.5
        key Return
        sleep 2.5
        : >"$dir/match"
        waitfor "$dir/guest-done" 300
        key Escape
        sleep 0.5
        key Escape
    else
        waitfor "$dir/joinline" 60
        read -r _ _ address code <"$dir/joinline"
        export HLIDKA_TRACE="$WORK/trace.txt"
        start_game --join "$address" "$code"
        for _ in $(seq 60); do grep -q "joined the network game" "$WORK/stderr.txt" && break; sleep 0.25; done
        grep -q "joined the network game" "$WORK/stderr.txt" || fail "the guest did not join: $(tail -n 3 "$WORK/stderr.txt")"
        sleep 1
        key F1
        sleep 1.5
        : >"$dir/guest-in"
        waitfor "$dir/match" 60
        sleep 2
        shot match
        cp "$WORK/match.png" "$dir/guest-match.png"
        "$motion_build/bench/motion" press "$presses" 60 "$HLIDKA_TRACE" >"$dir/press.json"
        cp "$HLIDKA_TRACE" "$dir/guest-trace.txt" 2>/dev/null
        : >"$dir/guest-done"
    fi
    exit 0
fi

game_build=$(cd "${1:?usage: bench/net_ns_motion.sh GAME_BUILD MOTION_BUILD [PRESSES]}" && pwd)
motion_build=$(cd "${2:?usage: bench/net_ns_motion.sh GAME_BUILD MOTION_BUILD [PRESSES]}" && pwd)
presses=${3:-40}
[ -x "$motion_build/bench/motion" ] || { echo "net_ns_motion.sh: no $motion_build/bench/motion" >&2; exit 2; }
. "$(dirname "$0")/netns.bash"
dir=$(mktemp -d /tmp/hlidka-netns-motion.XXXXXX)
trap 'netns_cleanup "$dir"; rm -rf "$dir"' EXIT
self="$(cd "$(dirname "$0")" && pwd)/$(basename "$0")"
netns_pc "$dir" 0 bash "$self" --pc host "$dir" "$game_build" "$motion_build" "$presses" 2>"$dir/host.err"
netns_pc "$dir" 1 bash "$self" --pc guest "$dir" "$game_build" "$motion_build" "$presses" 2>"$dir/guest.err"
netns_wire "$dir" 2
netns_end "$dir"
[ -s "$dir/press.json" ] || { echo "net_ns_motion.sh: no figures:" >&2; cat "$dir/host.err" "$dir/guest.err" >&2; exit 1; }
[ -n "${KEEP_SHOT:-}" ] && cp "$dir/guest-match.png" "$KEEP_SHOT" && cp "$dir/guest-trace.txt" "$KEEP_SHOT.trace"
echo "{\"link\":\"50+-10 ms each way, 2 % lost each way\",\"guestPress\":$(cat "$dir/press.json")}"
