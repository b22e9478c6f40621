#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzzers with clang and the sanitizers (in build-fuzz) and runs
# each from its seeds and the corpus it has grown so far.
#   scripts/fuzz.sh [seconds per fuzzer, default 600] [fuzzer names...]
# FUZZ_JOBS fuzzers run at once (default: the number of cores). A finding is
# kept as build-fuzz/findings/<fuzzer>-crash-..., its report in
# build-fuzz/fuzz-logs/<fuzzer>.log, and the script fails.
set -e
cd "$(dirname "$0")/.."
seconds=${1:-600}
[ $# -gt 0 ] && shift
jobs=${FUZZ_JOBS:-$(nproc)}
build=build-fuzz

CC=clang CXX=clang++ cmake -S . -B $build -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DSANITIZE=ON -DFUZZ=ON -DBUILD_TESTS=OFF -DBUILD_BENCH=OFF >/dev/null
cmake --build $build -j"$(nproc)" --target fuzz_all

if [ $# -gt 0 ]; then
  names="$*"
else
  names=$(cd fuzz && ls *.cpp | sed -e 's/\.cpp$//' -e '/^make_seeds$/d')
fi
mkdir -p $build/corpus $build/findings $build/fuzz-logs

run_one() {
  name=$1
  mkdir -p $build/corpus/$name
  # stderr of the loaders (one line per damaged file) is closed; libFuzzer
  # and the sanitizers still report on their own copy of it.
  if ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$PWD/fuzz/lsan.supp $build/fuzz/fuzz_$name -max_total_time="$seconds" -timeout=30 \
      -rss_limit_mb=2048 -max_len=262144 -close_fd_mask=2 -print_final_stats=1 \
      -artifact_prefix=$build/findings/$name- $build/corpus/$name $build/fuzz-seeds/$name \
      >$build/fuzz-logs/$name.log 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' $build/fuzz-logs/$name.log)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' $build/fuzz-logs/$name.log)
    echo "fuzz_$name: ${seconds} s, $runs runs, $rate exec/s, no finding"
  else
    echo "fuzz_$name: FINDING, see $build/fuzz-logs/$name.log"
    tail -n 40 $build/fuzz-logs/$name.log
    return 1
  fi
}

failed=0
running=0
pids=""
for name in $names; do
  run_one "$name" &
  pids="$pids $!"
  running=$((running + 1))
  if [ $running -ge "$jobs" ]; then
    for p in $pids; do wait "$p" || failed=1; done
    pids=""
    running=0
  fi
done
for p in $pids; do wait "$p" || failed=1; done
[ $failed -eq 0 ] || { echo "fuzzing found faults"; exit 1; }
echo "fuzzing: every fuzzer ran ${seconds} s with no finding"
