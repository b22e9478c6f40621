#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real game under Xvfb with SDL's disk audio driver: pressing keys on the
# title and in the main menu must put audible samples into the mix.
set -u
BUILD=$1
GAME="$(cd "$BUILD" && pwd)/game/hlidka"
[ -x "$GAME" ] || { echo "no game at $GAME"; exit 1; }

WORK=$(mktemp -d /tmp/hlidka-sound-e2e-XXXXXX)
OUT="$WORK/mix.raw"
XPID=""
GPID=""
# Ends a process we started: politely, then for sure.
stop() {
    kill "$1" 2>/dev/null || return 0
    for i in $(seq 20); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$1" 2>/dev/null
    wait "$1" 2>/dev/null
}
cleanup() {
    [ -n "$GPID" ] && stop "$GPID"
    [ -n "$XPID" ] && stop "$XPID"
    rm -rf "$WORK"
}
trap cleanup EXIT

# A display number nobody uses.
for n in $(seq 71 99); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then DISP=":$n"; break; fi
done
Xvfb "$DISP" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
XPID=$!
for i in $(seq 50); do DISPLAY=$DISP xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

export DISPLAY=$DISP SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$OUT" ASAN_OPTIONS=detect_leaks=0
# The own files go to the working folder; keep them out of the way.
(cd "$WORK" && exec "$GAME") >"$WORK/game.log" 2>&1 &
GPID=$!

# Audible 16-bit samples in the last two seconds of the mix.
recent_loud() {
    tail -c 352800 "$OUT" 2>/dev/null | od -An -v -td2 -w2 |
        awk '{ v = $1 < 0 ? -$1 : $1; if (v > 1000) n++ } END { print n + 0 }'
}
key() { xdotool key "$1"; sleep 0.4; }

# Wait for the window, leave the title with a key, then move up and down in
# the main menu until the blips are heard: a slow start (a sanitizer build)
# only takes more rounds.
for i in $(seq 50); do [ -s "$OUT" ] && break; sleep 0.1; done
sleep 1.5
if grep -q "hlidka:" "$WORK/game.log"; then echo "the game did not start:"; cat "$WORK/game.log"; exit 1; fi
key Down
heard=0
deadline=$((SECONDS + 20))
while [ $SECONDS -lt $deadline ]; do
    kill -0 "$GPID" 2>/dev/null || break
    key Down
    key Up
    sleep 0.3
    heard=$(recent_loud)
    [ "$heard" -gt 500 ] && break
done
key Return
sleep 0.5

if ! kill -0 "$GPID" 2>/dev/null; then
    echo "the game ended early:"; cat "$WORK/game.log"; exit 1
fi
[ -s "$OUT" ] || { echo "no audio written to $OUT"; exit 1; }

echo "audible samples after the menu keys: $heard"
[ "$heard" -gt 500 ] || { echo "the mix stayed silent"; exit 1; }
exit 0
