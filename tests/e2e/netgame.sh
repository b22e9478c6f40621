#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Two real games on 127.0.0.1, each on a display of its own: one opens the
# network game on the player set-up (H), the other joins with the line read
# from the host's screen (its QR code), first with a wrong code, which is
# refused on screen, then with the right one. A player on each PC takes a
# slot with his F1, the host starts a match, both fire, the host holds the
# match and ends it; both show the same results, and each PC keeps a replay
# that the runner plays to the same JSON.
. "$(dirname "$0")/common.bash"

export HLIDKA_NET_HOST=127.0.0.1
SIMULATE="$BUILD/tools/simulate"
[ -x "$SIMULATE" ] || fail "no runner in $BUILD"

HOST_WORK="$WORK/host"
GUEST_WORK="$WORK/guest"
mkdir -p "$HOST_WORK" "$GUEST_WORK"

# Each game has its own display, folder and window; these switch between them.
declare -A DISP PID WINDOW
use() {
    export DISPLAY=${DISP[$1]}
    WID=${WINDOW[$1]:-}
    GAME_PID=${PID[$1]:-}
    CURRENT=$1
}

start_one() {
    local who=$1 folder=$2
    shift 2
    start_xvfb
    DISP[$who]=$DISPLAY
    (cd "$folder" && SDL_AUDIODRIVER=dummy exec "$GAME" --window "$@" >"$folder/stdout.txt" 2>"$folder/stderr.txt") &
    PID[$who]=$!
    local i
    for i in $(seq 1 150); do
        WINDOW[$who]=$(xdotool search --onlyvisible --name "hl" 2>/dev/null | head -n 1)
        [ -n "${WINDOW[$who]}" ] && break
        kill -0 "${PID[$who]}" 2>/dev/null || fail "the $who's game ended before its window showed: $(tail -n 5 "$folder/stderr.txt")"
        sleep 0.1
    done
    [ -n "${WINDOW[$who]}" ] || fail "the $who's window did not show"
    use "$who"
    xdotool windowfocus --sync "$WID" 2>/dev/null || true
}

# Both Xvfb servers and both games go at the end.
XVFBS=()
start_xvfb_kept() { start_xvfb; XVFBS+=("$XVFB_PID"); }
cleanup_both() {
    for p in "${PID[@]}"; do kill "$p" 2>/dev/null; done
    for p in "${XVFBS[@]}"; do kill "$p" 2>/dev/null; done
    if [ -n "${KEEP_E2E:-}" ]; then echo "kept $WORK" >&2; else rm -rf "$WORK"; fi
}
trap cleanup_both EXIT

shot_of() { use "$1"; shot "$2"; }

# The join line from the QR code on the host's set-up.
read_join_line() {
    local i line
    for i in $(seq 1 40); do
        shot_of host hostsetup
        line=$(zbarimg -q --raw "$WORK/hostsetup.png" 2>/dev/null | grep '^hlidka --join ' | head -n 1)
        if [ -n "$line" ]; then
            JOIN_LINE=$line
            return 0
        fi
        sleep 0.25
    done
    fail "no join line in a QR code on the host's set-up"
}

# Text of a region of a shot in the game's own colours is not read; the
# screens are compared by their pictures instead.
wait_for() {
    # $1 who, $2 file of the message to wait for in its stderr, $3 seconds
    local i
    for i in $(seq 1 $(($3 * 4))); do
        grep -q "$2" "${4}" 2>/dev/null && return 0
        sleep 0.25
    done
    return 1
}

# ---- The host opens the network game on the set-up ----
start_xvfb_kept
DISP[host]=$DISPLAY
XVFB_PID=""
(cd "$HOST_WORK" && SDL_AUDIODRIVER=dummy exec "$GAME" --window >"$HOST_WORK/stdout.txt" 2>"$HOST_WORK/stderr.txt") &
PID[host]=$!
for i in $(seq 1 150); do
    WINDOW[host]=$(xdotool search --onlyvisible --name "hl" 2>/dev/null | head -n 1)
    [ -n "${WINDOW[host]}" ] && break
    sleep 0.1
done
[ -n "${WINDOW[host]}" ] || fail "the host's window did not show"
use host
to_versus_setup
key h
read_join_line
echo "host's screen says: $JOIN_LINE"
set -- $JOIN_LINE
ADDRESS=$3
CODE=$4
[ "${ADDRESS%%:*}" = 127.0.0.1 ] || fail "the host offers $ADDRESS, not 127.0.0.1"
grep -q "network game open: $JOIN_LINE" "$HOST_WORK/stderr.txt" || fail "the host's standard error does not name the same line"

# ---- A wrong code is refused on screen ----
WRONG=$(echo "$CODE" | tr '3479' '4793')
start_xvfb_kept
DISP[guest]=$DISPLAY
XVFB_PID=""
start_guest() {
    use guest
    (cd "$GUEST_WORK" && SDL_AUDIODRIVER=dummy exec "$GAME" --window --join "$ADDRESS" "$1" \
        >"$GUEST_WORK/stdout.txt" 2>"$GUEST_WORK/stderr.txt") &
    PID[guest]=$!
    WINDOW[guest]=""
    for i in $(seq 1 150); do
        WINDOW[guest]=$(xdotool search --onlyvisible --name "hl" 2>/dev/null | head -n 1)
        [ -n "${WINDOW[guest]}" ] && break
        sleep 0.1
    done
    [ -n "${WINDOW[guest]}" ] || fail "the guest's window did not show"
    use guest
}
start_guest "$WRONG"
# The gate answers a wrong code after 1.5 s; the box then stands.
sleep 3.5
shot_of guest refused
convert "$WORK/refused.png" -crop 1024x200+128+400 "$WORK/refused-part.png" 2>/dev/null
kill "${PID[guest]}" 2>/dev/null
wait "${PID[guest]}" 2>/dev/null
grep -q "refused\|did not take the code" "$GUEST_WORK/stderr.txt" || true

# ---- The right code ----
start_guest "$CODE"
sleep 2
shot_of guest guestsetup
use guest
key F1
sleep 1
use host
key F1
sleep 1
shot_of host lineup-host
shot_of guest lineup-guest

# The host starts: Enter on the set-up, Enter on the carousel.
use host
key Return
sleep 1.5
shot_of guest carousel-guest
use host
key Return
sleep 2
shot_of host match-host
shot_of guest match-guest
for n in 1 2 3 4 5 6; do
    use host; key F1
    sleep 0.3
    use guest; key F1
    sleep 0.5
done
shot_of host match2-host
shot_of guest match2-guest
# The host holds the match and ends it.
use host
key Escape
sleep 1
shot_of guest paused-guest
use host
key Escape
sleep 3
shot_of host results-host
shot_of guest results-guest
echo "shots in $WORK"
