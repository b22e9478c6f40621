#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A match played on the real game with keys hammered at random is kept in
# replays/ beside hsc.tab; R on the results watches it again (Esc back to the
# same results), and the runner plays the kept file through to its end from
# the very commands the game's match took.
. "$(dirname "$0")/common.bash"

start_xvfb
start_game

to_training_menu
# The third training mode: drunks to knock down.
key Down Down Return
wait_change training intro "Enter should open the description of the mode"
typeword Jirka
wait_change intro name "a letter should open the name box"
key Return
wait_change name rooms "Enter should take the name and open the room choice"
key Return
wait_change rooms match "Enter should start the match in the gym"

RANDOM=$$
keys=(a s d space Control_L Down KP_0 Return x)
for i in $(seq 1 40); do
    key "${keys[RANDOM % ${#keys[@]}]}"
    sleep "0.$((RANDOM % 3))$((RANDOM % 10))"
done
# Esc holds the match, a second ends it.
key Escape Escape
sleep 2
shot results
# Its clip of the last moments is made meanwhile, beside the replay.
for i in $(seq 1 100); do
    last=$(ls "$WORK"/replays/*.last.mp4 2>/dev/null)
    [ -n "$last" ] && break
    sleep 0.2
done
[ -n "$last" ] || fail "the clip of the last moments should be made beside the replay: $(ls -a "$WORK"/replays)"
probe=$(ffprobe -v error -show_entries stream=codec_type,duration -of csv=p=0 "$last")
echo "$probe" | grep -q '^video,' && echo "$probe" | grep -q '^audio,' ||
    fail "the clip of the last moments should hold pictures and sound: $probe"
key r
wait_change results watching "R on the results should play the match again"
sleep 1
shot watching-later
differ watching watching-later "the match watched again should move"
key Escape
sleep 1.5
shot results-again
more_than "$(pixels_differing results results-again)" 1000 && fail "Esc should lead back to the same results"
key Escape
wait_change results-again back "Esc should leave the results"
key Escape
sleep 1.8
# In the main menu Esc asks first.
key Escape Escape
wait_exit 8
[ "$GAME_RC" -eq 0 ] || fail "the game ended with code $GAME_RC"

leftover=$(ls -a "$WORK"/replays | grep '\.part$')
[ -z "$leftover" ] || fail "a clip cut short by the game's end should leave nothing: $leftover"
kept=$(ls "$WORK"/replays/*.vhr 2>/dev/null)
[ "$(echo "$kept" | grep -c .)" -eq 1 ] || fail "one replay should be kept, found: $kept"
case "$kept" in
*_poradkova-sluzba_telocvicna.vhr) ;;
*) fail "the replay's name should say the mode and room: $kept" ;;
esac
"$BUILD/tools/simulate" --replay "$kept" >"$WORK/replayed.json" 2>"$WORK/replayed.err" ||
    fail "the runner did not play the game's replay as recorded: $(cat "$WORK/replayed.err")"
for part in '"GameMode":3,' '"MatchAborted":true,' '"ended":true,'; do
    grep -qF "$part" "$WORK/replayed.json" || fail "the replayed match lacks $part: $(head -c 300 "$WORK/replayed.json")"
done
echo "ok"
