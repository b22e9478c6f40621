#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Own files the game must not trust: a players.cfg name holding "+", an
# hsc.tab that is a link to /dev/zero, and a save's temporary file that a
# killed game left. The game says what it refused, starts with defaults,
# removes the leftover, and on its way out moves the link aside by its name
# (nothing is read through it) and writes a new store in its place.
. "$(dirname "$0")/common.bash"

printf 'Solo\r\n\r\nA a+b\r\nN Eva\r\nN c\r\nN d\r\nN e\r\nN f\r\nN g\r\nN h\r\nN i\r\nN j\r\n' >"$WORK/players.cfg"
ln -s /dev/zero "$WORK/hsc.tab"
echo "half a save" >"$WORK/hsc.tab.new-Ab12Cd"

start_xvfb
start_game
wait_for_title
[ -e "$WORK/hsc.tab.new-Ab12Cd" ] && fail "the temporary file left by a killed game is still there"
grep -q 'players.cfg: line 3 holds a "+"' "$WORK/stderr.txt" || fail "the name holding + was not reported"
grep -q 'hsc.tab is damaged (not a regular file)' "$WORK/stderr.txt" || fail "the link to /dev/zero was not reported"

key space
wait_change title menu "a key should leave the title"
key alt+F4
wait_exit 10
[ "$GAME_RC" -eq 0 ] || fail "the game ended with code $GAME_RC"
check_players_cfg
# The refused name gave way to the slot's default ("Hráč 1" in Windows-1250), the rest stayed.
LC_ALL=C grep -q $'^N Hr\xe1\xe8 1\r$' "$WORK/players.cfg" || fail "slot 1 did not fall back to its default name"
LC_ALL=C grep -q $'^N Eva\r$' "$WORK/players.cfg" || fail "slot 2 lost its name"
[ "$(readlink "$WORK/hsc.tab.damaged")" = /dev/zero ] || fail "the link was not kept aside as hsc.tab.damaged"
[ -f "$WORK/hsc.tab" ] && [ ! -L "$WORK/hsc.tab" ] || fail "no new hsc.tab was written"
grep -q 'hsc.tab was damaged; it is kept as' "$WORK/stderr.txt" || fail "keeping the link aside was not reported"
ls "$WORK" | grep -q 'new-' && fail "a temporary file was left behind: $(ls "$WORK")"
grep -qi 'sanitizer\|runtime error' "$WORK/stderr.txt" && fail "the sanitizers complained"
echo "ok"
