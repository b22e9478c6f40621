#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A network match between real processes on loopback (127.0.0.1 only): one
# hosts and prints the line to join with, a wrong code is refused, then ten
# PCs with a player each (the host and nine that join) play a match of the
# game through the session, an eleventh PC comes to watch when it is under
# way, and all end with the same checksum.
. "$(dirname "$0")/common.bash"

NETPLAY="$BUILD/tools/netplay"
[ -x "$NETPLAY" ] || fail "no runner at $NETPLAY"
PIDS=()
stop_all() {
    for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; done
    cleanup
}
trap stop_all EXIT

"$NETPLAY" --host --pcs 10 --mode 7 --room 2 --seed 42 --tics 120 >"$WORK/pc0.txt" 2>"$WORK/pc0.err" &
PIDS+=($!)
for _ in $(seq 50); do [ -s "$WORK/pc0.txt" ] && break; sleep 0.1; done
read -r word address code1 code2 <"$WORK/pc0.txt" || fail "the host printed nothing"
[ "$word" = join ] || fail "the host's first line is not the line to join with"
case "$address" in 127.0.0.1:*) ;; *) fail "the host listens on $address, not on loopback" ;; esac

rc=0
"$NETPLAY" --join "$address" "${code2}${code1}" >"$WORK/wrong.txt" 2>&1 || rc=$?
[ "$rc" -eq 3 ] || fail "a wrong code ended with $rc, not 3: $(cat "$WORK/wrong.txt")"
grep -q "refused: wrong code" "$WORK/wrong.txt" || fail "a wrong code was not refused as such"

for pc in $(seq 1 9); do
    "$NETPLAY" --join "$address" "$code1 $code2" --tics 120 >"$WORK/pc$pc.txt" 2>"$WORK/pc$pc.err" &
    PIDS+=($!)
done
# The watcher comes a second or two into the match.
for _ in $(seq 300); do grep -q playing "$WORK/pc0.err" && break; sleep 0.1; done
grep -q playing "$WORK/pc0.err" || fail "the match did not begin: $(cat "$WORK"/pc*.err)"
sleep 1.5
"$NETPLAY" --watch "$address" "$code1$code2" >"$WORK/pc10.txt" 2>"$WORK/pc10.err" &
PIDS+=($!)
for p in "${PIDS[@]}"; do wait "$p" || fail "a PC ended badly: $(cat "$WORK"/pc*.err)"; done
PIDS=()
from=$(grep -o '"watchedFrom":[0-9]*' "$WORK/pc10.txt" | cut -d: -f2)
[ -n "$from" ] || fail "the watcher did not report: $(cat "$WORK/pc10.txt" "$WORK/pc10.err")"
more_than "$from" 5 || fail "the watcher came in at timer event $from, not during the match"

sums=$(cat "$WORK"/pc*.txt | grep -o '"checksum":"[0-9a-f]*"' | sort | uniq -c)
[ "$(echo "$sums" | wc -l)" -eq 1 ] || fail "the PCs ended with different matches: $sums"
[ "$(echo "$sums" | awk '{print $1}')" -eq 11 ] || fail "not all ten PCs and the watcher reported: $sums"
grep -h '"desyncTic":0' "$WORK"/pc*.txt | wc -l | grep -qx 11 || fail "a PC reported a desync"
steps=$(grep -o '"matchTicks":[0-9]*' "$WORK/pc0.txt" | cut -d: -f2)
more_than "$steps" 100 || fail "the match took only $steps steps"
echo "ok"
