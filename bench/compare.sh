#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Plays the same seeded matches with two builds of the match runner and
# compares what they print and the frames they write, byte for byte. Use it
# around any change that must leave the game as it was (speed work above all).
#
#   bench/compare.sh OLD_BUILD NEW_BUILD [TICKS] [EVERY]
#
# Each build folder holds tools/simulate and the game folder with its data.
# Every mode in every room it can be played in (both rooms one after the
# other as well), ten players where the mode has players, two seeds, and
# key presses drawn from the seed; frames every EVERY-th timer event.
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

keys=(112 81 17 32 78 40 96 107 0xFFFE 0xFFFF)

# The press list of one match: about one press per player every second,
# drawn from bash's own generator seeded by the match.
presses() {
    local seed=$1 mode=$2 t k out=()
    RANDOM=$seed
    for ((t = 1; t <= ticks; t++)); do
        if ((mode <= 5)); then
            ((RANDOM % 10 == 0)) && out+=(--press "$t:SPACE")
        else
            for k in "${keys[@]}"; do
                ((RANDOM % 20 == 0)) && out+=(--press "$t:$k")
            done
        fi
    done
    echo "${out[@]}"
}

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
for seed in 11 4242; do
    for mode in $(seq 1 13); do
        for room in 1 2 3; do
            ((mode == 9 && room != 2)) && continue
            args=(--mode "$mode" --room "$room" --seed "$seed" --ticks "$ticks")
            ((mode >= 6)) && args+=(--players 1,2,3,4,5,6,7,8,9,10)
            # shellcheck disable=SC2207
            args+=($(presses $((seed * 100 + mode * 3 + room)) "$mode"))
            run "$old" old "${args[@]}"
            run "$new" new "${args[@]}"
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
        done
    done
done
echo "$matches matches, $frames frames each side: $differ differ"
((differ == 0))
