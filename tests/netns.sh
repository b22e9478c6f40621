#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test program's local-network tests inside a network namespace of
# their own: two ends of a virtual cable, 10.77.0.1 and 10.77.0.2, and
# nothing else. A broadcast sent there reaches no other machine and no other
# test. Skipped (77) where this user may not make a namespace.
#   tests/netns.sh PROGRAM [GTEST_FILTER]   (NetLan.* when none)
#   tests/netns.sh --run COMMAND...         any command, HLIDKA_NETNS set
prog=${1:?usage: netns.sh PROGRAM [GTEST_FILTER] | netns.sh --run COMMAND...}
if [ "$prog" = --run ]; then
    shift
else
    set -- "$prog" --gtest_filter="${2:-NetLan.*}"
fi
user=""
[ "$(id -u)" -eq 0 ] || user="-r"
unshare $user -n true 2>/dev/null || { echo "netns.sh: no network namespace here, skipped"; exit 77; }
exec unshare $user -n sh -c '
  ip link set lo up &&
  ip link add v0 type veth peer name v1 &&
  ip addr add 10.77.0.1/24 dev v0 && ip addr add 10.77.0.2/24 dev v1 &&
  ip link set v0 up && ip link set v1 up || exit 77
  HLIDKA_NETNS=1 exec "$@"' sh "$@"
