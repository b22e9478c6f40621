#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A player takes his own key on the set-up (K, then M), plays the match with
# it, and after the game is started again still finds it his: in
# settings.ini, on the set-up's key line, and in the match.
. "$(dirname "$0")/common.bash"

# The settings file of this test only, never the user's own.
export XDG_CONFIG_HOME="$WORK/config"
SETTINGS="$XDG_CONFIG_HOME/hlidka/settings.ini"

# Slot i's second key line, inside the frame of a chosen slot.
key_line() {
    convert "$WORK/$1.png" -crop "$(picture_geometry "$1" $((5 + 80 * ($2 - 1))) 480 66 14)" +repage "$WORK/$1-key$2.png"
}
lines_differ() { compare -metric AE "$WORK/$1-key1.png" "$WORK/$2-key1.png" null: 2>&1 | cut -d' ' -f1; }

# The number of shots fired in the kept replay, by the runner.
shots_in_replay() {
    local f
    f=$(ls "$WORK"/replays/*.vhr 2>/dev/null | tail -n 1)
    [ -n "$f" ] || fail "no replay was kept"
    "$BUILD/tools/simulate" --replay "$f" --data "$BUILD/game/" | grep -o '"ShotFire":[0-9]*' | cut -d: -f2
}

start_xvfb
start_game
to_versus_setup

# Slot 1 (F1) and slot 2 (Q) join; Enter lets go of the chosen slot.
key F1
sleep 0.3
key q
sleep 0.3
key F1
sleep 0.3
shot before
key_line before 1

# K opens key mode for the chosen slot (slot 1); M is offered, Enter gives
# it; a second Enter lets go of the chosen slot.
key k
sleep 0.4
shot keymode
differ before keymode "K should open key mode"
# Q is slot 2's: refused, key mode stays.
key q
sleep 0.4
shot refused
differ keymode refused "a key another slot holds should be refused with a note"
key m
sleep 0.4
shot offered
key Return
sleep 0.4
key Return
sleep 0.4
shot bound
key_line bound 1
more_than "$(lines_differ before bound)" 20 || fail "slot 1's key line should name its new key"
[ -f "$SETTINGS" ] || fail "the new key was not saved at once"
grep -q '^key1 = M$' "$SETTINGS" || fail "settings.ini does not give slot 1 the key M: $(cat "$SETTINGS")"

# Play: only M is pressed; F1 is nobody's key now.
key Return
wait_change bound rooms "Enter should open the room choice"
key Return
wait_change rooms match "Enter should start the match"
for i in $(seq 1 4); do key F1; sleep 0.2; done
for i in $(seq 1 6); do key m; sleep 0.35; done
shot played
# Esc holds the match; the pause says so over the frozen picture.
key Escape
sleep 0.5
shot paused
sleep 0.5
shot paused-later
more_than "$(pixels_differing paused paused-later)" 0 && fail "the held match should stand still"
differ played paused "the pause should show over the match"
key Escape
sleep 2
shots=$(shots_in_replay)
[ "${shots:-0}" -ge 1 ] || fail "M fired no shot for slot 1 (ShotFire $shots)"
[ "$shots" -le 6 ] || fail "more shots ($shots) than M was pressed: F1 fired as well"

# Out: Esc leaves the results for the versus menu (the players' keys do
# not), Esc goes back to the main menu, and there Esc asks first.
key Escape
sleep 1
key Escape
sleep 1.8
shot main-again
key Escape
sleep 0.5
shot asked
differ main-again asked "Esc in the main menu should ask before the game ends"
key Escape
wait_exit 8
[ "$GAME_RC" -eq 0 ] || fail "the game ended with code $GAME_RC"
grep -q '^key1 = M$' "$SETTINGS" || fail "settings.ini lost slot 1's key"

# Started again: the same key line, and M still fires for slot 1.
start_game
to_versus_setup
shot again
key_line again 1
more_than "$(lines_differ bound again)" 20 && fail "after a restart slot 1's key line should still name M"
key Return
wait_change again rooms2 "Enter should open the room choice"
rm -f "$WORK"/replays/*.vhr
key Return
wait_change rooms2 match2 "Enter should start the match"
for i in $(seq 1 4); do key m; sleep 0.35; done
key Escape Escape
sleep 2
shots=$(shots_in_replay)
[ "${shots:-0}" -ge 1 ] || fail "after a restart M fired no shot for slot 1"
key alt+F4
wait_exit 8
echo "ok"
