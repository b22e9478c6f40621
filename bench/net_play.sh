#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A network match between real processes over ENet on loopback (127.0.0.1
# only): tools/netplay hosts, PCS-1 more join, one player each, and all play
# TICS timer events of the busiest mode in the pub. Prints one JSON line:
# each PC's traffic in kB/s (1000 bytes; ENet's headers and acknowledgements
# and 28 bytes of IP and UDP a datagram included), sent and received
# counted apart, the host's and the busiest guest's, and the processor time
# (user + system) of each process against the same runner playing the same
# match alone (--pcs 1: the same loop, the same world, no network), per
# second of match.
#   bench/net_play.sh BUILD [PCS] [TICS]
set -e
build=$(cd "${1:?usage: $0 BUILD [PCS] [TICS]}" && pwd)
pcs=${2:-10}
tics=${3:-400}
netplay="$build/tools/netplay"
[ -x "$netplay" ] || { echo "no runner at $netplay" >&2; exit 1; }
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT

run() {  # NAME ARGS...: one runner, its output and its processor time
    local name=$1
    shift
    /usr/bin/time -f "%U %S" -o "$work/$name.cpu" "$netplay" "$@" >"$work/$name.out" 2>"$work/$name.err"
}

run alone --host --pcs 1 --mode 10 --room 2 --seed 42 --tics "$tics"

run pc0 --host --pcs "$pcs" --mode 10 --room 2 --seed 42 --tics "$tics" &
for _ in $(seq 100); do [ -s "$work/pc0.out" ] && break; sleep 0.1; done
read -r _ address code1 code2 <"$work/pc0.out"
for pc in $(seq 1 $((pcs - 1))); do run "pc$pc" --join "$address" "$code1$code2" --tics "$tics" & done
wait

python3 - "$work" "$pcs" "$tics" <<'EOF'
import json, sys
work, pcs, tics = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
def line(name):
    for l in open(f"{work}/{name}.out"):
        if l.startswith("{"):
            return json.loads(l)
    raise SystemExit(f"{name} printed no result")
def cpu(name):
    u, s = open(f"{work}/{name}.cpu").read().split()[-2:]
    return float(u) + float(s)
pcsOut = [line(f"pc{p}") for p in range(pcs)]
host = next(o for o in pcsOut if o["pc"] == 0)
guests = [o for o in pcsOut if o["pc"] != 0]
seconds = tics * 0.05
cpus = [cpu(f"pc{p}") for p in range(pcs)]
alone = cpu("alone")
print(json.dumps({
    "pcs": pcs, "tics": tics,
    "oneChecksum": len({o["checksum"] for o in pcsOut}) == 1 and all(o["desyncTic"] == 0 for o in pcsOut),
    "hostSentKBps": host["sentKBps"], "hostReceivedKBps": host.get("receivedKBps"),
    "guestSentKBps": max(o["sentKBps"] for o in guests), "guestReceivedKBps": max((o.get("receivedKBps", 0) for o in guests), default=None),
    "cpuMsPerSecond": {"host": round(cpus[0] * 1000 / seconds, 1), "guestsMax": round(max(cpus[1:]) * 1000 / seconds, 1),
                       "alone": round(alone * 1000 / seconds, 1)},
    "cpuRatioHost": round(cpus[0] / alone, 2) if alone > 0 else None,
    "cpuRatioGuestsMax": round(max(cpus[1:]) / alone, 2) if alone > 0 else None,
}))
EOF
