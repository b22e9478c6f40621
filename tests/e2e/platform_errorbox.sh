#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A menu picture is missing, found after the full-screen window is open: the
# error box must show in front of the game, name the file, close with Enter,
# and the game must end with code 1. SIGTERM while the box is open closes it
# and ends the game at once, leaving no box behind.
. "$(dirname "$0")/common.bash"

mkdir -p "$WORK/game"
cp -r "$BUILD/game/." "$WORK/game/"
rm "$WORK/game/Menu/m10.bmp"
start_xvfb

start_with_box() {
    local i line
    (cd "$WORK" && SDL_AUDIODRIVER=dummy exec "$WORK/game/hlidka" >"$WORK/stdout.txt" 2>"$WORK/stderr.txt") &
    GAME_PID=$!
    # The box is the small top-level window with the game's title; the game's
    # own window is at least 800 x 600. Its name is UTF-8 only, which
    # xdotool's name search misses, so the window tree is read instead.
    box=""
    for i in $(seq 1 150); do
        line=$(box_window)
        if [ -n "$line" ]; then
            box=${line%% *}
            geometry=${line#* }
            break
        fi
        kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended without showing the box"
        sleep 0.1
    done
    [ -n "$box" ] || fail "no error box within 15 s"
    sleep 0.5
}

box_window() {
    xwininfo -root -children 2>/dev/null | grep 'hl.dka"' | awk '{ for (i = 1; i <= NF; i++) if ($i ~ /^[0-9]+x[0-9]+\+/) print $1, $i }' |
        awk '{ split($2, g, /[x+]/); if (g[1] < 800) { print; exit } }'
}

start_with_box

# In front: most of the box's area on screen has the box's own dark grey,
# not the game's picture.
shot box
share=$(convert "$WORK/box.png" -crop "$geometry" +repage -fuzz 3% -fill white -opaque 'rgb(56,54,53)' \
    -fill black +opaque white -format '%[fx:mean]' info:)
awk -v m="$share" 'BEGIN { exit !(m > 0.5) }' || fail "the box is not in front (box colour on $share of its area)"
grep -q 'Menu/m10.bmp' "$WORK/stderr.txt" || fail "the message does not name the missing file"

xdotool windowfocus "$box" 2>/dev/null || true
xdotool key Return
wait_exit 15
[ "$GAME_RC" -eq 1 ] || fail "exit code $GAME_RC, expected 1"
grep -qi 'sanitizer\|runtime error' "$WORK/stderr.txt" && fail "the sanitizers complained"

start_with_box
children=$(cat /proc/"$GAME_PID"/task/*/children 2>/dev/null)
signal_and_time TERM
echo "SIGTERM ended the game within $TOOK ms through its open box"
# The game's own few milliseconds, and the sanitizers' teardown on a busy machine.
[ "$TOOK" -le 3000 ] || fail "SIGTERM took $TOOK ms with the box open"
[ "$GAME_RC" -eq 1 ] || fail "exit code $GAME_RC after SIGTERM with the box open, expected 1"
sleep 0.3
[ -z "$(box_window)" ] && [ -z "$(xwininfo -root -children 2>/dev/null | grep 'hl.dka"')" ] || fail "a box is left on the screen"
for pid in $children; do
    kill -0 "$pid" 2>/dev/null && fail "the box's process $pid is left running"
done
echo "ok"
