#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The .deb as a player gets it: Debian's package checker finds no fault in
# it, it is unpacked into a scratch root (dpkg -x), its files are where a
# distribution puts them, its licence, changelog, launcher entry,
# description, icons and manual page are sound, and the installed game is
# started the way the menu entry starts it, with HOME in a scratch folder:
# full screen, the title, a clean quit, both own files in the player's data
# folder.
# Usage: tests/package.sh <package build folder>   (after cpack there)
. "$(dirname "$0")/e2e/common.bash"

DEB=$(ls "$BUILD"/hlidka_*.deb 2>/dev/null | head -n 1)
[ -f "$DEB" ] || fail "no hlidka_*.deb in $BUILD"
ROOT="$WORK/root"

# Errors and warnings are what Debian rejects a package for; the hardening
# tags are informational, but a game that reads files people send each other
# must have none of them either.
lintian -I --pedantic --fail-on none "$DEB" >"$WORK/lintian.txt" 2>"$WORK/lintian-err.txt" ||
    fail "lintian could not check the package: $(cat "$WORK/lintian-err.txt")"
bad=$(grep -E '^[EW]: |hardening-' "$WORK/lintian.txt")
[ -z "$bad" ] || fail "lintian finds faults in the package:
$bad"
grep -q '^[A-Z]: ' "$WORK/lintian.txt" && { echo "lintian's remarks:"; cat "$WORK/lintian.txt"; }

dpkg -x "$DEB" "$ROOT" || fail "dpkg -x could not unpack $DEB"

# Dependencies found by dpkg-shlibdeps, with versions, plus the font.
depends=$(dpkg-deb -f "$DEB" Depends)
for lib in libsdl2-2.0-0 libfreetype6 libfontconfig1 libqrencode4 libavcodec59 libavformat59 libstdc++6 libc6 fonts-dejavu-core; do
    sed 's/, /\n/g; s/ ([^)]*)//g' <<<"$depends" | grep -qxF "$lib" || fail "Depends lacks $lib: $depends"
done
[ "$(dpkg-deb -f "$DEB" Section)" = games ] || fail "the package is not in section games"

APP_ID=cz.vravoravahlidka.hlidka
for f in usr/games/hlidka usr/share/applications/$APP_ID.desktop usr/share/metainfo/$APP_ID.metainfo.xml \
    usr/share/man/man6/hlidka.6.gz usr/share/games/hlidka/Gmx/polda.gmx usr/share/games/hlidka/Menu/loading.bmp \
    usr/share/games/hlidka/Graphics usr/share/games/hlidka/Sounds \
    usr/share/doc/hlidka/copyright usr/share/doc/hlidka/changelog.gz; do
    [ -e "$ROOT/$f" ] || fail "the package lacks /$f"
done
[ -e "$ROOT/usr/bin" ] && fail "a game's program belongs in /usr/games, not /usr/bin"
[ -e "$ROOT/usr/games/Gmx" ] && fail "data files were put beside the program"
find "$ROOT" -name '.data-stamp' | grep -q . && fail "the build's stamp file was packaged"

# One version everywhere: the changelog's newest entry is the package's, the
# program's and the manual page's.
VERSION=$(dpkg-deb -f "$DEB" Version)
out=$("$ROOT/usr/games/hlidka" --version) || fail "the installed game's --version failed"
[ "$out" = "hlidka $VERSION" ] || fail "--version says '$out', the package is $VERSION"
logged=$(zcat "$ROOT/usr/share/doc/hlidka/changelog.gz" | dpkg-parsechangelog -l- -S Version) ||
    fail "the packaged changelog cannot be read"
[ "$logged" = "$VERSION" ] || fail "the changelog's newest version is $logged, the package is $VERSION"
cmp -s <(zcat "$ROOT/usr/share/doc/hlidka/changelog.gz") "$(dirname "$0")/../CHANGELOG" ||
    fail "the packaged changelog is not the repository's"
zcat "$ROOT/usr/share/man/man6/hlidka.6.gz" | grep -q "^\.TH HLIDKA 6 .* \"hlidka $VERSION\"" ||
    fail "the manual page is not of version $VERSION"
grep -qF "<release version=\"$VERSION\"" "$ROOT/usr/share/metainfo/$APP_ID.metainfo.xml" ||
    fail "the AppStream description does not list release $VERSION"

# The licence: a copyright file in Debian's machine-readable form whose
# licences all have their text, the GPL for everything but the description.
COPYRIGHT="$ROOT/usr/share/doc/hlidka/copyright"
head -n 1 "$COPYRIGHT" | grep -qxF 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in the machine-readable form"
python3 - "$COPYRIGHT" <<'PY' || fail "the copyright file's paragraphs do not hold together"
import re, sys
text = open(sys.argv[1], encoding="utf-8").read()
paras = [p for p in re.split(r"\n\s*\n", text.strip()) if p]
def fields(p):
    out, key = {}, None
    for line in p.split("\n"):
        if line.startswith((" ", "\t")):
            out[key] += "\n" + line
        else:
            key, _, value = line.partition(":")
            out[key] = value.strip()
    return out
paras = [fields(p) for p in paras]
files = [p for p in paras[1:] if "Files" in p]
named = {p["License"].split("\n")[0] for p in files}
texts = {p["License"].split("\n")[0] for p in paras[1:] if "Files" not in p and "\n" in p["License"]}
assert files and files[0]["Files"] == "*" and files[0]["License"] == "GPL-3+", files[:1]
assert all("Copyright" in p for p in files), "a Files paragraph without Copyright"
assert named == texts, f"licences named {named}, texts given for {texts}"
PY

# Built with the distribution's hardening: immediate binding and a PIE,
# stack protector and fortified calls in the program itself.
readelf -d "$ROOT/usr/games/hlidka" | grep -q 'FLAGS_1.*NOW.*PIE' || fail "the program is not a PIE bound at start"
readelf -lW "$ROOT/usr/games/hlidka" | grep -q GNU_RELRO || fail "the program has no read-only relocations"
syms=$(readelf --dyn-syms -W "$ROOT/usr/games/hlidka")
grep -q '__stack_chk_fail' <<<"$syms" || fail "the program has no stack protector"
grep -q '_chk@' <<<"$syms" || fail "the program calls no fortified functions"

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
GAME=$(PATH="$ROOT/usr/games" command -v "${exec_line%% *}") || fail "the entry's command '$exec_line' is not in the package"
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
