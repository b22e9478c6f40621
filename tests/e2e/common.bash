# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the end-to-end tests: an Xvfb of their own, a scratch working
# folder for players.cfg and hsc.tab, the real game, keys and screenshots.
# Sourced, not run; the build folder is $1 of the test, or HLIDKA_GAME names
# the program to test (an installed one).
set -u

if [ -n "${HLIDKA_GAME:-}" ]; then
    BUILD=""
    GAME=$HLIDKA_GAME
else
    BUILD=$(cd "${1:?usage: $0 <build folder>}" && pwd)
    GAME="$BUILD/game/hlidka"
fi
WORK=$(mktemp -d /tmp/hlidka-e2e.XXXXXX)
XVFB_PID=""
GAME_PID=""
WID=""

# A match's results open the phones for its clips: on loopback only in tests.
export HLIDKA_PHONES_HOST=127.0.0.1

fail() {
    echo "FAIL: $*" >&2
    if [ -s "$WORK/stderr.txt" ]; then
        echo "--- game's standard error:" >&2
        tail -n 20 "$WORK/stderr.txt" >&2
    fi
    exit 1
}

cleanup() {
    if [ -n "$GAME_PID" ] && kill -0 "$GAME_PID" 2>/dev/null; then kill "$GAME_PID" 2>/dev/null; fi
    if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null; wait "$XVFB_PID" 2>/dev/null; fi
    if [ -n "${KEEP_E2E:-}" ]; then echo "kept $WORK" >&2; else rm -rf "$WORK"; fi
}
trap cleanup EXIT

[ -n "${HLIDKA_GAME:-}" ] || [ -x "$GAME" ] || fail "no game at $GAME"

# Xvfb picks a display number nobody uses itself and says which once it
# takes connections: two tests started at the same moment can no longer pick
# the same number and end up on one display. XVFB_ARGS, if set, goes to Xvfb
# as well.
start_xvfb() {
    local said="$WORK/xvfb.display" n i
    : >"$said"
    Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1280x1024x24}" -nolisten tcp ${XVFB_ARGS:-} \
        3>"$said" >"$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    for i in $(seq 1 100); do
        # The number comes as one line once the server is ready.
        if [ "$(wc -l <"$said")" -ge 1 ]; then
            n=$(head -n 1 "$said")
            if DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then
                export DISPLAY=":$n"
                return 0
            fi
        fi
        kill -0 "$XVFB_PID" 2>/dev/null || break
        sleep 0.1
    done
    kill "$XVFB_PID" 2>/dev/null
    XVFB_PID=""
    fail "Xvfb did not start: $(tail -n 3 "$WORK/xvfb.log" 2>/dev/null)"
}

# The game runs in the scratch folder so its own files land there; silent,
# since the test machine has no sound card; its phones' server, when opened,
# listens on this machine's loopback only. Arguments go to the game.
start_game() {
    (cd "$WORK" && SDL_AUDIODRIVER=dummy HLIDKA_PHONES_HOST=127.0.0.1 exec "$GAME" "$@" \
        >"$WORK/stdout.txt" 2>"$WORK/stderr.txt") &
    GAME_PID=$!
    local i
    for i in $(seq 1 150); do
        WID=$(xdotool search --onlyvisible --name "hl" 2>/dev/null | head -n 1)
        if [ -n "$WID" ]; then
            xdotool windowfocus --sync "$WID" 2>/dev/null || true
            return 0
        fi
        if ! kill -0 "$GAME_PID" 2>/dev/null; then
            # START_SOFT=1: the caller decides what an early end means.
            [ -n "${START_SOFT:-}" ] && return 1
            fail "the game ended before its window showed"
        fi
        sleep 0.1
    done
    fail "the game window did not show within 15 s"
}

# Keys go to the focused window; there is no window manager to give focus.
key() {
    xdotool windowfocus "$WID" 2>/dev/null || true
    xdotool key --delay 40 "$@"
}
typeword() {
    xdotool windowfocus "$WID" 2>/dev/null || true
    xdotool type --delay 60 "$1"
}

shot() { import -window root "$WORK/$1.png" 2>/dev/null || fail "cannot take screenshot $1"; }

# The geometry (WxH+X+Y) on shot $1 of the rectangle x, y, w, h of the
# 800 x 600 picture, which the screen shows scaled to fit and centred.
picture_geometry() {
    local w h
    read -r w h < <(identify -format '%w %h' "$WORK/$1.png")
    awk -v w="$w" -v h="$h" -v x="$2" -v y="$3" -v cw="$4" -v ch="$5" 'BEGIN {
        s = w / 800; if (h / 600 < s) s = h / 600
        ox = (w - 800 * s) / 2; oy = (h - 600 * s) / 2
        printf "%dx%d+%d+%d", cw * s, ch * s, ox + x * s, oy + y * s }'
}

