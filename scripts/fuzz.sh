#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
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
# coverage of the reader's own functions; the functions with their counts
# are left in build-fuzz-cov/coverage/<fuzzer>.txt.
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
    cpu=$(awk -v r="$runs" '{ c = $1 + $2; printf "%d", (c > 0 ? r / c : 0) }' $build/fuzz-logs/$name.cpu)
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

# The reader's own functions of each fuzzer: a regular expression over their
# (mangled) names.
readers() {
  case $1 in
    act) echo 'ParseRoomPalette' ;;
    bmp) echo 'LoadFromBytes|tchannel' ;;
    gmx) echo 'ParseGmx|StreamCoversFrame|BuildSpans|treader' ;;
    hsc_tab) echo 'ParseHiScoreFile|ParseStoreFile|UnscrambleWords|DropImpossible|PossibleEntry|WordsToRecord' ;;
    p16) echo 'ParsePal16' ;;
    players_cfg) echo 'ParseRoster|FitName|PlainName|SplitLines' ;;
    settings_ini) echo 'ParseSettings|SettingsText|KeyOfToken|KeepKeysDistinct|SplitLines' ;;
    room_list) echo 'ParsePictureList|TwoInts|PlainFileName|SplitLines' ;;
    wave) echo '12StartChannelESt10unique_ptr|ServiceChannel|RefillHalf' ;;
    replay) echo 'ParseReplay|ParseEvents|NameFits|UnZigZag|ReplayChecksum|treader' ;;
    phone_messages) echo 'ReadPhoneMessage|TouchTime|PhoneName|QueryValue' ;;
    net_messages) echo 'Read(Hello|Refuse|Welcome|Lineup|Claim|Seat|Start|Inputs|Leave)|twirereader|Greet|Receive|Store|tlobby|LanAnswer|IsLanQuery' ;;
    phone_server) echo 'tphoneservice|ReadRequestHead|ReadFrameHead|FramePayload|ListHas|SameWord' ;;
    catalogue) echo 'ParseCatalogue|ParsePluralForms|HeaderField|ValidUtf8|tpluralparser|Evaluate|PluralForm' ;;
    *) echo 'LLVMFuzzerTestOneInput' ;;
  esac
}

cov=build-fuzz-cov
CC=clang CXX=clang++ cmake -S . -B $cov -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g -fprofile-instr-generate -fcoverage-mapping" \
  -DCMAKE_EXE_LINKER_FLAGS="-fprofile-instr-generate" \
  -DSANITIZE=OFF -DFUZZ=ON -DBUILD_TESTS=OFF -DBUILD_BENCH=OFF $launcher >/dev/null
LLVM_PROFILE_FILE=/dev/null cmake --build $cov -j"$(nproc)" --target fuzz_all
mkdir -p $cov/coverage
for name in $names; do
  rm -f $cov/coverage/$name.profraw
  LLVM_PROFILE_FILE=$cov/coverage/$name.profraw $cov/fuzz/fuzz_$name -runs=0 -close_fd_mask=3 \
    $build/corpus/$name $build/fuzz-seeds/$name >/dev/null 2>&1
  llvm-profdata merge -sparse -o $cov/coverage/$name.profdata $cov/coverage/$name.profraw
  # Read from the build folder: the sources may be named relative to it.
  (cd $cov && llvm-cov show fuzz/fuzz_$name -instr-profile=coverage/$name.profdata \
    -name-regex="$(readers "$name")" -show-branches=count) >$cov/coverage/$name.txt
  # "line| count|source" for every line with code; a branch line gives the
  # times each way was taken.
  awk -v name="$name" '
    /^_Z|^[A-Za-z_].*:$/ { f++ }
    /^ *[0-9]+\| *[0-9.]+[kMG]?\|/ { split($0, c, "|"); gsub(/ /, "", c[2]); l++; if (c[2] != "0") lh++ }
    /Branch \(/ { match($0, /True: [^,]*/); t = substr($0, RSTART + 6, RLENGTH - 6)
                   match($0, /False: [^]]*/); e = substr($0, RSTART + 7, RLENGTH - 7)
                   b += 2; bh += (t != "0") + (e != "0") }
    END {
      if (!f) { printf "fuzz_%s: no reader functions found\n", name; exit }
      printf "fuzz_%s: %d reader functions, lines %.1f %% (%d of %d), branches %.1f %% (%d of %d)\n",
        name, f, l ? 100 * lh / l : 100, lh, l, b ? 100 * bh / b : 100, bh, b
    }' $cov/coverage/$name.txt
done
