# SPDX-License-Identifier: GPL-3.0-or-later
# A network of the benchmark's own, sourced by bench/net_ns*.sh: each PC a
# network namespace with a virtual switch (bench/netns_pc.sh), each joining
# PC's switch wired to the host's (PC 0) through a wirefilter that delays
# every frame 50 ms +-10 ms either way (100 ms there and back) and loses 2 %
# of them either way. Nothing but loopback and that tap exists in a PC's
# namespace, so nothing it sends reaches any other address.
for tool in vde_switch wirefilter unshare ip; do
    command -v "$tool" >/dev/null || { echo "$0: $tool is missing (Debian: vde2, iproute2, util-linux)" >&2; exit 77; }
done
nsflag=""
[ "$(id -u)" -eq 0 ] || nsflag="-r"
unshare $nsflag -n true 2>/dev/null || { echo "$0: no network namespace can be made here" >&2; exit 77; }
NETNS_PC="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/netns_pc.sh"
NETNS_PIDS=()

# PC $2 of the network in folder $1 runs the command after, in the background.
netns_pc() {
    local dir=$1 pc=$2
    shift 2
    unshare $nsflag -n sh "$NETNS_PC" "$dir" "$pc" "$@" &
    NETNS_PIDS+=($!)
}

# Once PCs 0 to $2 - 1 are up, wires each to PC 0 and lets them all go.
netns_wire() {
    local dir=$1 n=$2 i
    for ((i = 0; i < n; i++)); do
        for _ in $(seq 500); do [ -e "$dir/ready$i" ] && break; sleep 0.02; done
        [ -e "$dir/ready$i" ] || { echo "$0: PC $i's namespace did not come up: $(cat "$dir/sw$i.log")" >&2; exit 1; }
    done
    for ((i = 1; i < n; i++)); do
        wirefilter -v "$dir/sw$i:$dir/sw0" -d 50+10U -l 2 --daemon --pidfile "$dir/wf$i.pid" >/dev/null 2>&1 ||
            { echo "$0: wirefilter would not wire PC $i" >&2; exit 1; }
    done
    sleep 0.5
    : >"$dir/go"
}

# Waits for the PCs, then takes the wires and switches down.
netns_end() {
    local dir=$1 p f
    for p in "${NETNS_PIDS[@]}"; do wait "$p"; done
    NETNS_PIDS=()
    for f in "$dir"/wf*.pid "$dir"/sw*.pid; do [ -e "$f" ] && kill "$(cat "$f" 2>/dev/null)" 2>/dev/null; done
    return 0
}

netns_cleanup() {
    local p
    for p in "${NETNS_PIDS[@]}"; do kill "$p" 2>/dev/null; done
    netns_end "$@" 2>/dev/null
}
