#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# One PC of a benchmark's own network, run inside a fresh network namespace
# (bench/netns.bash starts it so): a virtual switch with a tap, address
# 10.79.0.(PC + 1), is its only way out; loopback is up. It says it is ready,
# waits until the benchmark has wired the switches, then runs the command,
# keeping the tap's counters (rx bytes, rx frames, tx bytes, tx frames)
# from before and after it.
#   netns_pc.sh DIR PC COMMAND...
dir=$1 pc=$2
shift 2
ip link set lo up
vde_switch --daemon --sock "$dir/sw$pc" --tap tap0 --pidfile "$dir/sw$pc.pid" >"$dir/sw$pc.log" 2>&1
for i in $(seq 200); do ip link show tap0 >/dev/null 2>&1 && break; sleep 0.02; done
# No IPv6 chatter in the counters.
[ -w /proc/sys/net/ipv6/conf/tap0/disable_ipv6 ] && echo 1 >/proc/sys/net/ipv6/conf/tap0/disable_ipv6
ip addr add "10.79.0.$((pc + 1))/24" dev tap0 && ip link set tap0 up || exit 1
: >"$dir/ready$pc"
while [ ! -e "$dir/go" ]; do sleep 0.02; done
counters() { awk '/tap0:/ { sub(/.*tap0:/, ""); print $1, $2, $9, $10 }' /proc/net/dev; }
counters >"$dir/before$pc"
"$@"
rc=$?
counters >"$dir/after$pc"
kill "$(cat "$dir/sw$pc.pid")" 2>/dev/null
exit $rc
