#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Two real games on 127.0.0.1, each on a display of its own. One opens the
# network game on the player set-up (H); the other joins with the line read
# from the host's screen (its QR code: zbarimg reads it as the phone tests
# do), first with a wrong code, which is refused in a box, then with the
# right one. A player on each PC takes a slot with his F1, the host starts
# a co-operation match, both fire, the host holds the match (the guest's
# screen holds too) and ends it. Both show the same results, pixel for
# pixel, and each PC keeps a replay that the runner plays to the same JSON.
. "$(dirname "$0")/common.bash"

export HLIDKA_NET_HOST=127.0.0.1
SIMULATE="$BUILD/tools/simulate"
[ -n "$BUILD" ] && [ -x "$SIMULATE" ] || { echo "skipped: the runner is needed"; exit 0; }

. "$(dirname "$0")/pcs.bash"

# ---- The host opens the network game on the co-operation set-up ----
start_pc host
wait_for_title
key space
wait_change title main "a key should open the main menu"
key Down
sleep 0.3
key Return
sleep 1.8
shot coop
key Return
wait_change coop intro "Enter should open the first co-operation mode's description"
key Return
wait_change intro setup "a key should open the player set-up"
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
WRONG=$(echo "$CODE" | tr '34679ACD' '4679ACD3')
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
key F1
sleep 0.7
use host
key F1
sleep 1.2
shot lineup-host
use guest
shot lineup-guest

# ---- The match: the host starts it, both fire ----
use host
key Return
sleep 1.5
use guest
shot carousel-guest
differ lineup-guest carousel-guest "the guest should wait while the host chooses the room"
use host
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

# ---- Each PC's replay: the runner plays both to the same match ----
for who in host guest; do stop_pc "$who"; done
for who in host guest; do
    kept=$(ls "${FOLDER[$who]}"/replays/*.vhr 2>/dev/null)
    [ "$(echo "$kept" | grep -c .)" -eq 1 ] || fail "the $who should keep one replay, found: $kept"
    "$SIMULATE" --replay "$kept" >"$WORK/$who.json" 2>"$WORK/$who.err" ||
        fail "the runner did not play the $who's replay: $(cat "$WORK/$who.err")"
    grep -qF '"MatchAborted":true,' "$WORK/$who.json" || fail "the $who's replay should end with the host's Esc"
done
cmp -s "$WORK/host.json" "$WORK/guest.json" || fail "the two PCs' replays play to different matches"
echo "ok"
