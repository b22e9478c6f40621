# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the end-to-end tests that run several games at once (the PCs of
# a network game), each on a display of its own: sourced after common.bash.
declare -A DISP PID WINDOW FOLDER
XVFBS=()
CURRENT=""
cleanup_both() {
    local p
    for p in "${PID[@]}"; do kill "$p" 2>/dev/null; done
    for p in "${XVFBS[@]}"; do kill "$p" 2>/dev/null; done
    if [ -n "${KEEP_E2E:-}" ]; then echo "kept $WORK" >&2; else rm -rf "$WORK"; fi
}
trap cleanup_both EXIT

# The helpers of common.bash act on $DISPLAY, $WID and $GAME_PID: these
# switch them between the two games.
use() {
    CURRENT=$1
    export DISPLAY=${DISP[$1]}
    WID=${WINDOW[$1]:-}
    GAME_PID=${PID[$1]:-}
}

# Game $1 on a display of its own, in folder $1, with the options after
# (PC_AUDIO names SDL's audio driver for it: a silent one by default).
start_pc() {
    local who=$1 i
    shift
    FOLDER[$who]="$WORK/$who"
    mkdir -p "${FOLDER[$who]}"
    if [ -z "${DISP[$who]:-}" ]; then
        start_xvfb
        XVFBS+=("$XVFB_PID")
        XVFB_PID=""
        DISP[$who]=$DISPLAY
    fi
    export DISPLAY=${DISP[$who]}
    (cd "${FOLDER[$who]}" && SDL_AUDIODRIVER=${PC_AUDIO:-dummy} exec "$GAME" --window "$@" \
        >"${FOLDER[$who]}/stdout.txt" 2>"${FOLDER[$who]}/stderr.txt") &
    PID[$who]=$!
    WINDOW[$who]=""
    for i in $(seq 1 150); do
        WINDOW[$who]=$(xdotool search --onlyvisible --name "hl" 2>/dev/null | head -n 1)
        [ -n "${WINDOW[$who]}" ] && break
        kill -0 "${PID[$who]}" 2>/dev/null || fail "the $who's game ended early: $(tail -n 5 "${FOLDER[$who]}/stderr.txt")"
        sleep 0.1
    done
    [ -n "${WINDOW[$who]}" ] || fail "the $who's window did not show"
    use "$who"
    xdotool windowfocus --sync "$WID" 2>/dev/null || true
}

stop_pc() {
    kill "${PID[$1]}" 2>/dev/null
    wait "${PID[$1]}" 2>/dev/null
    unset "PID[$1]"
}

# Waits (bounded, $3 s) for a line matching $2 on game $1's standard error.
wait_said() {
    local i
    for i in $(seq 1 $(($3 * 4))); do
        grep -q "$2" "${FOLDER[$1]}/stderr.txt" 2>/dev/null && return 0
        sleep 0.25
    done
    fail "the $1 never said '$2': $(tail -n 5 "${FOLDER[$1]}/stderr.txt")"
}

# From the title of the game in use to the first co-operation mode's player
# set-up (the shots title, main, coop, intro and setup on the way).
to_coop_setup() {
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
}
