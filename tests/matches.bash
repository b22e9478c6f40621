# SPDX-License-Identifier: GPL-3.0-or-later
# The seeded matches the before/after comparison plays (bench/compare.sh)
# and the sync test (tests/synctest.sh) runs: every mode in every room it
# can be played in (both rooms one after the other as well), ten players
# where the mode has players, two seeds, key presses drawn from the seed.
#
#   source tests/matches.bash; for_each_match TICKS FUNCTION
#
# calls FUNCTION MODE ROOM SEED ARGS... once per match, ARGS being the
# runner's options for it.

match_keys=(112 81 17 32 78 40 96 107 0xFFFE 0xFFFF)

# The press list of one match: about one press per player every second,
# drawn from bash's own generator seeded by the match.
match_presses() {
    local seed=$1 mode=$2 ticks=$3 t k out=()
    RANDOM=$seed
    for ((t = 1; t <= ticks; t++)); do
        if ((mode <= 5)); then
            ((RANDOM % 10 == 0)) && out+=(--press "$t:SPACE")
        else
            for k in "${match_keys[@]}"; do
                ((RANDOM % 20 == 0)) && out+=(--press "$t:$k")
            done
        fi
    done
    echo "${out[@]}"
}

for_each_match() {
    local ticks=$1 fn=$2 seed mode room args
    for seed in 11 4242; do
        for mode in $(seq 1 13); do
            for room in 1 2 3; do
                ((mode == 9 && room != 2)) && continue
                args=(--mode "$mode" --room "$room" --seed "$seed" --ticks "$ticks")
                ((mode >= 6)) && args+=(--players 1,2,3,4,5,6,7,8,9,10)
                # shellcheck disable=SC2207
                args+=($(match_presses $((seed * 100 + mode * 3 + room)) "$mode" "$ticks"))
                "$fn" "$mode" "$room" "$seed" "${args[@]}"
            done
        done
    done
}
