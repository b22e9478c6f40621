#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A network match over the real transport between PCs that are network
# namespaces of this benchmark's own: each PC has a virtual switch with a tap
# (vde_switch), and each joining PC's switch is wired to the host's through a
# wirefilter that delays every frame 50 ms +-10 ms either way (100 ms there
# and back) and loses 2 % of them either way. Nothing but loopback and that
# tap exists in a PC's namespace, so nothing reaches any other address.
#
#   bench/net_ns.sh BUILD [TICS]      (600 timer events, half a minute, when none)
#
# Plays tools/netplay there twice: ten players on four PCs (3 + 3 + 2 + 2)
# and ten PCs with one player each; then, for comparison, the same two on
# loopback with no delay and loss, and the match of ten players alone on one
# PC. Prints one JSON line per PC and run: bytes a second its tap sent and
# received (IP and UDP headers included, Ethernet's not), what netplay counted
# as sent, its processor time against the match alone, its checksum; then a
# line per run saying whether every checksum is the same.
# Needs vde2 (vde_switch, wirefilter), iproute2 and util-linux's unshare;
# exits 77 where a namespace cannot be made.
set -u
build=$(cd "${1:?usage: bench/net_ns.sh BUILD [TICS]}" && pwd)
tics=${2:-600}
netplay=$build/tools/netplay
[ -x "$netplay" ] || { echo "net_ns.sh: no $netplay" >&2; exit 2; }
for tool in vde_switch wirefilter unshare ip; do
    command -v "$tool" >/dev/null || { echo "net_ns.sh: $tool is missing (Debian: vde2, iproute2, util-linux)" >&2; exit 77; }
done
nsflag=""
[ "$(id -u)" -eq 0 ] || nsflag="-r"
unshare $nsflag -n true 2>/dev/null || { echo "net_ns.sh: no network namespace can be made here" >&2; exit 77; }
top=$(mktemp -d /tmp/hlidka-netns.XXXXXX)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    for f in "$top"/run*/*.pid; do [ -e "$f" ] && kill "$(cat "$f")" 2>/dev/null; done
    rm -rf "$top"
}
trap cleanup EXIT

# One PC, run inside its own namespace: PC number, then "host ARGS..." or
# "guest ARGS..." (a guest reads the host's join line first).
cat >"$top/pc.sh" <<'EOF'
dir=$1 pc=$2 role=$3 netplay=$4; shift 4
ip link set lo up
vde_switch --daemon --sock "$dir/sw$pc" --tap tap0 --pidfile "$dir/sw$pc.pid" >"$dir/sw$pc.log" 2>&1
for i in $(seq 200); do ip link show tap0 >/dev/null 2>&1 && break; sleep 0.02; done
# No IPv6 chatter in the counters.
[ -w /proc/sys/net/ipv6/conf/tap0/disable_ipv6 ] && echo 1 >/proc/sys/net/ipv6/conf/tap0/disable_ipv6
ip addr add "10.79.0.$((pc + 1))/24" dev tap0 && ip link set tap0 up || exit 1
: >"$dir/ready$pc"
while [ ! -e "$dir/go" ]; do sleep 0.02; done
if [ "$role" = guest ]; then
    for i in $(seq 500); do [ -s "$dir/out0" ] && break; sleep 0.02; done
    set -- --join "$(cut -d' ' -f2 "$dir/out0" | head -n 1)" "$(cut -d' ' -f3- "$dir/out0" | head -n 1)" "$@"
else
    set -- --host --listen 10.79.0.1 "$@"
fi
counters() { awk '/tap0:/ { sub(/.*tap0:/, ""); print $1, $2, $9, $10 }' /proc/net/dev; }
counters >"$dir/before$pc"
/usr/bin/time -f "%e %U %S" -o "$dir/time$pc" "$netplay" "$@" >"$dir/out$pc" 2>"$dir/err$pc"
counters >"$dir/after$pc"
kill "$(cat "$dir/sw$pc.pid")" 2>/dev/null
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
        unshare $nsflag -n sh "$top/pc.sh" "$dir" 0 host "$netplay" "${hostargs[@]}" &
        pids+=($!)
        for ((i = 1; i < n; i++)); do
            unshare $nsflag -n sh "$top/pc.sh" "$dir" "$i" guest "$netplay" --players "${players[i]}" --tics "$tics" &
            pids+=($!)
        done
        for ((i = 0; i < n; i++)); do
            for _ in $(seq 500); do [ -e "$dir/ready$i" ] && break; sleep 0.02; done
            [ -e "$dir/ready$i" ] || { echo "net_ns.sh: PC $i's namespace did not come up" >&2; cat "$dir/sw$i.log" >&2; exit 1; }
        done
        for ((i = 1; i < n; i++)); do
            wirefilter -v "$dir/sw$i:$dir/sw0" -d 50+10U -l 2 --daemon --pidfile "$dir/wf$i.pid" >/dev/null 2>&1 ||
                { echo "net_ns.sh: wirefilter would not wire PC $i" >&2; exit 1; }
        done
        sleep 0.5
        : >"$dir/go"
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
    for f in "$dir"/wf*.pid; do [ -e "$f" ] && kill "$(cat "$f")" 2>/dev/null; done
    local sums=() alone
    alone=$(cat "$top/alone.cpu" 2>/dev/null || echo 0)
    for ((i = 0; i < n; i++)); do
        local json wall user sys sent=null recv=null cpu ratio=null session
        json=$(grep '^{' "$dir/out$i" | tail -n 1)
        [ -n "$json" ] || { echo "net_ns.sh: $name, PC $i printed no result:" >&2; cat "$dir/out$i" "$dir/err$i" >&2; json='{}'; }
        read -r wall user sys <"$dir/time$i"
        cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')
        [ "$alone" != 0 ] && ratio=$(awk -v c="$cpu" -v a="$alone" 'BEGIN { printf "%.2f", c / a }')
        if [ -e "$dir/before$i" ] && [ -e "$dir/after$i" ]; then
            # rx bytes, rx packets, tx bytes, tx packets; 14 bytes of Ethernet a frame left out.
            read -r rb rp tb tp <"$dir/before$i"
            read -r ra rpa ta tpa <"$dir/after$i"
            recv=$(awk -v b=$((ra - rb)) -v p=$((rpa - rp)) -v t="$wall" 'BEGIN { printf "%.2f", (b - 14 * p) / 1000 / t }')
            sent=$(awk -v b=$((ta - tb)) -v p=$((tpa - tp)) -v t="$wall" 'BEGIN { printf "%.2f", (b - 14 * p) / 1000 / t }')
        fi
        sums+=("$(echo "$json" | sed -n 's/.*"checksum":"\([0-9a-f]*\)".*/\1/p')")
        session=$(sed -n 's/^netplay: \({.*}\)$/\1/p' "$dir/err$i" | tail -n 1)
        echo "{\"run\":\"$name\",\"where\":\"$where\",\"pc\":$i,\"players\":${players[i]},\"tapSentKBps\":$sent,\"tapReceivedKBps\":$recv,\"cpuSeconds\":$cpu,\"wallSeconds\":$wall,\"cpuOverAlone\":$ratio,\"netplay\":$json,\"session\":${session:-null}}"
    done
    local same=true
    for s in "${sums[@]}"; do [ -n "$s" ] && [ "$s" = "${sums[0]}" ] || same=false; done
    echo "{\"run\":\"$name\",\"where\":\"$where\",\"pcs\":$n,\"checksumsEqual\":$same,\"checksum\":\"${sums[0]}\"}"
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
