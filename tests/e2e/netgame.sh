#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Two real games on 127.0.0.1, each on a display of its own. One opens the
# network game on the player set-up (H); the other joins with the line read
# from the host's screen (its QR code: zbarimg reads it as the phone tests
# do), first with a wrong code, which is refused in a box, then with the
# right one. A player on each PC takes a slot with his F1, the host starts
# a co-operation match, both fire, the host holds the match (the guest's
# screen holds too) and ends it. Both show the same results, pixel for
# pixel. The guest then drops out, the host is told, the guest joins again
# and plays the next match. Each PC keeps its replays, which the runner
# plays to the same JSON.
. "$(dirname "$0")/common.bash"

export HLIDKA_NET_HOST=127.0.0.1
SIMULATE="$BUILD/tools/simulate"
[ -n "$BUILD" ] && [ -x "$SIMULATE" ] || { echo "skipped: the runner is needed"; exit 0; }

. "$(dirname "$0")/pcs.bash"

# Each PC's own line-up: its first player switched on, under his own name.
own_players() {
    mkdir -p "$WORK/$1"
    {
        printf 'Solo\r\n\r\n'
        printf 'A %s\r\n' "$2"
        for i in 2 3 4 5 6 7 8 9 10; do printf 'N Player %s\r\n' "$i"; done
    } >"$WORK/$1/players.cfg"
    cp "$WORK/$1/players.cfg" "$WORK/$1-players.cfg"
}
own_players host Pepa
own_players guest Jana

# ---- The host opens the network game on the co-operation set-up ----
start_pc host
to_coop_setup
key h
JOIN_LINE=""
for i in $(seq 1 40); do
    shot hostsetup
    JOIN_LINE=$(zbarimg -q --raw "$WORK/hostsetup.png" 2>/dev/null | grep '^hlidka --join ' | head -n 1)
    [ -n "$JOIN_LINE" ] && break
    sleep 0.25
done
[ -n "$JOIN_LINE" ] || fail "no join line in a QR code on the host's set-up"
read -r _ _ ADDRESS CODE <<<"$JOIN_LINE"
[ "${ADDRESS%%:*}" = 127.0.0.1 ] || fail "the host offers $ADDRESS, not 127.0.0.1"
grep -qF "network game open: $JOIN_LINE" "${FOLDER[host]}/stderr.txt" || fail "the host's log names another line"

# ---- A wrong code: refused, in a box over the joining screen ----
# Another first symbol makes it wrong whatever the code is.
if [ "${CODE:0:1}" = A ]; then WRONG="C${CODE:1}"; else WRONG="A${CODE:1}"; fi
start_pc guest --join "$ADDRESS" "$WRONG"
sleep 0.8
shot joining
wait_said guest "refused: wrong code" 10
sleep 0.5
shot refused
differ joining refused "the refusal should show in a box"
stop_pc guest

# ---- The right code ----
start_pc guest --join "$ADDRESS" "$CODE"
wait_said guest "joined the network game at $ADDRESS as PC 2" 10
sleep 1
shot guestsetup
differ refused guestsetup "the guest should follow the host to the set-up"
# The host's Pepa is in already (switched on when the network game opened).
key F1
sleep 1.2
use host
shot lineup-host
use guest
shot lineup-guest

# ---- The match: the host starts it, both fire ----
use host
key Return
sleep 1.5
use guest
shot carousel-guest
differ lineup-guest carousel-guest "the guest should see the carousel while the host chooses the room"
# The host turns its carousel: the guest's turns with it, and its keys choose nothing.
use host
key Right
use guest
key Return
sleep 1.8
shot carousel2-guest
use host
shot carousel2-host
differ carousel-guest carousel2-guest "the guest's carousel should turn with the host's"
n=$(pixels_differing carousel2-host carousel2-guest)
more_than "$n" 6000 && fail "the guest's carousel should show the host's room ($n pixels differ)"
key Return
sleep 2.5
shot match-host
use guest
shot match-guest
for n in $(seq 1 8); do
    use host
    key F1
    sleep 0.2
    use guest
    key F1
    sleep 0.4
