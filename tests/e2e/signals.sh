#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Closing the terminal (SIGHUP), Ctrl+C (SIGINT) and kill (SIGTERM) end the
# game the way its quit item does: own files saved, window closed, within a
# second. A name typed in the name box is in players.cfg afterwards, written
# once when the box was left and again on the way out.
. "$(dirname "$0")/common.bash"

start_xvfb
HLIDKA="$GAME"
# A script's background jobs start with Ctrl+C ignored, and a game started
# so keeps ignoring it, as nohup asks; these start with every signal at its default.
GAME=env

check_way_out() {
    local sig=$1 code=$2
    echo "SIG$sig: the game was gone after $TOOK ms, code $GAME_RC"
    # The game itself needs well under a second (a timer beat to notice, the
    # two saves, the window closed); the sanitizers' own teardown and a busy
    # test machine add to it, so the bound here is three times that. A signal
    # the game did not take would leave it running past the wait.
    [ "$TOOK" -le 3000 ] || fail "SIG$sig: the game took $TOOK ms to end"
    [ "$GAME_RC" -eq "$code" ] || fail "SIG$sig: exit code $GAME_RC, expected $code"
    check_players_cfg
    [ -s "$WORK/hsc.tab" ] || fail "SIG$sig: hsc.tab was not saved"
    ls "$WORK" | grep -q 'new-' && fail "SIG$sig: a temporary file was left: $(ls "$WORK")"
    xwininfo -root -children | grep -q 'hl.dka"' && fail "SIG$sig: a window of the game is still there"
    grep -qi 'sanitizer\|runtime error' "$WORK/stderr.txt" && fail "SIG$sig: the sanitizers complained"
    return 0
}

# The terminal closes while the player is on the room choice, his name typed.
start_game --default-signal=HUP,INT,TERM "$HLIDKA"
to_training_menu
key Return
wait_change training intro "Enter should open the description of the first mode"
typeword Pepa
wait_change intro name "a letter should open the name box"
key Return
wait_change name rooms "Enter should take the name and open the room choice"
for i in $(seq 1 40); do
    LC_ALL=C grep -q $'^Pepa\r$' "$WORK/players.cfg" 2>/dev/null && break
    sleep 0.1
done
LC_ALL=C grep -q $'^Pepa\r$' "$WORK/players.cfg" || fail "the name was not saved when the name box was left"
# Gone again: only the way out can bring it back.
rm "$WORK/players.cfg"
signal_and_time HUP
check_way_out HUP 129
LC_ALL=C grep -q $'^Pepa\r$' "$WORK/players.cfg" || fail "the typed name is not in players.cfg: $(head -n 1 "$WORK/players.cfg")"

for pair in INT:130 TERM:143; do
    sig=${pair%%:*}
    rm -f "$WORK/players.cfg" "$WORK/hsc.tab"
    start_game --default-signal=HUP,INT,TERM "$HLIDKA"
    wait_for_title
    key space
    wait_change title "main-$sig" "a key should open the main menu"
    signal_and_time "$sig"
    check_way_out "$sig" "${pair#*:}"
done
echo "ok"
