#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Phones as players' keys, measured with a real headless Chromium against the
# real game under Xvfb, over loopback: ten phones (a browser context each)
# join a ten-player match and touch their buttons.
#
#   bench/phones_latency.sh BUILD [SECONDS]
#   (HLIDKA_ARGS in the environment goes to both games, e.g. "--frame-rate 20")
#
# Prints one JSON object:
#  - latency: from each touch's own time in the page (performance.timeOrigin +
#    event.timeStamp) to the game's wall clock right after the slot's key was
#    carried out (Fire called), in ms: count, median, p90, p99, max;
#  - the game's processor time and frame rate during SECONDS (default 10) of
#    the same ten-player match, once with ten phones connected and idle and
#    once played from the keyboard with the phones never opened.
# The DevTools protocol's own time per dispatched touch stays out of the
# figures: both ends read the same system clock. The machine is shared, so
# run it more than once and read the medians.
set -u
build=${1:?usage: phones_latency.sh BUILD [SECONDS]}
SECONDS_MEASURED=${2:-10}
. "$(dirname "$0")/../tests/e2e/common.bash" "$build"

# Processor time of the game (user + system) in ms, and its distinct frames
# a second on the screen, over SECONDS_MEASURED.
measure() {
    local hz t0 t1 frames
    hz=$(getconf CLK_TCK)
    t0=$(awk '{ print $14 + $15 }' "/proc/$GAME_PID/stat")
    if ! command -v ffmpeg >/dev/null; then
        sleep "$SECONDS_MEASURED"
        t1=$(awk '{ print $14 + $15 }' "/proc/$GAME_PID/stat")
        echo "{\"cpuMs\": $(( (t1 - t0) * 1000 / hz )), \"framesPerSecond\": null}"
        return
    fi
    frames=$(ffmpeg -hide_banner -loglevel info -f x11grab -framerate 40 -video_size 1280x1024 -i "$DISPLAY" \
        -t "$SECONDS_MEASURED" -vf mpdecimate=hi=64:lo=32:frac=0.001,showinfo -f null - 2>&1 | grep -c 'Parsed_showinfo.* n:')
    t1=$(awk '{ print $14 + $15 }' "/proc/$GAME_PID/stat")
    echo "{\"cpuMs\": $(( (t1 - t0) * 1000 / hz )), \"framesPerSecond\": $(awk -v f="$frames" -v s="$SECONDS_MEASURED" 'BEGIN { printf "%.1f", f / s }')}"
}

# Two games one after the other: the server must not reset between them.
XVFB_ARGS="-noreset ${XVFB_ARGS:-}"
start_xvfb

# The keyboard: ten slots switched on with their own keys.
start_game ${HLIDKA_ARGS:-}
to_versus_setup
key F1 q ctrl space n Down KP_Insert KP_Add
xdotool click 1
sleep 0.2
xdotool click 3
sleep 0.3
key Return
sleep 0.3
key Return
sleep 0.5
key Return
sleep 1
keyboard=$(measure)
key alt+F4
wait_exit 10

# Ten phones.
rm -f "$WORK/players.cfg"
start_game --phones ${HLIDKA_ARGS:-}
to_versus_setup
read_code setup
url=$URL
[[ $url =~ ^HTTP://127\.0\.0\.1: ]] || fail "the set-up screen shows '$url', not the phones' address on the loopback"
mkfifo "$WORK/go" "$WORK/done"
WID=$WID SECONDS_MEASURED=$SECONDS_MEASURED GO="$WORK/go" DONE="$WORK/done" \
    /usr/bin/python3 "$(dirname "$0")/phones_latency.py" "$url" >"$WORK/latency.json" &
py=$!
# The phones are seated and the match runs when the script says so.
read -r _ <"$WORK/go" || fail "the phones did not join"
phones=$(measure)
echo measured >"$WORK/done"
wait $py || fail "the touches were not measured"
key alt+F4
wait_exit 10
echo "{\"keyboard\": $keyboard, \"tenPhonesConnected\": $phones, \"latency\": $(cat "$WORK/latency.json")}"
