#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A network match over the real transport between PCs that are network
# namespaces of this benchmark's own (bench/netns.bash: a virtual switch
# each, every joining PC wired to the host with 50 +-10 ms each way and 2 %
# lost each way; nothing outside the namespaces is reachable).
#
#   bench/net_ns.sh BUILD [TICS]      (600 timer events, half a minute, when none)
#
# Plays tools/netplay there twice: ten players on four PCs (3 + 3 + 2 + 2)
# and ten PCs with one player each; then, for comparison, the same two on
# loopback with no delay and loss, and the match of ten players alone on one
# PC. Prints one JSON line per PC and run: bytes a second its tap sent and
# received (IP and UDP headers included, Ethernet's not), what netplay counted
# as sent, its processor time against the match alone, its checksum, and
# what its session went through (round trip, rollback depth p99, re-run
# share, waits); then a line per run saying whether every checksum is the
# same and every PC settled every timer event without a desync.
# Needs vde2 (vde_switch, wirefilter), iproute2 and util-linux's unshare;
# exits 77 where a namespace cannot be made.
set -u
build=$(cd "${1:?usage: bench/net_ns.sh BUILD [TICS]}" && pwd)
tics=${2:-600}
netplay=$build/tools/netplay
[ -x "$netplay" ] || { echo "net_ns.sh: no $netplay" >&2; exit 2; }
. "$(dirname "$0")/netns.bash"
top=$(mktemp -d /tmp/hlidka-netns.XXXXXX)
pids=()
cleanup() {
    local d p
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    for d in "$top"/run*; do [ -d "$d" ] && netns_cleanup "$d"; done
    rm -rf "$top"
}
trap cleanup EXIT

# netplay for one PC, timed: PC, then "guest ARGS..." (which reads the
# host's join line first) or the host's ARGS.
cat >"$top/play.sh" <<'EOF'
dir=$1 pc=$2 netplay=$3
shift 3
if [ "$1" = guest ]; then
    shift
    for i in $(seq 500); do [ -s "$dir/out0" ] && break; sleep 0.02; done
    set -- --join "$(cut -d' ' -f2 "$dir/out0" | head -n 1)" "$(cut -d' ' -f3- "$dir/out0" | head -n 1)" "$@"
fi
exec /usr/bin/time -f "%e %U %S" -o "$dir/time$pc" "$netplay" "$@" >"$dir/out$pc" 2>"$dir/err$pc"
EOF

common=(--mode 7 --room 2 --tics "$tics")

