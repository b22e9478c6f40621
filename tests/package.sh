#!/bin/bash
# The .deb as a player gets it: unpacked into a scratch root (dpkg -x), its
# files where a distribution puts them, its launcher entry, description,
# icons and manual page sound, and the installed game started the way the
# menu entry starts it, with HOME in a scratch folder: full screen, the
# title, a clean quit, and both own files in the player's data folder.
# Usage: tests/package.sh <package build folder>   (after cpack there)
. "$(dirname "$0")/e2e/common.bash"

DEB=$(ls "$BUILD"/hlidka_*.deb 2>/dev/null | head -n 1)
[ -f "$DEB" ] || fail "no hlidka_*.deb in $BUILD"
ROOT="$WORK/root"
dpkg -x "$DEB" "$ROOT" || fail "dpkg -x could not unpack $DEB"

# Dependencies found by dpkg-shlibdeps, with versions, plus the font.
depends=$(dpkg-deb -f "$DEB" Depends)
for lib in libsdl2-2.0-0 libfreetype6 libfontconfig1 libavcodec59 libavformat59 libswscale6 libstdc++6 libc6 fonts-dejavu-core; do
    sed 's/, /\n/g; s/ ([^)]*)//g' <<<"$depends" | grep -qxF "$lib" || fail "Depends lacks $lib: $depends"
done
[ "$(dpkg-deb -f "$DEB" Section)" = games ] || fail "the package is not in section games"

APP_ID=cz.vravoravahlidka.hlidka
for f in usr/bin/hlidka usr/share/applications/$APP_ID.desktop usr/share/metainfo/$APP_ID.metainfo.xml \
    usr/share/man/man6/hlidka.6.gz usr/share/hlidka/Gmx/polda.gmx usr/share/hlidka/Menu/loading.bmp \
    usr/share/hlidka/Graphics usr/share/hlidka/Sounds; do
    [ -e "$ROOT/$f" ] || fail "the package lacks /$f"
done
[ -e "$ROOT/usr/bin/Gmx" ] && fail "data files were put beside the program"
find "$ROOT" -name '.data-stamp' | grep -q . && fail "the build's stamp file was packaged"

VERSION=$(dpkg-deb -f "$DEB" Version)
out=$("$ROOT/usr/bin/hlidka" --version) || fail "the installed game's --version failed"
[ "$out" = "hlidka $VERSION" ] || fail "--version says '$out', the package is $VERSION"

# Launcher entry and description pass the desktop's own checkers.
DESKTOP="$ROOT/usr/share/applications/$APP_ID.desktop"
desktop-file-validate "$DESKTOP" || fail "desktop-file-validate rejects the launcher entry"
appstreamcli validate --no-net "$ROOT/usr/share/metainfo/$APP_ID.metainfo.xml" >"$WORK/appstream.txt" 2>&1 ||
    { cat "$WORK/appstream.txt" >&2; fail "appstreamcli rejects the metainfo"; }
for line in 'Categories=Game;ActionGame;' 'Name=' 'Name\[cs\]=' 'Comment=' 'Comment\[cs\]=' 'Icon=hlidka' 'Terminal=false'; do
    grep -q "^$line" "$DESKTOP" || fail "the launcher entry lacks $line"
done
grep -q "<launchable type=\"desktop-id\">$APP_ID.desktop</launchable>" "$ROOT/usr/share/metainfo/$APP_ID.metainfo.xml" ||
    fail "the metainfo does not launch the packaged desktop entry"

# Icons: real PNGs (the reader checks every checksum) of the size their folder says.
for n in 16 22 24 32 48 64 128 256; do
    icon="$ROOT/usr/share/icons/hicolor/${n}x${n}/apps/hlidka.png"
    [ -f "$icon" ] || fail "no ${n}px icon"
    file -b "$icon" | grep -q "^PNG image data, $n x $n, 8-bit/color RGBA" || fail "${n}px icon: $(file -b "$icon")"
    convert "$icon" -alpha extract "$WORK/alpha.png" 2>"$WORK/png.txt" && [ ! -s "$WORK/png.txt" ] ||
        fail "${n}px icon does not decode cleanly: $(cat "$WORK/png.txt")"
    # Transparent corners, a solid middle: a rounded tile, not a square or nothing.
    corner=$(convert "$icon" -alpha extract -format '%[fx:p{0,0}]' info:)
    middle=$(convert "$icon" -alpha extract -format "%[fx:p{$((n / 2)),$((n / 2))}]" info:)
    awk -v c="$corner" -v m="$middle" 'BEGIN { exit !(c < 0.5 && m == 1) }' || fail "${n}px icon: corner $corner, middle $middle"
done

# The manual page renders without complaint and tells about the options.
MANWIDTH=80 man --warnings -l "$ROOT/usr/share/man/man6/hlidka.6.gz" >"$WORK/man.txt" 2>"$WORK/man-err.txt" ||
    fail "man cannot show the page"
[ -s "$WORK/man-err.txt" ] && fail "the manual page has faults: $(cat "$WORK/man-err.txt")"
for word in --window --data --help --version XDG_DATA_HOME players.cfg hsc.tab; do
    grep -qF -- "$word" "$WORK/man.txt" || fail "the manual page does not mention $word"
done

# Started as the menu starts it: the entry's command on the package's PATH.
exec_line=$(sed -n 's/^Exec=//p' "$DESKTOP")
GAME=$(PATH="$ROOT/usr/bin" command -v "${exec_line%% *}") || fail "the entry's command '$exec_line' is not in the package"
export HOME="$WORK/home"
unset XDG_DATA_HOME
mkdir -p "$HOME"
XDG="$HOME/.local/share/hlidka"
[ -e "$XDG" ] && fail "the data folder exists before the first save"

start_xvfb
start_game
wait_for_title
eval "$(xdotool getwindowgeometry --shell "$WID")"
[ "${WIDTH}x${HEIGHT}" = 1280x1024 ] || fail "the game is not full screen: ${WIDTH}x${HEIGHT}"
key space
wait_change title menu "a key should leave the title"
key alt+F4
wait_exit 10
[ "$GAME_RC" -eq 0 ] || fail "the installed game ended with code $GAME_RC"
grep -qi 'hlidka:' "$WORK/stderr.txt" && fail "the installed game complained: $(cat "$WORK/stderr.txt")"
[ -e "$WORK/players.cfg" ] || [ -e "$WORK/hsc.tab" ] && fail "an own file landed in the working folder"
WORK="$XDG" check_players_cfg
[ -s "$XDG/hsc.tab" ] || fail "hsc.tab is not in $XDG"
[ "$(stat -c %a "$XDG")" = 700 ] || fail "$XDG is not private to the player"

# XDG_DATA_HOME, when set, is where they go instead.
export XDG_DATA_HOME="$WORK/xdg data"
start_game
wait_for_title
key alt+F4
wait_exit 10
[ "$GAME_RC" -eq 0 ] || fail "the second run ended with code $GAME_RC"
cmp -s "$XDG_DATA_HOME/hlidka/players.cfg" "$XDG/players.cfg" || fail "players.cfg is not in \$XDG_DATA_HOME/hlidka"
[ -s "$XDG_DATA_HOME/hlidka/hsc.tab" ] || fail "hsc.tab is not in \$XDG_DATA_HOME/hlidka"
echo "ok"