# Mean brightness of a shot, 0 for all black.
brightness() { identify -format '%[fx:mean]' "$WORK/$1.png"; }
not_black() {
    local b
    b=$(brightness "$1")
    awk -v b="$b" 'BEGIN { exit !(b > 0.01) }' || fail "$1 is black (mean $b)"
}
# Number of pixels in which two shots differ.
pixels_differing() { compare -metric AE "$WORK/$1.png" "$WORK/$2.png" null: 2>&1 | cut -d' ' -f1; }
# compare prints large counts as 1.2e+06; awk reads both forms.
more_than() { awk -v n="$1" -v m="$2" 'BEGIN { exit !(n + 0 > m + 0) }'; }
differ() {
    local n
    n=$(pixels_differing "$1" "$2")
    more_than "$n" 1000 || fail "$2 looks like $1 (${n} pixels differ): $3"
}

# Waits (bounded) until the picture on screen stops looking like shot $1,
# then keeps it as shot $2. Screens fade and the timer draws every 50 ms, so
# a change is polled for instead of waited out.
wait_change() {
    local i n
    for i in $(seq 1 40); do
        shot "$2"
        n=$(pixels_differing "$1" "$2")
        more_than "$n" 1000 && return 0
        sleep 0.25
    done
    fail "the screen did not change from $1: $3"
}

# The phones' address from the QR code on shot $1, into URL. A slow
# (sanitized) build may draw the code a moment after the screen changed, so
# the screen is shot again until the code reads (bounded).
read_code() {
    local i
    for i in $(seq 1 40); do
        URL=$(zbarimg -q --raw "$WORK/$1.png" 2>/dev/null | head -n 1)
        [ -n "$URL" ] && return 0
        sleep 0.25
        shot "$1"
    done
}

# Waits until the game has ended by itself; its exit code lands in GAME_RC.
wait_exit() {
    local limit=$1 i
    for i in $(seq 1 $((limit * 10))); do
        if ! kill -0 "$GAME_PID" 2>/dev/null; then
            wait "$GAME_PID"
            GAME_RC=$?
            GAME_PID=""
            return 0
        fi
        sleep 0.1
    done
    fail "the game did not end within $limit s"
}

# Sends signal $1 to the game and waits (bounded) for its end; the time it
# took in ms lands in TOOK, its exit code in GAME_RC.
signal_and_time() {
    local start i
    start=$(date +%s%N)
    kill -s "$1" "$GAME_PID"
    for i in $(seq 1 100); do
        kill -0 "$GAME_PID" 2>/dev/null || break
        sleep 0.02
    done
    TOOK=$((($(date +%s%N) - start) / 1000000))
    wait_exit 5
}

# players.cfg as the game writes it: twelve CR LF lines.
check_players_cfg() {
    local f="$WORK/players.cfg"
    [ -f "$f" ] || fail "players.cfg was not written"
    local lines crlf
    lines=$(wc -l <"$f")
    crlf=$(grep -c $'\r$' "$f")
    [ "$lines" -eq 12 ] || fail "players.cfg has $lines lines, not 12"
    [ "$crlf" -eq 12 ] || fail "players.cfg has $crlf CR LF lines, not 12"
    [ -z "$(sed -n 2p "$f" | tr -d '\r')" ] || fail "line 2 of players.cfg is not empty"
    sed -n '3,12p' "$f" | grep -qv '^[AN] ' && fail "a slot line of players.cfg has no A/N marker"
    return 0
}

# The first frame comes with the window; give it a moment to arrive, then
# the screenshot "title" holds the title picture.
wait_for_title() {
    local i
    for i in $(seq 1 40); do
        shot title
        awk -v b="$(brightness title)" 'BEGIN { exit !(b > 0.01) }' && break
        sleep 0.25
    done
    not_black title
}

# From the title to the training menu, the main menu's first item; a menu
# change fades for 1.4 s. Leaves shots title, main and training.
to_training_menu() {
    wait_for_title
    key space
    wait_change title main "a key should open the main menu"
    key Return
    sleep 1.8
    shot training
}

# From the title to the player set-up of the second versus mode (everybody
# for himself): the versus menu is the third item, and a menu change fades
# for 1.4 s. Leaves shots title, main, versus, intro and setup.
to_versus_setup() {
    wait_for_title
    key space
    wait_change title main "a key should open the main menu"
    key Down
    sleep 0.3
    key Down
    sleep 0.3
    key Return
    sleep 1.8
    shot versus
    key Down
    sleep 0.3
    key Return
    wait_change versus intro "Enter should open the mode's description"
    key Return
    wait_change intro setup "a key should open the player set-up"
}
