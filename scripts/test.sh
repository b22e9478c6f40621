#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up, builds with the sanitizers and runs every test; then builds the
# Debian packages twice and checks they are the same and sound.
set -e
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON -DBUILD_BENCH=ON -DWERROR=ON
cmake --build build-test -j"$(nproc)"
# Every loader is fuzzed for a short while from its seeds (a clang build in build-fuzz).
scripts/fuzz.sh 20
cd build-test
ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j"$(nproc)"
cd ..
# The packages, as Debian builds them from a clean copy of the source; then
# again in another folder, later, under another time zone, locale and
# umask, to find out whether they come out the same.
scripts/debs.sh build-pkg/first
(umask 077 && TZ=UTC-14 LC_ALL=C scripts/debs.sh build-pkg/built-again-elsewhere)
# The data package is the same for every architecture, so whatever builds
# the data generator must make the same data: here clang at -O0, with fused
# multiply-adds where the processor has them. The sanitizer build's
# generator (g++, -O0) and the fuzzers' (clang, -O2) are held to it too.
fma=""
grep -qw fma /proc/cpuinfo && fma="-mfma"
CC=clang CXX=clang++ cmake -S . -B build-data -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="-O0 $fma" \
  -DBUILD_TESTS=OFF -DBUILD_BENCH=OFF -DHARDEN=OFF -DWERROR=ON
cmake --build build-data -j"$(nproc)" --target gamedata
bash tests/package.sh build-pkg/first build-pkg/built-again-elsewhere build-test/game build-fuzz/game build-data/game
