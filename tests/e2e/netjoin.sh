#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The join screen as a player uses it, in a network namespace of the test's
# own (two ends of a virtual cable and nothing else, so the screen's
# broadcast reaches no other machine): one game hosts from the start
# (--host); the other opens "Network Game" from the main menu, finds the
# host listed by itself, picks it, types a wrong code (refused), then the
# right one, and is in the network game.
if [ -z "${HLIDKA_NETNS:-}" ]; then
    sh "$(dirname "$0")/../netns.sh" --run bash "$0" "$@"
    rc=$?
    [ "$rc" -eq 77 ] && { echo "skipped: no network namespace here"; exit 0; }
    exit "$rc"
fi
. "$(dirname "$0")/common.bash"

# ---- The host, on a display of its own ----
start_xvfb
HOST_XVFB=$XVFB_PID
HOST_WORK="$WORK/host"
mkdir -p "$HOST_WORK"
(cd "$HOST_WORK" && SDL_AUDIODRIVER=dummy exec "$GAME" --window --host >"$HOST_WORK/stdout.txt" 2>"$HOST_WORK/stderr.txt") &
HOST_PID=$!
trap 'kill "$HOST_PID" 2>/dev/null; kill "$HOST_XVFB" 2>/dev/null; cleanup' EXIT
JOIN_LINE=""
for i in $(seq 1 60); do
    JOIN_LINE=$(grep -m1 '^hlidka --join ' "$HOST_WORK/stdout.txt" 2>/dev/null)
    [ -n "$JOIN_LINE" ] && break
    sleep 0.25
done
[ -n "$JOIN_LINE" ] || fail "the host printed no join line: $(tail -n 3 "$HOST_WORK/stderr.txt")"
read -r _ _ _ CODE <<<"$JOIN_LINE"

# ---- The guest: main menu, Network Game ----
XVFB_PID=""
start_xvfb
start_game --window
wait_for_title
key space
sleep 0.4
key Down Down Down
sleep 0.3
shot menu
key Return
wait_change menu join "Enter on the network game should open the join screen"
# The host answers the screen's query within a second.
sleep 2
shot listed
# Down past the address and the code onto the listed game, Enter fills the address in.
key Down Down Return
sleep 0.4
shot picked
differ listed picked "picking the listed game should fill in the address"

# ---- A wrong code: the host says no ----
# Another first symbol makes it wrong whatever the code is.
if [ "${CODE:0:1}" = A ]; then WRONG="C${CODE:1}"; else WRONG="A${CODE:1}"; fi
typeword "$WRONG"
key Return
for i in $(seq 1 40); do grep -q "refused: wrong code" "$WORK/stderr.txt" && break; sleep 0.25; done
grep -q "refused: wrong code" "$WORK/stderr.txt" || fail "a wrong code should be refused: $(tail -n 3 "$WORK/stderr.txt")"
sleep 0.5
shot refused
# The refusal's box is the small top-level window with the game's title.
box=$(xwininfo -root -children 2>/dev/null | grep 'hl.dka"' |
    awk '{ for (i = 1; i <= NF; i++) if ($i ~ /^[0-9]+x[0-9]+\+/) { split($i, g, /[x+]/); if (g[1] < 800) print $1 } }' | head -n 1)
[ -n "$box" ] || fail "the refusal should show in a box"
xdotool windowfocus "$box" 2>/dev/null || true
xdotool key Return
sleep 0.5

# ---- The right code, typed in small letters ----
# The join screen stays, with what was typed, to be mended.
shot mending
differ refused mending "the box should be gone"
for i in $(seq 1 14); do key BackSpace; done
typeword "$(echo "$CODE" | tr 'A-Z' 'a-z')"
key Return
for i in $(seq 1 40); do grep -q "joined the network game at 10.77.0.[12]:27960" "$WORK/stderr.txt" && break; sleep 0.25; done
grep -q "joined the network game at 10.77.0.[12]:27960" "$WORK/stderr.txt" ||
    fail "the right code from the listed address should join: $(tail -n 5 "$WORK/stderr.txt")"
sleep 1
shot joined
differ refused joined "the guest should follow the host once joined"
echo "ok"
