#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Captures of the game's screens in every language it has, for a person to
# look at: title, menus, a mode's description, name box, room choice, a
# match with its status lines, the pause, results, the player set-up and
# every help page. Runs the real game under its own Xvfb, as the end-to-end tests do.
#   scripts/screens.sh BUILD_DIR OUT_DIR [LANGUAGE...]
# Writes OUT_DIR/<language>-<screen>.png, cropped to the game's picture.
out=$(mkdir -p "${2:?usage: $0 BUILD_DIR OUT_DIR [LANGUAGE...]}" && cd "$2" && pwd)
. "$(dirname "$0")/../tests/e2e/common.bash" "$1"
shift 2
languages=("$@")
if [ ${#languages[@]} -eq 0 ]; then
    languages=(cs)
    for f in "$BUILD"/game/po/*.po; do languages+=("$(basename "$f" .po)"); done
fi

keep() {  # the game's 800 x 600 picture out of the shot $1, as <language>-$1
    shot "$1"
    convert "$WORK/$1.png" -crop 800x600+0+0 +repage "$out/$lang-$1.png"
}
press() { key "$@"; sleep 0.4; }

XVFB_SCREEN=${XVFB_SCREEN:-800x600x24}
start_xvfb
for lang in "${languages[@]}"; do
    # Each language starts from its own default names.
    rm -f "$WORK/players.cfg" "$WORK/hsc.tab"
    # Czech is what the game speaks when nothing names another language, so
    # its captures can be held against a build from before the languages.
    if [ "$lang" = cs ]; then
        LANG=C LC_ALL= LC_MESSAGES= LANGUAGE= start_game --window
    else
        start_game --window --language "$lang"
    fi
    xdotool windowmove "$WID" 0 0 2>/dev/null || true
    wait_for_title; keep title
    press space; keep main
    press Down; press Down; press Down; press Down; press Return
    for p in 1 2 3 4 5 6 7; do keep "help$p"; press space; done
    sleep 1.6
    # The selection stops at the first item: more presses than needed.
    for i in 1 2 3 4 5 6; do press Up; done
    press Return; sleep 1.4; keep training
    press Return; keep intro1
    press space; keep namebox
    typeword "Eva"; press Return; sleep 0.5; keep rooms
    press Return; sleep 2.5; keep match
    press Escape; keep pause                  # Esc holds the match first
    press Escape; sleep 3; keep results
    press Escape; sleep 1.6                   # the results stand until Esc
    press Escape; sleep 1.6                   # back in the main menu
    press Down; press Return; sleep 1.6; keep together
    press Escape; sleep 1.6
    press Down; press Return; sleep 1.6; keep versus
    press Return; keep intro6
    press Return; press F1; press q; keep setup
    press j; keep setup-name
    kill "$GAME_PID" 2>/dev/null
    wait_exit 10
done
echo "screens in $out"
