#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The sync test: every seeded match of tests/matches.bash is run with the
# runner's --synctest 8, which at every timer event goes back eight timer
# events and runs them again from their commands. Any checksum that comes
# out different is a part of the match that lives outside its record.
#
#   tests/synctest.sh BUILD [TICKS]
set -euo pipefail
build=$(realpath "${1:?usage: synctest.sh BUILD [TICKS]}")
ticks=${2:-1200}
source "$(dirname "${BASH_SOURCE[0]}")/matches.bash"

matches=0 failed=0 checked=0
sync_one() {
    local mode=$1 room=$2 seed=$3 out
    shift 3
    out=$("$build/tools/simulate" "$@" --synctest 8)
    matches=$((matches + 1))
    local result
    result=$(python3 -c 'import json,sys; s=json.loads(sys.stdin.read())["synctest"]; print(s["ticsChecked"], len(s["mismatches"]), json.dumps(s["mismatches"][:3]))' <<<"$out")
    read -r n bad first <<<"$result"
    checked=$((checked + n))
    if ((bad > 0)); then
        failed=$((failed + 1))
        echo "MISMATCH: mode $mode room $room seed $seed: $first"
    fi
}
for_each_match "$ticks" sync_one
# The versus mode of three lives with two sides, where figures fall and
# get up again all the time: these matches went wrong when the figures'
# pushes of their last update were kept outside the record.
for m in "2 4242" "3 3" "3 4" "2 9" "3 11" "2 12"; do
    read -r room seed <<<"$m"
    sync_one 6 "$room" "$seed" --mode 6 --room "$room" --seed "$seed" --ticks "$ticks" \
        --players 1,2,3,4,5,6,7,8,9,10 --sides 1,2,1,2,1,2,1,2,1,2 \
        $(match_presses $((seed * 100 + 6 * 3 + room)) 6 "$ticks")
done
echo "$matches matches, $checked timer events run again: $failed with a mismatch"
((failed == 0))
