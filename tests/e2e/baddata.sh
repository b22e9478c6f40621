#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A data file the game needs is missing: a message naming it, exit code 1,
# no crash, and the player's own files untouched.
. "$(dirname "$0")/common.bash"

mkdir -p "$WORK/game"
cp -r "$BUILD/game/." "$WORK/game/"
rm "$WORK/game/Gmx/lump.gmx"
printf 'Solo\r\n\r\nA kept\r\n' >"$WORK/players.cfg"
cp "$WORK/players.cfg" "$WORK/players.before"

# Without a display the message box cannot wait for a click, so the test
# cannot hang on it; the message still goes to standard error.
(cd "$WORK" && env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy \
    timeout 30 "$WORK/game/hlidka" >"$WORK/stdout.txt" 2>"$WORK/stderr.txt")
rc=$?
[ "$rc" -eq 1 ] || fail "exit code $rc, expected 1"
grep -q 'Gmx/lump.gmx' "$WORK/stderr.txt" || fail "the message does not name the missing file"
grep -qi 'sanitizer\|runtime error' "$WORK/stderr.txt" && fail "the sanitizers complained"
cmp -s "$WORK/players.cfg" "$WORK/players.before" || fail "players.cfg was changed"
[ -e "$WORK/hsc.tab" ] && fail "hsc.tab was written although the game never ran"
echo "ok"