# run NAME ns|loop PLAYERS... : one PC per number, the first hosts.
runs=0
run() {
    local name=$1 where=$2; shift 2
    local players=("$@") n=$# seats=0 p i
    for p in "${players[@]}"; do seats=$((seats + p)); done
    # Each run in a folder of its own: a switch's sockets outlive it a moment.
    runs=$((runs + 1))
    local dir=$top/run$runs
    mkdir -p "$dir"
    pids=()
    local hostargs=(--pcs "$n" --seats "$seats" --players "${players[0]}" "${common[@]}")
    if [ "$where" = ns ]; then
        netns_pc "$dir" 0 sh "$top/play.sh" "$dir" 0 "$netplay" --host --listen 10.79.0.1 "${hostargs[@]}"
        for ((i = 1; i < n; i++)); do
            netns_pc "$dir" "$i" sh "$top/play.sh" "$dir" "$i" "$netplay" guest --players "${players[i]}" --tics "$tics"
        done
        netns_wire "$dir" "$n"
    else
        /usr/bin/time -f "%e %U %S" -o "$dir/time0" "$netplay" --host "${hostargs[@]}" >"$dir/out0" 2>"$dir/err0" &
        pids+=($!)
        for _ in $(seq 500); do [ -s "$dir/out0" ] && break; sleep 0.02; done
        read -r _ at code1 code2 <"$dir/out0"
        for ((i = 1; i < n; i++)); do
            /usr/bin/time -f "%e %U %S" -o "$dir/time$i" "$netplay" --join "$at" "$code1$code2" --players "${players[i]}" \
                --tics "$tics" >"$dir/out$i" 2>"$dir/err$i" &
            pids+=($!)
        done
    fi
    for p in "${pids[@]}"; do wait "$p"; done
    pids=()
    netns_end "$dir"
    local sums=() alone settled=true
    alone=$(cat "$top/alone.cpu" 2>/dev/null || echo 0)
    for ((i = 0; i < n; i++)); do
        local json wall user sys sent=null recv=null cpu ratio=null session
        json=$(grep '^{' "$dir/out$i" | tail -n 1)
        [ -n "$json" ] || { echo "net_ns.sh: $name, PC $i printed no result:" >&2; cat "$dir/out$i" "$dir/err$i" >&2; json='{}'; }
        read -r wall user sys < <(tail -n 1 "$dir/time$i")
        cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')
        [ "$alone" != 0 ] && ratio=$(awk -v c="$cpu" -v a="$alone" 'BEGIN { printf "%.2f", c / a }')
        if [ -e "$dir/before$i" ] && [ -e "$dir/after$i" ]; then
            # rx bytes, rx packets, tx bytes, tx packets; 14 bytes of Ethernet a frame left out.
            read -r rb rp tb tp <"$dir/before$i"
            read -r ra rpa ta tpa <"$dir/after$i"
            recv=$(awk -v b=$((ra - rb)) -v p=$((rpa - rp)) -v t="$wall" 'BEGIN { printf "%.2f", (b - 14 * p) / 1000 / t }')
            sent=$(awk -v b=$((ta - tb)) -v p=$((tpa - tp)) -v t="$wall" 'BEGIN { printf "%.2f", (b - 14 * p) / 1000 / t }')
        fi
        case $json in *"\"tics\":$tics,"*'"desyncTic":0,'*) ;; *) settled=false ;; esac
        sums+=("$(echo "$json" | sed -n 's/.*"checksum":"\([0-9a-f]*\)".*/\1/p')")
        session=$(sed -n 's/^netplay: \({.*}\)$/\1/p' "$dir/err$i" | tail -n 1)
        echo "{\"run\":\"$name\",\"where\":\"$where\",\"pc\":$i,\"players\":${players[i]},\"tapSentKBps\":$sent,\"tapReceivedKBps\":$recv,\"cpuSeconds\":$cpu,\"wallSeconds\":$wall,\"cpuOverAlone\":$ratio,\"netplay\":$json,\"session\":${session:-null}}"
    done
    local same=true
    for s in "${sums[@]}"; do [ -n "$s" ] && [ "$s" = "${sums[0]}" ] || same=false; done
    echo "{\"run\":\"$name\",\"where\":\"$where\",\"pcs\":$n,\"checksumsEqual\":$same,\"everyPcSettledEveryEvent\":$settled,\"checksum\":\"${sums[0]}\"}"
}

# The match alone: one PC, all ten players, nothing sent.
/usr/bin/time -f "%e %U %S" -o "$top/alone.time" "$netplay" --host --pcs 1 --seats 10 --players 10 "${common[@]}" >"$top/alone.out" 2>&1
read -r wall user sys <"$top/alone.time"
awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }' >"$top/alone.cpu"
echo "{\"run\":\"alone\",\"pcs\":1,\"players\":10,\"cpuSeconds\":$(cat "$top/alone.cpu"),\"wallSeconds\":$wall,\"netplay\":$(grep '^{' "$top/alone.out" | tail -n 1)}"

run "ten players on four PCs" ns 3 3 2 2
run "ten PCs" ns 1 1 1 1 1 1 1 1 1 1
run "ten players on four PCs" loop 3 3 2 2
run "ten PCs" loop 1 1 1 1 1 1 1 1 1 1
