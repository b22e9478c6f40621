#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up as a player waits for it: the game (any build, the baseline too)
# and the least SDL program that shows a window, each started RUNS times on
# a black Xvfb of its own, from the process's start to its first picture.
#
#   bench/startup.sh GAME_BUILD BENCH_BUILD [RUNS] [SCREEN]
#
# BENCH_BUILD holds bench/startup and bench/sdl_window (BUILD_BENCH=ON);
# SCREEN is Xvfb's screen (default 1920x1080x24). Prints one line of JSON:
# both programs' times (median, least, largest), the game's over the plain
# window's median, and the game's resident memory and threads (by name) two
# seconds after its title showed.
set -u
game_build=$(cd "${1:?usage: startup.sh GAME_BUILD BENCH_BUILD [RUNS] [SCREEN]}" && pwd)
bench_build=$(cd "${2:?usage: startup.sh GAME_BUILD BENCH_BUILD [RUNS] [SCREEN]}" && pwd)
runs=${3:-15}
export XVFB_SCREEN=${4:-1920x1080x24}
# Black until something draws, so the first picture is the first pixel that is not.
export XVFB_ARGS="-br"
. "$(dirname "$0")/../tests/e2e/common.bash" "$game_build"
for p in startup sdl_window; do
    [ -x "$bench_build/bench/$p" ] || fail "no $bench_build/bench/$p (configure with -DBUILD_BENCH=ON)"
done
start_xvfb
plain=$("$bench_build/bench/startup" "$runs" 300 -- "$bench_build/bench/sdl_window") || fail "the plain window did not start"
game=$(cd "$WORK" && SDL_AUDIODRIVER=dummy "$bench_build/bench/startup" "$runs" 2000 -- "$GAME") || fail "the game did not start"
ratio=$(python3 -c 'import json,sys; print(round(json.loads(sys.argv[1])["medianMs"] / json.loads(sys.argv[2])["medianMs"], 2))' "$game" "$plain")
echo "{\"game\":\"$GAME\",\"screen\":\"$XVFB_SCREEN\",\"plainWindow\":$plain,\"gameRun\":$game,\"gameOverPlain\":$ratio}"
