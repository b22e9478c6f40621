#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real game with two virtual pads attached at start: the game starts
# with them and shows the set-up, where a pad plays no slot until it is
# pressed there (the presses themselves are tried in app_gamepad).
. "$(dirname "$0")/common.bash"

export HLIDKA_VIRTUAL_PADS=2
start_xvfb
start_game

wait_for_title
key space
wait_change title main "a key should open the main menu"
# The versus menu is the third item; a menu change fades for 1.4 s.
key Down
sleep 0.3
key Down
sleep 0.3
key Return
sleep 1.8
shot versus
differ main versus "Enter on the third item should open the versus menu"
key Down
sleep 0.3
key Return
wait_change versus intro "Enter should open the description of the second versus mode"
key Return
wait_change intro setup "a key should open the player set-up"

# The brightness of the pad's line of slot i.
pad_line_brightness() {
    convert "$WORK/setup.png" -crop "$(picture_geometry setup $((5 + 80 * ($1 - 1))) 498 70 11)" +repage \
        -format '%[fx:mean]' info:
}
# A pad takes a slot with its first press on this screen; the two attached
# have nobody pressing them, so no slot names a pad.
for i in 1 2 3 10; do
    b=$(pad_line_brightness $i)
    awk -v b="$b" 'BEGIN { exit !(b < 0.001) }' || fail "slot $i names a pad nobody pressed (brightness $b)"
done

key alt+F4
wait_exit 8
[ "$GAME_RC" -eq 0 ] || fail "the game ended with code $GAME_RC"
echo "ok"
