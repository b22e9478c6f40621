#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real game starts on its title, a key opens the menu, closing the
# window ends it cleanly, and the player roster is written.
. "$(dirname "$0")/common.bash"

start_xvfb
start_game

wait_for_title

# The title stays however long nobody presses anything.
sleep 1
shot title-later
more_than "$(pixels_differing title title-later)" 0 && fail "the title changed by itself"

key space
wait_change title menu "a key should leave the title"
not_black menu

key alt+F4
wait_exit 5
[ "$GAME_RC" -eq 0 ] || fail "the game ended with code $GAME_RC"
check_players_cfg
[ -f "$WORK/hsc.tab" ] || fail "hsc.tab was not written"
echo "ok"
