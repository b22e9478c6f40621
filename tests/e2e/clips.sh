#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The match goes home on the phones: a training match played on the real
# game and ended with Esc; its results show a code, read back with zbarimg;
# the page it leads to, in a real headless Chromium, offers the match's
# clips, shows how far they are and then plays the last moments in the page;
# the clip fetched from the game (whole, and as ranges) holds pictures and
# sound of the match's length; the wrong token, a path and a range past the
# end get plain refusals.
. "$(dirname "$0")/common.bash"

command -v chromium >/dev/null || fail "no chromium (scripts/install-deps.sh installs it)"
command -v zbarimg >/dev/null || fail "no zbarimg (scripts/install-deps.sh installs zbar-tools)"
start_xvfb
start_game

to_training_menu
key Down Down Return
wait_change training intro "Enter should open the description of the mode"
typeword Jirka
wait_change intro name "a letter should open the name box"
key Return
wait_change name rooms "Enter should take the name and open the room choice"
key Return
wait_change rooms match "Enter should start the match in the gym"
started=$(date +%s.%N)
for i in $(seq 1 20); do
    key space
    sleep 0.4
done
key Escape Escape
ended=$(date +%s.%N)
sleep 2.5
shot results
url=$(zbarimg -q --raw "$WORK/results.png" 2>/dev/null | head -n 1)
[[ $url =~ ^HTTP://127\.0\.0\.1:[0-9]+/[0-9A-Z]{24}$ ]] || fail "the results should show the phones' code, read '$url'"
played=$(echo "$ended - $started" | bc)

WORK=$WORK /usr/bin/python3 "$(dirname "$0")/clips_page.py" "$url" "$played" || fail "the phone did not get its clip"

key alt+F4
wait_exit 10
[ "$GAME_RC" -eq 0 ] || fail "the game ended with code $GAME_RC"
ls "$WORK"/replays/*.last.mp4 >/dev/null 2>&1 || fail "the clip should stay beside its replay"
echo "ok"
