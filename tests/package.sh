#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The packages as Debian and a player get them. Built twice (in other
# folders, at other times, under another time zone, locale and umask), every
# .deb is the same to the byte. Debian's package checker finds no fault in
# the source or the binaries. They are unpacked into a scratch root (dpkg
# -x): the program and the data, which is the same on every architecture,
# each in its own package, the debugging symbols in a third; the files are
# where a distribution puts them; the licence, changelog, launcher entry,
# description, icons and manual page are sound; and the installed game
# passes the package's own smoke test (debian/tests/smoke) and is started
# once more with XDG_DATA_HOME set, full screen.
# The data it holds is what every other build of the generator given makes
# (game folders of builds by other compilers at other optimisations).
# Usage: tests/package.sh <folder of the packages> <folder of a second build of them> [game folder...]
PKGS=$(cd "${1:?usage: $0 <packages> <packages built again> [game folder...]}" && pwd)
OTHER=$(cd "${2:?usage: $0 <packages> <packages built again> [game folder...]}" && pwd)
SRC=$(cd "$(dirname "$0")/.." && pwd)
# The game tested is the one unpacked below.
HLIDKA_GAME=unpacked . "$(dirname "$0")/e2e/common.bash"

CHANGES=$(ls "$PKGS"/hlidka_*.changes 2>/dev/null | head -n 1)
[ -f "$CHANGES" ] || fail "no hlidka_*.changes in $PKGS"
VERSION=$(sed -n 's/^Version: //p' "$CHANGES")
ARCH=$(dpkg --print-architecture)
DEB="$PKGS/hlidka_${VERSION}_$ARCH.deb"
DATA_DEB="$PKGS/hlidka-data_${VERSION}_all.deb"
DBG_DEB="$PKGS/hlidka-dbgsym_${VERSION}_$ARCH.deb"
for f in "$DEB" "$DATA_DEB" "$DBG_DEB" "$PKGS/hlidka_$VERSION.dsc" "$PKGS/hlidka_$VERSION.tar.xz"; do
    [ -f "$f" ] || fail "the build made no $(basename "$f")"
done
ROOT="$WORK/root"
GAME="$ROOT/usr/games/hlidka"

# Reproducible: the second build's packages are the first's.
for f in "$DEB" "$DATA_DEB" "$DBG_DEB"; do
    again="$OTHER/$(basename "$f")"
    [ -f "$again" ] || fail "the second build made no $(basename "$f")"
    if ! cmp -s "$f" "$again"; then
        debdiff "$f" "$again" | head -n 40 >&2
        fail "$(basename "$f") differs between two builds of the same source (diffoscope shows where)"
    fi
done

# The distribution's flags find nothing to warn about either.
warned=$(grep -E '^[^ :]+:[0-9]+(:[0-9]+)?: warning: ' "$PKGS/build.log" | sort -u | head -n 20)
[ -z "$warned" ] || fail "the package build warns:
$warned"

# Errors and warnings are what Debian rejects a package for; the hardening
# tags are informational, but a game that reads files people send each other
# must have none of them either.
lintian -I --pedantic --fail-on none "$CHANGES" >"$WORK/lintian.txt" 2>"$WORK/lintian-err.txt" ||
    fail "lintian could not check the packages: $(cat "$WORK/lintian-err.txt")"
bad=$(grep -E '^[EW]: |hardening-' "$WORK/lintian.txt")
[ -z "$bad" ] || fail "lintian finds faults in the packages:
$bad"
grep -q '^[A-Z]: ' "$WORK/lintian.txt" && { echo "lintian's remarks:"; cat "$WORK/lintian.txt"; }

for f in "$DEB" "$DATA_DEB" "$DBG_DEB"; do
    dpkg -x "$f" "$ROOT" || fail "dpkg -x could not unpack $f"
done

# The same data, whoever built the generator.
for game in "${@:3}"; do
    for dir in Gmx Graphics Menu Sounds; do
        diff -r "$ROOT/usr/share/games/hlidka/$dir" "$game/$dir" >"$WORK/datadiff.txt" 2>&1 ||
            fail "the data in $game is not what the package holds: $(head -n 5 "$WORK/datadiff.txt")"
    done
done

# Dependencies found by dpkg-shlibdeps, with versions, plus the font and the
# data of the very same version.
depends=$(dpkg-deb -f "$DEB" Depends)
for lib in libsdl2-2.0-0 libfreetype6 libfontconfig1 libqrencode4 libavcodec59 libavformat59 libstdc++6 libc6 fonts-dejavu-core; do
    sed 's/, /\n/g; s/ ([^)]*)//g' <<<"$depends" | grep -qxF "$lib" || fail "Depends lacks $lib: $depends"
done
sed 's/, /\n/g' <<<"$depends" | grep -qxF "hlidka-data (= $VERSION)" || fail "the game does not depend on its data of version $VERSION: $depends"
for f in "$DEB" "$DATA_DEB"; do
    [ "$(dpkg-deb -f "$f" Section)" = games ] || fail "$(basename "$f") is not in section games"
done
[ "$(dpkg-deb -f "$DATA_DEB" Architecture)" = all ] || fail "the data package is not for all architectures"
# The split: everything under /usr/share/games in the data, nothing of it in the game.
dpkg-deb -c "$DEB" | grep -q ' \./usr/share/games/' && fail "the game's package holds data files"
strays=$(dpkg-deb -c "$DATA_DEB" | awk '{ print $6 }' | grep -v -e '^\./usr/share/games/' -e '^\./usr/share/doc/hlidka-data/' \
    -e '^\./$' -e '^\./usr/$' -e '^\./usr/share/$' -e '^\./usr/share/doc/$')
