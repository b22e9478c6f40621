#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Plays the same seeded matches with two builds of the match runner and
# compares what they print and the frames they write, byte for byte. Use it
# around any change that must leave the game as it was (speed work above all).
#
#   bench/compare.sh OLD_BUILD NEW_BUILD [TICKS] [EVERY]
#
# Each build folder holds tools/simulate and the game folder with its data.
# The matches are those of tests/matches.bash; frames every EVERY-th timer
# event.
set -euo pipefail

old=${1:?usage: compare.sh OLD_BUILD NEW_BUILD [TICKS] [EVERY]}
new=${2:?usage: compare.sh OLD_BUILD NEW_BUILD [TICKS] [EVERY]}
ticks=${3:-1200}
every=${4:-40}
old=$(realpath "$old")
new=$(realpath "$new")
for b in "$old" "$new"; do
    [[ -x $b/tools/simulate ]] || { echo "compare.sh: no runner at $b/tools/simulate" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

source "$(dirname "${BASH_SOURCE[0]}")/../tests/matches.bash"

# Frames are compared by checksum so only one match's pictures are on disk.
run() {
    local build=$1 tag=$2
    shift 2
    rm -rf "$work/frames"
    (cd "$work" && "$build/tools/simulate" "$@" --data "$build/game/" --frames "$work/frames" --every "$every") \
        >"$work/$tag.json"
    (cd "$work/frames" && find . -name '*.bmp' | sort | xargs -r md5sum) >"$work/$tag.frames"
}

matches=0 differ=0 frames=0
compare_one() {
    local mode=$1 room=$2 seed=$3
    shift 3
    run "$old" old "$@"
    run "$new" new "$@"
    matches=$((matches + 1))
    frames=$((frames + $(wc -l <"$work/new.frames")))
    if ! cmp -s "$work/old.json" "$work/new.json" || ! cmp -s "$work/old.frames" "$work/new.frames"; then
        differ=$((differ + 1))
        echo "DIFFERS: mode $mode room $room seed $seed"
        cmp "$work/old.json" "$work/new.json" || true
        diff "$work/old.frames" "$work/new.frames" | head -5 || true
    fi
    if [[ ! -s $work/new.json ]]; then
        echo "compare.sh: the runner printed nothing for mode $mode room $room seed $seed" >&2
        exit 2
    fi
}
for_each_match "$ticks" compare_one
echo "$matches matches, $frames frames each side: $differ differ"
((differ == 0))
