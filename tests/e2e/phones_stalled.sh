#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A phone that speaks and never reads its answers, beside one that plays:
# the playing phone's answers keep coming, the stalled one is dropped alone;
# with a stalled phone connected T closes the phones at once (the port shut,
# the code gone from the screen) and SIGTERM ends the game at once.
. "$(dirname "$0")/common.bash"

command -v zbarimg >/dev/null || fail "no zbarimg (scripts/install-deps.sh installs zbar-tools)"
HERE=$(dirname "$0")
start_xvfb
HLIDKA="$GAME"
GAME=env
start_game --default-signal=TERM "$HLIDKA"

open_phones() {
    key t
    wait_change "$1" "$2" "T should open the phones and show their code"
    read_code "$2"
    [[ $URL =~ ^HTTP://127\.0\.0\.1:[0-9]+/[0-9A-Z]{24}$ ]] || fail "the code reads '$URL'"
    PORT=$(sed 's/.*:\([0-9]*\)\/.*/\1/' <<<"$URL")
}

# A stalled phone held open in the background; its flood goes on meanwhile.
stall() {
    coproc STALL { /usr/bin/python3 "$HERE/phones_stalled.py" "$URL" stall; }
    read -r -t 10 said <&"${STALL[0]}" || fail "the stalled phone did not connect"
    sleep 2
}

port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null; }

to_versus_setup
open_phones setup phones
/usr/bin/python3 "$HERE/phones_stalled.py" "$URL" play || fail "the playing phone suffered from the stalled one"

# T with a stalled phone connected: closed at once.
stall
shot before-t
start=$(date +%s%N)
key t
for i in $(seq 1 50); do
    port_open || break
    sleep 0.02
done
TOOK=$((($(date +%s%N) - start) / 1000000))
port_open && fail "the phones' port is still open $TOOK ms after T"
echo "T closed the phones' port within $TOOK ms beside a stalled phone"
[ "$TOOK" -le 1000 ] || fail "T took $TOOK ms to close the phones"
sleep 0.3
shot after-t
zbarimg -q --raw "$WORK/after-t.png" >/dev/null 2>&1 && fail "the code still shows after T"
kill "$STALL_PID" 2>/dev/null; wait "$STALL_PID" 2>/dev/null

# SIGTERM with a stalled phone connected: the game ends at once.
open_phones after-t phones2
stall
signal_and_time TERM
echo "SIGTERM ended the game within $TOOK ms beside a stalled phone"
[ "$GAME_RC" -eq 143 ] || fail "exit code $GAME_RC after SIGTERM, expected 143"
# The sanitizers' own teardown and a busy machine add to the game's own
# few milliseconds.
[ "$TOOK" -le 3000 ] || fail "SIGTERM took $TOOK ms to end the game"
check_players_cfg
kill "$STALL_PID" 2>/dev/null
echo "ok"
