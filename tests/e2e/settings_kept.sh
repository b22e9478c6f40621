#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The settings screen: the language and the volume changed there take effect
# at once, are saved in settings.ini, and are there again at the next start;
# --language overrides the file for one run without changing it.
. "$(dirname "$0")/common.bash"

export XDG_CONFIG_HOME="$WORK/config"
SETTINGS="$XDG_CONFIG_HOME/hlidka/settings.ini"
unset LANGUAGE LC_ALL LC_MESSAGES
export LANG=C.UTF-8

# Leaves the main menu with Esc, which asks first.
quit_from_main() {
    key Escape
    sleep 0.5
    key Escape
    wait_exit 8
    [ "$GAME_RC" -eq 0 ] || fail "the game ended with code $GAME_RC"
}

start_xvfb
start_game
wait_for_title
key space
wait_change title main "a key should open the main menu"
# The settings are the sixth item: after the help, before the way out.
key Down Down Down Down Down Return
wait_change main settings "Enter on the settings item should open the settings"
[ -e "$SETTINGS" ] && fail "settings.ini was written before anything changed"
# The first row is the language: the system's, Czech, then the others by
# their codes (de, en, ...).
key Right Right Right
wait_change settings english "the settings should speak the language just chosen"
key Down Left
sleep 0.4
key Escape
wait_change english back "Esc should lead back to the main menu"
# Back on the settings item; up to the first, as a new start shows it.
key Up Up Up Up Up
sleep 0.5
shot main-en
differ main main-en "the main menu's pictures should be in English now"
quit_from_main
grep -q '^language = en$' "$SETTINGS" || fail "settings.ini does not keep the language: $(cat "$SETTINGS")"
grep -q '^volume = 9$' "$SETTINGS" || fail "settings.ini does not keep the volume: $(cat "$SETTINGS")"
cp "$SETTINGS" "$WORK/saved.ini"

start_game
wait_for_title
key space
sleep 1
shot main-en-again
more_than "$(pixels_differing main-en main-en-again)" 1000 && fail "after a restart the menu should speak English still"
quit_from_main

start_game --language cs
wait_for_title
key space
sleep 1
shot main-cs
more_than "$(pixels_differing main main-cs)" 1000 && fail "--language cs should speak Czech for this run"
quit_from_main
cmp -s "$SETTINGS" "$WORK/saved.ini" || fail "--language changed the settings file"
echo "ok"
