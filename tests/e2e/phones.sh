#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Phones as players' keys, with a real headless Chromium: T on the set-up
# screen opens the phones; the address is read back from a screenshot of the
# QR code; three phones (a browser context each) join, type their names and
# are seen on the set-up screen; in a match each phone's touches fire its own
# slot's figure; one phone closes its tab and comes back to its slot; a wrong
# token is refused. The keyboard switches a phone's slot off and the phone
# asks back in; T closes the phones (the pages are told, the slots go off)
# and T opens them again, where the phones that scan the new code get their
# slots and names back. players.cfg keeps the phones' names.
. "$(dirname "$0")/common.bash"

command -v chromium >/dev/null || fail "no chromium (scripts/install-deps.sh installs it)"
command -v zbarimg >/dev/null || fail "no zbarimg (scripts/install-deps.sh installs zbar-tools)"
start_xvfb
start_game

to_versus_setup
zbarimg -q --raw "$WORK/setup.png" >/dev/null 2>&1 && fail "a code shows before the phones were opened"
key t
wait_change setup phones "T should open the phones and show their code"
read_code phones
url=$URL
[[ $url =~ ^HTTP://127\.0\.0\.1:[0-9]+/[0-9A-Z]{24}$ ]] ||
    fail "the code on the screen reads '$url', not the phones' address on the loopback"

WID=$WID WORK=$WORK /usr/bin/python3 "$(dirname "$0")/phones_play.py" "$url" || fail "the phones did not play as they should"

key alt+F4
wait_exit 10
[ "$GAME_RC" -eq 0 ] || fail "the game ended with code $GAME_RC"
check_players_cfg
# The names typed on the phones, converted to Windows-1250, "+" and the
# emoji dropped; their slots switched off, since the phones closed with the
# game (the next evening they scan a new code).
expected=$(printf 'N Pepa\r\nN J\xe1ra\r\nN B\xe1raKuba\r\n')
[ "$(sed -n '3,5p' "$WORK/players.cfg")" = "$expected" ] || fail "players.cfg holds $(sed -n '3,5p' "$WORK/players.cfg" | od -c | head)"
echo "ok"
