#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# --window opens 800 x 600 times the largest whole factor that fits the
# desktop, and may be resized to any size; F11 and Alt+Enter switch to full screen and back during play,
# and the picture on show stays on show each time, even on the title, which
# nothing redraws.
XVFB_SCREEN=1700x1300x24
. "$(dirname "$0")/common.bash"

start_xvfb
start_game --window

# Width and height of the game window, as "WxH".
window_size() {
    local WIDTH HEIGHT X Y SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$WID")"
    echo "${WIDTH}x${HEIGHT}"
}
# Waits (bounded) for the window to take the given size.
wait_size() {
    local i
    for i in $(seq 1 40); do
        [ "$(window_size)" = "$1" ] && return 0
        sleep 0.25
    done
    fail "the window is $(window_size), not $1: $2"
}
# The game window alone, as a shot.
window_shot() { import -window "$WID" "$WORK/$1.png" 2>/dev/null || fail "cannot take screenshot $1"; }

wait_for_title
wait_size 1600x1200 "a 1700 x 1300 desktop fits the picture twice over"
window_shot title-window
not_black title-window

key F11
wait_size 1700x1300 "F11 should go full screen"
sleep 0.5
window_shot title-full
not_black title-full
# The title sits in the middle with bars at the sides of the wider screen.
[ "$(identify -format '%wx%h' "$WORK/title-full.png")" = 1700x1300 ] || fail "full-screen shot has the wrong size"

key F11
wait_size 1600x1200 "F11 again should come back to the window"
sleep 0.5
window_shot title-back
more_than "$(pixels_differing title-window title-back)" 2000 && fail "the title came back different from before"

# The window may be dragged to any size: it tells the window manager so
# (no fixed largest size), and the picture is scaled into it, whole and
# centred between black bars, as on the full screen.
# (A largest size of a few thousand pixels at most is a real limit; none at
# all is written as the largest number there is.)
xprop -id "$WID" WM_NORMAL_HINTS | grep -q "maximum size: [0-9]\{1,5\} by" &&
    fail "the window tells the window manager it cannot grow: $(xprop -id "$WID" WM_NORMAL_HINTS)"
xdotool windowsize "$WID" 1000 500
wait_size 1000x500 "the window should take the size it is given"
sleep 0.5
window_shot title-wide
# 4:3 in 1000 x 500 is 667 x 500 from x = 166.
side_bar=$(convert "$WORK/title-wide.png" -crop 160x500+0+0 +repage -format '%[fx:mean]' info:)
awk -v b="$side_bar" 'BEGIN { exit !(b < 0.001) }' || fail "no black bar beside the picture (mean $side_bar)"
middle=$(convert "$WORK/title-wide.png" -crop 660x500+170+0 +repage -format '%[fx:mean]' info:)
awk -v b="$middle" 'BEGIN { exit !(b > 0.05) }' || fail "the picture is not in the middle of the window (mean $middle)"
xdotool windowsize "$WID" 1600 1200
wait_size 1600x1200 "the window should take its old size back"

# The switch keys are not game keys: the title is still up and one more key
# opens the menu as usual. (Alt on its own counts as any key on the title,
# so Alt+Enter is tried in the menu.)
key space
wait_change title-back menu "a key should leave the title"
sleep 1
window_shot menu-window
key alt+Return
wait_size 1700x1300 "Alt+Enter should go full screen"
sleep 0.5
window_shot menu-full
not_black menu-full
key alt+KP_Enter
wait_size 1600x1200 "Alt+Enter on the keypad should come back to the window"
sleep 0.5
window_shot menu-back
more_than "$(pixels_differing menu-window menu-back)" 2000 && fail "Alt+Enter changed the menu"

# During a match: the switch goes both ways and the match plays on.
key Return
sleep 1.8
window_shot training
key Return
sleep 1
typeword Pepa
sleep 1
key Return
sleep 1
window_shot rooms
key Return
sleep 1.5
window_shot match
more_than "$(pixels_differing rooms match)" 1000 || fail "no match started"
key F11
wait_size 1700x1300 "F11 in a match should go full screen"
window_shot match-full
not_black match-full
sleep 1
window_shot match-full-later
more_than "$(pixels_differing match-full match-full-later)" 0 || fail "the match stood still after F11"
key F11
wait_size 1600x1200 "F11 in a match should come back to the window"
window_shot match-back
not_black match-back
key alt+F4
wait_exit 10
[ "$GAME_RC" -eq 0 ] || fail "the game ended with code $GAME_RC"
check_players_cfg
echo "ok"
