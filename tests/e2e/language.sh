#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The game speaks the player's language: started under LANG=en_US.UTF-8 and
# with --language de, its title, menu and player set-up are those of that
# language (the title is told apart from every language's own picture),
# and both differ from the Czech ones; a language it has no texts in is
# named, exits 2 and lists those it has.
. "$(dirname "$0")/common.bash"

# The title as drawn on screen, brought back to 800 x 600, and the language
# whose title picture it is nearest to.
nearest_title() {
    local shot="$WORK/$1.png" best="" bestd="" d dir code
    convert "$shot" -trim +repage -resize '800x600!' "$WORK/$1-800.png"
    for dir in "$BUILD/game/Menu" "$BUILD"/game/Menu/*/; do
        [ -f "$dir/loading.bmp" ] || continue
        code=$(basename "$dir")
        [ "$code" = Menu ] && code=cs
        d=$(compare -metric RMSE "$WORK/$1-800.png" "$dir/loading.bmp" null: 2>&1 | cut -d' ' -f1)
        if [ -z "$bestd" ] || awk -v a="$d" -v b="$bestd" 'BEGIN { exit !(a + 0 < b + 0) }'; then
            best=$code
            bestd=$d
        fi
    done
    echo "$best"
}

# Title, main menu, the versus menu's mode description and its set-up, in
# the language the game was started with; shots get the prefix $1.
visit() {
    local p=$1
    shift
    start_game --window "$@"
    to_versus_setup
    for s in title main versus intro setup; do mv "$WORK/$s.png" "$WORK/$p-$s.png"; done
    key Escape
    sleep 0.5
    kill "$GAME_PID" 2>/dev/null
    wait_exit 10
    grep -q 'shown in Czech' "$WORK/stderr.txt" && fail "a catalogue was refused: $(cat "$WORK/stderr.txt")"
    return 0
}

start_xvfb
LANG=C visit cs
LANG=en_US.UTF-8 visit en
LANG=fr_FR.UTF-8 LANGUAGE=fr visit de --language de

for code in cs en de; do
    got=$(nearest_title "$code-title")
    [ "$got" = "$code" ] || fail "the title started in $code looks like the one of $got"
done
for s in main intro setup; do
    differ "cs-$s" "en-$s" "the $s screen is the same in English as in Czech"
    differ "cs-$s" "de-$s" "the $s screen is the same in German as in Czech"
    differ "en-$s" "de-$s" "the $s screen is the same in German as in English"
done
if [ -n "${SHOTS_DIR:-}" ]; then mkdir -p "$SHOTS_DIR" && cp "$WORK"/*-*.png "$SHOTS_DIR"/; fi

# No texts in that language: said, code 2, nothing opened.
(cd "$WORK" && env -u DISPLAY SDL_AUDIODRIVER=dummy timeout 30 "$GAME" --language tlh >"$WORK/stdout.txt" 2>"$WORK/stderr.txt")
rc=$?
[ "$rc" -eq 2 ] || fail "--language tlh ended with code $rc, expected 2"
for want in tlh cs de en es fr pl sk; do
    grep -q -- "$want" "$WORK/stderr.txt" || fail "the message for --language tlh does not name $want: $(cat "$WORK/stderr.txt")"
done
echo "ok"
