#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Shows that a match takes the same steps whoever builds and runs it, the
# ground every PC of a network match stands on. Builds the match runner
# with g++ and with clang, at -O0 and at -O2, and plays the seeded matches
# of bench/compare.sh with every build twice: once with the C library's
# code for this processor and once with glibc told to use its baseline code
# (no AVX, AVX2, FMA). Every run must match the g++ -O2 build's, byte for
# byte; each build's runner must also write tests/fixtures/runner.json
# exactly, and pass its trigonometry check, under both.
#
#   bench/determinism.sh [TICKS]        (builds in build-proof/)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
ticks=${1:-1200}
out=$root/build-proof
baseline=glibc.cpu.hwcaps=-AVX512F,-AVX2,-FMA,-AVX
configs=(gcc-O2 gcc-O0 clang-O2 clang-O0)

build() {
    local name=$1 cc cxx opt
    case $name in
        gcc-*) cc=gcc cxx=g++ ;;
        clang-*) cc=clang cxx=clang++ ;;
    esac
    opt=${name#*-}
    CC=$cc CXX=$cxx cmake -S "$root" -B "$out/$name" -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="-$opt" \
        -DHARDEN=OFF -DBUILD_BENCH=OFF -DBUILD_TESTS=ON >/dev/null
    cmake --build "$out/$name" -j4 --target simulate gamedata world_fixedmath world_runner_fixture >/dev/null
}

# A build folder whose runner runs with glibc's baseline code.
wrap() {
    local name=$1 w=$out/wrap/$1-baseline
    mkdir -p "$w/tools"
    ln -sfn "$out/$name/game" "$w/game"
    printf '#!/bin/sh\nGLIBC_TUNABLES=%s exec %s "$@"\n' "$baseline" "$out/$name/tools/simulate" >"$w/tools/simulate"
    chmod +x "$w/tools/simulate"
    echo "$w"
}

failed=0
for c in "${configs[@]}"; do
    echo "== building $c"
    build "$c"
done
ref=$out/gcc-O2
for c in "${configs[@]}"; do
    for env in native baseline; do
        tunables=()
        [[ $env == baseline ]] && tunables=(GLIBC_TUNABLES=$baseline)
        echo "== $c, glibc $env"
        if ! env "${tunables[@]}" "$out/$c/world_fixedmath" --gtest_brief=1 >"$out/$c-$env-fixedmath.log" 2>&1; then
            echo "trigonometry check FAILED: $out/$c-$env-fixedmath.log"
            failed=1
        fi
        if ! (cd "$out/$c" && env "${tunables[@]}" ./world_runner_fixture --gtest_brief=1) >"$out/$c-$env-fixture.log" 2>&1; then
            echo "runner.json differs: $out/$c-$env-fixture.log"
            failed=1
        fi
        [[ $c == gcc-O2 && $env == native ]] && continue
        cand=$out/$c
        [[ $env == baseline ]] && cand=$(wrap "$c")
        bash "$root/bench/compare.sh" "$ref" "$cand" "$ticks" | tail -n 5 || failed=1
    done
done
((failed == 0)) && echo "determinism: every build and code path plays every match the same"
exit $failed