done
use guest
shot match2-guest
differ match-guest match2-guest "the guest's match should move"
use host
shot match2-host

# ---- Held on both, then ended by the host ----
use host
key Escape
sleep 1
shot paused-host
use guest
shot paused-guest
differ match2-guest paused-guest "the guest's match should be held with the host's"
sleep 1
shot paused-guest2
more_than "$(pixels_differing paused-guest paused-guest2)" 1000 && fail "the guest's held match should stand still"
use host
key Escape
sleep 3
shot results-host
use guest
shot results-guest
# Above the hint line, where the host's choices stand and the guest is
# told that the host chooses.
# The window shows the picture whole, at its own place on the screen.
eval "$(xdotool getwindowgeometry --shell "$WID")"
area="${WIDTH}x$((HEIGHT * 540 / 600))+$X+$Y"
for who in host guest; do convert "$WORK/results-$who.png" -crop "$area" +repage "$WORK/results-$who-top.png"; done
n=$(pixels_differing results-host-top results-guest-top)
[ "$n" = 0 ] || fail "both PCs should show the same results ($n pixels differ)"
differ match2-host results-host "the host should show the results"

# ---- The guest drops out; the host is told; it joins again for the next match ----
stop_pc guest
wait_said host "PC 2 left the network game" 10
use host
sleep 0.5
key Escape
sleep 1
shot host-menu
start_pc guest --join "$ADDRESS" "$CODE"
wait_said guest "joined the network game at $ADDRESS as PC 2" 10
sleep 1
shot guest-waits
use host
key Return
sleep 1
key Return
sleep 1.5
shot host-setup2
use guest
shot guest-setup2
differ guest-waits guest-setup2 "the guest should follow the host from the menus to the set-up"
# Pepa kept his slot; Jana takes one again.
key F1
sleep 1
use host
key Return
sleep 1.5
key Return
sleep 2.5
for n in $(seq 1 5); do
    use guest
    key F1
    sleep 0.4
done
use guest
shot match3-guest
use host
key Escape
sleep 0.7
key Escape
sleep 3
shot results2-host
use guest
shot results2-guest
for who in host guest; do convert "$WORK/results2-$who.png" -crop "$area" +repage "$WORK/results2-$who-top.png"; done
n=$(pixels_differing results2-host-top results2-guest-top)
[ "$n" = 0 ] || fail "both PCs should show the same results of the second match ($n pixels differ)"

# ---- Each PC's replay: the runner plays both to the same match ----
for who in host guest; do stop_pc "$who"; done
# The network's line-up was shown and played, never saved over a PC's own.
for who in host guest; do
    cmp -s "$WORK/$who-players.cfg" "${FOLDER[$who]}/players.cfg" ||
        fail "the $who's players.cfg changed: $(tr '\r' ' ' <"${FOLDER[$who]}/players.cfg")"
done
for who in host guest; do
    kept=$(ls "${FOLDER[$who]}"/replays/*.vhr 2>/dev/null)
    [ "$(echo "$kept" | grep -c .)" -eq 2 ] || fail "the $who should keep two replays, found: $kept"
    k=0
    for replay in $kept; do
        k=$((k + 1))
        "$SIMULATE" --replay "$replay" >"$WORK/$who-$k.json" 2>"$WORK/$who.err" ||
            fail "the runner did not play the $who's replay $replay: $(cat "$WORK/$who.err")"
        grep -qF '"MatchAborted":true,' "$WORK/$who-$k.json" || fail "the $who's replay should end with the host's Esc"
        # Both PCs' players, under their own names, in the replay's line-up.
        for name in Pepa Jana; do
            grep -q "$name" "$replay" || fail "the $who's replay $replay lacks the player $name"
        done
    done
done
for k in 1 2; do
    cmp -s "$WORK/host-$k.json" "$WORK/guest-$k.json" || fail "the two PCs' replays of match $k play to different matches"
done
cmp -s "$WORK/host-1.json" "$WORK/host-2.json" && fail "the two matches should differ"
echo "ok"
