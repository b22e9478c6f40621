#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up, builds with the sanitizers and runs every test; then builds the
# Debian package and checks it installed.
set -e
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON -DBUILD_BENCH=ON
cmake --build build-test -j"$(nproc)"
# Every loader is fuzzed for a short while from its seeds (a clang build in build-fuzz).
scripts/fuzz.sh 20
cd build-test
ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j"$(nproc)"
cd ..
# The package holds a plain optimised build of the game alone; only what it
# installs is built, and cpack is kept from building everything else.
cmake -S . -B build-pkg -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTS=OFF -DBUILD_BENCH=OFF \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON
cmake --build build-pkg -j"$(nproc)" --target hlidka distfiles
rm -f build-pkg/hlidka_*.deb
(cd build-pkg && cpack -G DEB)
bash tests/package.sh build-pkg
