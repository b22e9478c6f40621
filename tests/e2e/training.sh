#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A whole visit of a single player, on the real game: title, main menu,
# training menu, the first mode's description, name box, room choice, the
# match, Esc, results, back in the training menu, and out through the menus.
. "$(dirname "$0")/common.bash"

start_xvfb
start_game

to_training_menu
differ main training "Enter on the first item should open the training menu"

key Return
wait_change training intro "Enter should open the description of the first mode"

# The first letter leaves the description and is typed into the name box.
typeword Pepa
wait_change intro name "a letter should open the name box"

key Return
wait_change name rooms "Enter should take the name and open the room choice"

key Return
wait_change rooms match "Enter should start the match in the gym"
sleep 1
shot match-later
differ match match-later "the match should move on its own"

# Esc holds the match, a second ends it.
key Escape Escape
# The results stand still, unlike a running match.
for i in $(seq 1 40); do
    sleep 0.5
    shot results
    more_than "$(pixels_differing match-later results)" 1000 || continue
    sleep 0.3
    shot results-again
    more_than "$(pixels_differing results results-again)" 0 || break
done
more_than "$(pixels_differing results results-again)" 0 && fail "no still results screen after Esc"

# The results take keys a moment after they show, and say so with their row
# of choices at the foot; a key pressed before that is dropped, and the row
# alone would then pass for the change of screen. The player's own key (the
# space bar is slot 4's) never leaves them: had it led to the training menu,
# Esc would go on from there into the main menu.
sleep 1
shot results

key space
sleep 0.5
key Escape
wait_change results back "Esc should leave the results"
more_than "$(pixels_differing training back)" 1000 && fail "the results should lead back to the training menu"

# Esc picks the last item of a menu: back to the main menu, then quit.
key Escape
sleep 1.8
shot main-again
more_than "$(pixels_differing main main-again)" 1000 && fail "Esc in the training menu should lead to the main menu"
key Escape Escape
wait_exit 8
[ "$GAME_RC" -eq 0 ] || fail "the game ended with code $GAME_RC"
check_players_cfg
[ "$(head -n 1 "$WORK/players.cfg")" = $'Pepa\r' ] || fail "the player's name was not kept in players.cfg"
[ -s "$WORK/hsc.tab" ] || fail "hsc.tab was not written"
# The high scores are saved first, then the roster.
awk -v h="$(stat -c '%.9Y' "$WORK/hsc.tab")" -v p="$(stat -c '%.9Y' "$WORK/players.cfg")" \
    'BEGIN { exit !(h <= p) }' || fail "players.cfg was written before hsc.tab"
echo "ok"
