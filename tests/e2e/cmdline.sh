#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The command line as a player meets it: --version and --help answer and
# leave; a mistyped option is named, exits 2 and opens nothing; a program
# without its data names every place it looked; --data finds data anywhere,
# and a program without data of its own keeps the player's files in his
# data folder.
. "$(dirname "$0")/common.bash"

run() {  # runs the game with no display, so nothing can wait for a click
    (cd "$WORK" && env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy HOME="$WORK/home" \
        timeout 60 "$@" >"$WORK/stdout.txt" 2>"$WORK/stderr.txt")
}

run "$GAME" --version
rc=$?
[ "$rc" -eq 0 ] || fail "--version ended with code $rc"
grep -qE '^hlidka [0-9]+\.[0-9]+\.[0-9]+$' "$WORK/stdout.txt" || fail "--version printed: $(cat "$WORK/stdout.txt")"

run "$GAME" --help
rc=$?
[ "$rc" -eq 0 ] || fail "--help ended with code $rc"
for want in --window "--data DIR" --version F11 "$BUILD/game/" "$WORK/players.cfg" "$WORK/hsc.tab"; do
    grep -qF -- "$want" "$WORK/stdout.txt" || fail "--help does not mention $want"
done

# Each mistake: its own message naming the culprit, code 2, no own files.
while IFS='|' read -r args culprit; do
    # shellcheck disable=SC2086
    run "$GAME" $args
    rc=$?
    [ "$rc" -eq 2 ] || fail "'$args' ended with code $rc, expected 2"
    grep -qF -- "$culprit" "$WORK/stderr.txt" || fail "the message for '$args' does not name $culprit"
    grep -qF -- "--help" "$WORK/stderr.txt" || fail "the message for '$args' does not point to --help"
    [ -s "$WORK/stdout.txt" ] && fail "'$args' printed to standard output"
done <<'CASES'
--fullscreen|--fullscreen
-x|-x
--window --wndow|--wndow
extra|extra
--data|--data
--version --bogus|--bogus
CASES
[ -e "$WORK/players.cfg" ] || [ -e "$WORK/hsc.tab" ] && fail "a rejected command line wrote an own file"

# The program alone, its data elsewhere.
mkdir -p "$WORK/bin" "$WORK/elsewhere"
cp "$GAME" "$WORK/bin/hlidka"
cp -r "$BUILD/game/Gmx" "$BUILD/game/Graphics" "$BUILD/game/Menu" "$BUILD/game/Sounds" "$WORK/elsewhere/"
run "$WORK/bin/hlidka"
rc=$?
[ "$rc" -eq 1 ] || fail "without data the game ended with code $rc, expected 1"
grep -qF "$WORK/bin/" "$WORK/stderr.txt" || fail "the message does not name the program's own folder"
grep -qF "$WORK/share/games/hlidka/" "$WORK/stderr.txt" || fail "the message does not name the installed share folder"
run "$WORK/bin/hlidka" --data "$WORK/nowhere"
[ $? -eq 1 ] || fail "a --data folder without data should end with code 1"
grep -qF "$WORK/nowhere/" "$WORK/stderr.txt" || fail "the message does not name the --data folder"
grep -qF "$WORK/bin/" "$WORK/stderr.txt" && fail "with --data only that folder is looked at"
grep -qi 'sanitizer\|runtime error' "$WORK/stderr.txt" && fail "the sanitizers complained"

# With --data it plays, and its own files go to the player's data folder.
start_xvfb
export HOME="$WORK/home"
unset XDG_DATA_HOME
GAME="$WORK/bin/hlidka"
start_game --data "$WORK/elsewhere"
wait_for_title
key alt+F4
wait_exit 10
[ "$GAME_RC" -eq 0 ] || fail "the game ended with code $GAME_RC"
[ -e "$WORK/players.cfg" ] && fail "players.cfg landed in the working folder"
WORK="$HOME/.local/share/hlidka" check_players_cfg
[ -f "$HOME/.local/share/hlidka/hsc.tab" ] || fail "hsc.tab is not in the player's data folder"
echo "ok"
