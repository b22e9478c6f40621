#!/bin/sh
# Builds the fuzzers with clang and the sanitizers (in build-fuzz) and runs
# each from its seeds and the corpus it has grown so far.
#   scripts/fuzz.sh [--coverage] [seconds per fuzzer, default 600] [fuzzer names...]
# FUZZ_JOBS fuzzers run at once (default: the number of cores). Each prints
# its runs, its rate in runs a second and in runs per second of processor
# time (the fair figure on a busy machine), and the load it ran under. A
# finding is kept as build-fuzz/findings/<fuzzer>-crash-..., its report in
# build-fuzz/fuzz-logs/<fuzzer>.log, and the script fails.
# --coverage then replays each grown corpus through a build with clang's
# source-based coverage (build-fuzz-cov) and prints the line and branch
# coverage of the reader's own functions; the full report of each is left in
# build-fuzz-cov/coverage/<fuzzer>.txt.
set -e
cd "$(dirname "$0")/.."
coverage=0
if [ "$1" = "--coverage" ]; then
  coverage=1
  shift
fi
seconds=${1:-600}
[ $# -gt 0 ] && shift
jobs=${FUZZ_JOBS:-$(nproc)}
build=build-fuzz
launcher=""
command -v ccache >/dev/null && launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"

CC=clang CXX=clang++ cmake -S . -B $build -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O2 -g" \
  -DSANITIZE=ON -DFUZZ=ON -DBUILD_TESTS=OFF -DBUILD_BENCH=OFF $launcher >/dev/null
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
  dict=""
  [ -f fuzz/dict/$name.dict ] && dict="-dict=fuzz/dict/$name.dict"
  load=$(cut -d' ' -f1 /proc/loadavg)
  # stderr of the loaders (one line per damaged file) is closed; libFuzzer
  # and the sanitizers still report on their own copy of it.
  if ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$PWD/fuzz/lsan.supp \
      /usr/bin/time -f "%U %S" -o $build/fuzz-logs/$name.cpu \
      $build/fuzz/fuzz_$name -max_total_time="$seconds" -timeout=30 \
      -rss_limit_mb=2048 -max_len=262144 -close_fd_mask=2 -print_final_stats=1 $dict \
      -artifact_prefix=$build/findings/$name- $build/corpus/$name $build/fuzz-seeds/$name \
      >$build/fuzz-logs/$name.log 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' $build/fuzz-logs/$name.log)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' $build/fuzz-logs/$name.log)
    cpu=$(awk -v r="$runs" '{ c = $1 + $2; printf "%d", c > 0 ? r / c : 0 }' $build/fuzz-logs/$name.cpu)
    echo "fuzz_$name: ${seconds} s, $runs runs, $rate a second, $cpu per CPU second (load $load), no finding"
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
[ $coverage -eq 1 ] || exit 0

# The reader's own functions of each fuzzer (an extended regular expression
# over the lines of the demangled names llvm-cov prints).
readers() {
  case $1 in
    act) echo '^ParseRoomPalette' ;;
    bmp) echo '^TBitmap::LoadFromBytes|tchannel::' ;;
    gmx) echo '^ParseGmx|StreamCoversFrame|BuildSpans|treader::' ;;
    hsc_tab) echo '^ParseHiScoreFile|DropImpossible|PossibleEntry|WordsToRecord|TableWord' ;;
    p16) echo '^ParsePal16' ;;
    players_cfg) echo '^ParseRoster|FitName|PlainName|^SplitLines' ;;
    room_list) echo '^ParsePictureList|TwoInts|PlainFileName|^SplitLines' ;;
    wave) echo 'TSfxThread::StartChannel|TSfxThread::ServiceChannel|TSfxThread::RefillHalf' ;;
    *) echo "^LLVMFuzzerTestOneInput" ;;
  esac
}

cov=build-fuzz-cov
CC=clang CXX=clang++ cmake -S . -B $cov -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g -fprofile-instr-generate -fcoverage-mapping" \
  -DCMAKE_EXE_LINKER_FLAGS="-fprofile-instr-generate" \
  -DSANITIZE=OFF -DFUZZ=ON -DBUILD_TESTS=OFF -DBUILD_BENCH=OFF $launcher >/dev/null
LLVM_PROFILE_FILE=/dev/null cmake --build $cov -j"$(nproc)" --target fuzz_all
mkdir -p $cov/coverage
sources="$PWD/gfx $PWD/Draw $PWD/content $PWD/ui $PWD/sound $PWD/platform"
for name in $names; do
  rm -f $cov/coverage/$name.profraw
  LLVM_PROFILE_FILE=$cov/coverage/$name.profraw $cov/fuzz/fuzz_$name -runs=0 -close_fd_mask=3 \
    $build/corpus/$name $build/fuzz-seeds/$name >/dev/null 2>&1
  llvm-profdata merge -sparse -o $cov/coverage/$name.profdata $cov/coverage/$name.profraw
  llvm-cov report -show-functions -instr-profile=$cov/coverage/$name.profdata $cov/fuzz/fuzz_$name $sources \
    >$cov/coverage/$name.txt 2>/dev/null
  # Columns: name, regions, missed, cover, lines, missed, cover, branches, missed, cover.
  awk -v re="$(readers "$name")" -v name="$name" '
    NF >= 10 && $0 ~ re { l += $(NF-5); lm += $(NF-4); b += $(NF-2); bm += $(NF-1); f++ }
    END {
      if (!f) { printf "fuzz_%s: no reader functions found\n", name; exit }
      printf "fuzz_%s: %d reader functions, lines %.1f %% (%d of %d), branches %.1f %% (%d of %d)\n",
        name, f, l ? 100 * (l - lm) / l : 100, l - lm, l, b ? 100 * (b - bm) / b : 100, b - bm, b
    }' $cov/coverage/$name.txt
done
