#!/bin/sh
# Sets up, builds with the sanitizers and runs every test.
set -e
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON -DBUILD_BENCH=ON
cmake --build build-test -j"$(nproc)"
# Every loader is fuzzed for a short while from its seeds (a clang build in build-fuzz).
scripts/fuzz.sh 20
cd build-test
ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j"$(nproc)"
