#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The clips the game makes for the phones after every match, on two cores as
# a small PC has them:
#
#   bench/clips.sh BUILD [CORES] [SECONDS]
#
# BUILD holds game/hlidka, tools/simulate and bench/motion (BUILD_BENCH=ON);
# CORES are the two cores everything runs on (default 0,1). The clips are
# made exactly as the game makes them: the export of the kept replay in a
# process scheduled only on idle time (SCHED_IDLE), its encoder on all cores
# but one. Prints one line of JSON:
#  - lastMoments / whole: seconds to make the clip of the last 15 s of a
#    ten-player match and the whole of a three-minute one, the file's size
#    and what ffprobe reads in it (video and sound, and their length);
#  - picturesAlone / picturesWhileMaking: the distinct pictures a second the
#    real game shows in a ten-player match (bench/motion.sh, SECONDS each),
#    alone and while clips are made beside it all the time; pressAlone /
#    pressWhileMaking: key-down to the screen's change, 30 presses.
set -u
build=$(cd "${1:?usage: clips.sh BUILD [CORES] [SECONDS]}" && pwd)
cores=${2:-0,1}
seconds=${3:-20}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/hlidka-clips.XXXXXX)
trap '[ -n "$maker" ] && kill $maker 2>/dev/null; rm -rf "$work"' EXIT
maker=
on_cores=(taskset -c "$cores")
as_the_game_makes=(chrt --idle 0)

# Ten players hammering their keys in the pub: three minutes.
keys=(F1 Q CTRL SPACE N DOWN NUM0 PLUS LMB RMB)
presses=()
for t in $(seq 5 7 3600); do presses+=(--press "$t:${keys[$(((t * 7919) % 10))]}"); done
"$build/tools/simulate" --mode 10 --room 2 --players 1,2,3,4,5,6,7,8,9,10 --sides 1,2,1,2,1,2,1,2,1,2 \
    --seed 11 --ticks 3600 "${presses[@]}" --record "$work/match.vhr" >/dev/null || exit 1

clip() {  # name, export options...: {"seconds":..,"bytes":..,"streams":".."}
    local name=$1
    shift
    local t0 t1
    t0=$(date +%s.%N)
    "${on_cores[@]}" "${as_the_game_makes[@]}" "$build/game/hlidka" --export "$work/match.vhr" "$work/$name.mp4" \
        --threads 1 "$@" 2>/dev/null || { echo "clips.sh: the export of $name failed" >&2; exit 1; }
    t1=$(date +%s.%N)
    local streams
    streams=$(ffprobe -v error -show_entries stream=codec_type,duration -of csv=p=0 "$work/$name.mp4" | tr '\n' ' ')
    printf '{"seconds":%.2f,"bytes":%d,"streams":"%s"}' "$(echo "$t1 - $t0" | bc)" \
        "$(stat -c %s "$work/$name.mp4")" "${streams% }"
}
last=$(clip last --last 15)
whole=$(clip whole)

motion() { "${on_cores[@]}" bash "$here/motion.sh" "$build" "$build" "$seconds" 30 -- --window 2>/dev/null | tail -1; }
alone=$(motion)
(
    child=
    trap 'kill $child 2>/dev/null; exit 0' TERM
    while :; do
        "${on_cores[@]}" "${as_the_game_makes[@]}" "$build/game/hlidka" --export "$work/match.vhr" \
            "$work/again.mp4" --threads 1 >/dev/null 2>&1 &
        child=$!
        wait $child
    done
) &
maker=$!
making=$(motion)
kill $maker 2>/dev/null
wait $maker 2>/dev/null
maker=
pictures() { echo "$1" | sed -n 's/.*"distinctPerSecond":\([0-9.]*\).*/\1/p'; }
press() { echo "$1" | sed -n 's/.*"press":\({[^}]*}\).*/\1/p'; }
echo "{\"cores\":\"$cores\",\"lastMoments\":$last,\"whole\":$whole,\"picturesAlone\":$(pictures "$alone"),\"picturesWhileMaking\":$(pictures "$making"),\"pressAlone\":$(press "$alone"),\"pressWhileMaking\":$(press "$making")}"
