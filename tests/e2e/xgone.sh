#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The X server goes away under the running game (the session ends, the
# remote display drops): Xlib ends the process on the spot with exit code 1.
# The threads the game keeps in the background (the phones' server, the
# writer of the last match's replay) must not turn that into an abort.
. "$(dirname "$0")/common.bash"

start_xvfb
start_game --phones
sleep 1
kill "$XVFB_PID"
wait "$XVFB_PID" 2>/dev/null
XVFB_PID=""
for i in $(seq 1 100); do
    kill -0 "$GAME_PID" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$GAME_PID" 2>/dev/null && fail "the game still runs 10 s after its X server went"
wait "$GAME_PID"
rc=$?
GAME_PID=""
echo "exit code $rc"
grep -q 'terminate called' "$WORK/stderr.txt" && fail "a background thread was left running at exit"
[ "$rc" -eq 1 ] || fail "exit code $rc, expected 1"
echo ok
