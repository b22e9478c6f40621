#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Three real games on 127.0.0.1, each on a display of its own. The host
# (--host) and a guest play a match; a third PC joins while it runs and
# watches it: the match moves on its screen and is heard in its mix, its
# keys fire nothing, and at the end it shows the host's results pixel for
# pixel. When the host is back on the set-up, the PC that watched takes a
# slot there with its F1.
. "$(dirname "$0")/common.bash"

export HLIDKA_NET_HOST=127.0.0.1
. "$(dirname "$0")/pcs.bash"

# Audible 16-bit samples in the last two seconds of a mix.
recent_loud() {
    tail -c 352800 "$1" 2>/dev/null | od -An -v -td2 -w2 |
        awk '{ v = $1 < 0 ? -$1 : $1; if (v > 1000) n++ } END { print n + 0 }'
}

# ---- The host, open from the start, goes to the co-operation set-up ----
start_pc host --host
JOIN_LINE=""
for _ in $(seq 1 40); do
    JOIN_LINE=$(grep '^hlidka --join ' "${FOLDER[host]}/stdout.txt" 2>/dev/null | head -n 1)
    [ -n "$JOIN_LINE" ] && break
    sleep 0.25
done
[ -n "$JOIN_LINE" ] || fail "--host printed no line to join with"
read -r _ _ ADDRESS CODE <<<"$JOIN_LINE"
to_coop_setup

# ---- A guest joins; one player on each PC; the host starts the match ----
start_pc guest --join "$ADDRESS" "$CODE"
wait_said guest "joined the network game at $ADDRESS as PC 2" 10
sleep 1
key F1
sleep 0.7
use host
key F1
sleep 1.2
key Return
sleep 1.5
key Return
sleep 2.5
shot match-host

# ---- The third PC comes while the match runs ----
PC_AUDIO=disk SDL_DISKAUDIOFILE="$WORK/watcher-mix.raw" start_pc watcher --join "$ADDRESS" "$CODE"
wait_said watcher "joined the network game at $ADDRESS as PC 11" 10
wait_said watcher "watching the match being played from its timer event" 10
sleep 1
shot watch1
key F1 F1 F1
for n in $(seq 1 6); do
    use host
    key F1
    sleep 0.2
    use guest
    key F1
    sleep 0.3
done
use watcher
shot watch2
differ watch1 watch2 "the watched match should move"
differ match-host watch2 "the watcher should show the match, not a screen of its own"
loud=$(recent_loud "$WORK/watcher-mix.raw")
more_than "$loud" 500 || fail "the watched match should be heard ($loud loud samples)"
# The host sees who plays: nobody new.
grep -q "left the network game" "${FOLDER[host]}/stderr.txt" && fail "a PC left the network game"

# ---- The host ends the match: every PC shows the same results ----
use host
key Escape
sleep 1
key Escape
sleep 3
shot results-host
use watcher
for _ in $(seq 1 12); do
    shot results-watcher
    eval "$(xdotool getwindowgeometry --shell "$WID")"
    area="${WIDTH}x$((HEIGHT * 540 / 600))+$X+$Y"
    for who in host watcher; do convert "$WORK/results-$who.png" -crop "$area" +repage "$WORK/results-$who-top.png"; done
    n=$(pixels_differing results-host-top results-watcher-top)
    [ "$n" = 0 ] && break
    sleep 0.5
done
[ "$n" = 0 ] || fail "the watcher should show the host's results ($n pixels differ)"
differ watch2 results-watcher "the watcher should show the results"
[ -z "$(ls "${FOLDER[watcher]}"/replays/*.vhr 2>/dev/null)" ] || fail "a watcher keeps no replay of a match it did not see begin"

# ---- Back on the set-up, the PC that watched plays ----
# Esc goes back to the co-operation menu, on the mode just played.
use host
key Escape
sleep 2
shot menu-again
key Return
wait_change menu-again intro-again "Enter should open the mode's description"
key Return
wait_change intro-again setup-before "a key should open the player set-up"
sleep 1
shot setup-before
use watcher
wait_said watcher "joined the network game at $ADDRESS as PC 3" 5
key F1
sleep 1.2
shot setup-watcher
use host
shot setup-after
differ setup-before setup-after "the watcher's player should take a slot on the host's set-up"
echo "ok"