[ -z "$strays" ] || fail "the data package holds more than data: $strays"
# The symbols belong to the program as it is packaged.
build_id=$(readelf -n "$ROOT/usr/games/hlidka" | sed -n 's/.*Build ID: //p')
[ -n "$build_id" ] || fail "the program has no build ID"
[ -s "$ROOT/usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug" ] ||
    fail "the debugging symbols package has none for the program (build ID $build_id)"
readelf -S "$ROOT/usr/games/hlidka" | grep -q '\.debug_info' && fail "the program is not stripped"

APP_ID=cz.vravoravahlidka.hlidka
for f in usr/games/hlidka usr/share/applications/$APP_ID.desktop usr/share/metainfo/$APP_ID.metainfo.xml \
    usr/share/man/man6/hlidka.6.gz usr/share/games/hlidka/Gmx/polda.gmx usr/share/games/hlidka/Menu/loading.bmp \
    usr/share/games/hlidka/Graphics usr/share/games/hlidka/Sounds \
    usr/share/doc/hlidka/copyright usr/share/doc/hlidka/changelog.gz \
    usr/share/doc/hlidka-data/copyright usr/share/doc/hlidka-data/changelog.gz; do
    [ -e "$ROOT/$f" ] || fail "the packages lack /$f"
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
cmp -s <(zcat "$ROOT/usr/share/doc/hlidka/changelog.gz") "$(dirname "$0")/../debian/changelog" ||
    fail "the packaged changelog is not the repository's"
zcat "$ROOT/usr/share/man/man6/hlidka.6.gz" | grep -q "^\.TH HLIDKA 6 .* \"hlidka $VERSION\"" ||
    fail "the manual page is not of version $VERSION"
# Every entry of the changelog is a release of the AppStream description,
# newest first, of the entry's date.
listed=$(sed -n 's/.*<release version="\([^"]*\)" date="\([^"]*\)".*/\1 \2/p' "$ROOT/usr/share/metainfo/$APP_ID.metainfo.xml")
logged=$(dpkg-parsechangelog -l "$SRC/debian/changelog" --format rfc822 --all |
    awk '/^Version: / { v = $2 } /^Timestamp: / { print v, $2 }' |
    while read -r v stamp; do echo "$v $(date -u -d "@$stamp" +%F)"; done)
[ "$listed" = "$logged" ] || fail "the AppStream releases are
$listed
but the changelog's entries are
$logged"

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
appstreamcli validate --pedantic --no-net "$ROOT/usr/share/metainfo/$APP_ID.metainfo.xml" >"$WORK/appstream.txt" 2>&1 ||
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
for word in --window --phones --frame-rate --data --language --replay --export --help --version \
    HLIDKA_PHONES_HOST XDG_DATA_HOME XDG_CONFIG_HOME LANGUAGE \
    players.cfg hsc.tab replays/ ENVIRONMENT FILES 'SEE ALSO'; do
    grep -qF -- "$word" "$WORK/man.txt" || fail "the manual page does not mention $word"
done
# The Czech page, where man finds it for a Czech locale, renders cleanly too.
MANWIDTH=80 man --warnings -l "$ROOT/usr/share/man/cs/man6/hlidka.6.gz" >/dev/null 2>"$WORK/man-cs-err.txt" ||
    fail "man cannot show the Czech page"
[ -s "$WORK/man-cs-err.txt" ] && fail "the Czech manual page has faults: $(cat "$WORK/man-cs-err.txt")"
# Each option heads a paragraph of its own.
for option in --window --phones '--frame-rate N' '--data DIR' '--language CODE' '--replay FILE'; do
    grep -qx "       $option" "$WORK/man.txt" || fail "the manual page runs $option into another paragraph"
done

# The package's own smoke test, on the packages as they are unpacked here.
PATH="$ROOT/usr/games:$PATH" bash "$SRC/debian/tests/smoke" || fail "the smoke test of the installed game failed"

# Started as the menu starts it: the entry's command on the package's PATH,
# full screen, its files where XDG_DATA_HOME says.
exec_line=$(sed -n 's/^Exec=//p' "$DESKTOP")
GAME=$(PATH="$ROOT/usr/games" command -v "${exec_line%% *}") || fail "the entry's command '$exec_line' is not in the package"
export HOME="$WORK/home"
export XDG_DATA_HOME="$WORK/xdg data"
mkdir -p "$HOME"
start_xvfb
start_game
wait_for_title
eval "$(xdotool getwindowgeometry --shell "$WID")"
[ "${WIDTH}x${HEIGHT}" = 1280x1024 ] || fail "the game is not full screen: ${WIDTH}x${HEIGHT}"
key alt+F4
wait_exit 10
[ "$GAME_RC" -eq 0 ] || fail "the game ended with code $GAME_RC"
XDG="$XDG_DATA_HOME/hlidka"
WORK="$XDG" check_players_cfg
[ -s "$XDG/hsc.tab" ] || fail "hsc.tab is not in $XDG"
[ "$(stat -c %a "$XDG")" = 700 ] || fail "$XDG is not private to the player"
[ -e "$HOME/.local" ] && fail "with XDG_DATA_HOME set, the game still wrote into ~/.local"
echo "ok"
