#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Started from a text console or an ssh session with no screen at all: the
# game must say so in one line, save nothing and end with code 1 at once,
# instead of running on invisibly. The sound library's own complaints about
# a missing sound card must not reach the player either.
. "$(dirname "$0")/common.bash"

{
    printf 'Solo\r\n\r\n'
    for i in $(seq 1 10); do printf 'A Kept %d\r\n' "$i"; done
} >"$WORK/players.cfg"
cp "$WORK/players.cfg" "$WORK/players.before"
mkdir -p "$WORK/runtime"
chmod 700 "$WORK/runtime"

# Without XDG_RUNTIME_DIR (a bare console) and with one (an ssh login).
for runtime in "" "$WORK/runtime"; do
    rm -f "$WORK/stderr.txt"
    start=$(date +%s%N)
    (cd "$WORK" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR \
        ${runtime:+XDG_RUNTIME_DIR=$runtime} timeout 30 "$GAME" >"$WORK/stdout.txt" 2>"$WORK/stderr.txt")
    rc=$?
    ms=$((($(date +%s%N) - start) / 1000000))
    echo "runtime folder '${runtime}': exit code $rc after $ms ms"
    [ "$rc" -eq 1 ] || fail "exit code $rc, expected 1"
    # A second at most for the real game; a sanitized build on a busy machine
    # gets ten.
    [ "$ms" -lt 10000 ] || fail "took $ms ms to give up"
    grep -qi 'sanitizer\|runtime error' "$WORK/stderr.txt" && fail "the sanitizers complained"
    n=$(grep -c '^hlidka: no display to show the game on: .' "$WORK/stderr.txt")
    [ "$n" -eq 1 ] || fail "the no-display line came $n times"
    # Besides it, at most the game's own word that it would have been silent.
    other=$(grep -v '^hlidka: no display to show the game on: ' "$WORK/stderr.txt")
    [ -z "$other" ] || [ "$(printf '%s\n' "$other" | grep -vc '^hlidka: no sound device')" -eq 0 ] ||
        fail "other lines on standard error: $other"
    cat "$WORK/stderr.txt"
    cmp -s "$WORK/players.cfg" "$WORK/players.before" || fail "players.cfg was changed"
    [ -e "$WORK/hsc.tab" ] && fail "hsc.tab was written although the game never showed"
done
echo "ok"
