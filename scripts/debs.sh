#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the source package and the binary ones the way Debian does, with
# dpkg-buildpackage in a clean copy of the source: only the files git knows
# (committed or not yet), none of the build folders, nor .ci/, which belongs
# to the machine that runs the checks.
#   scripts/debs.sh OUT [dpkg-buildpackage options...]
# The packages land in OUT, the copy in OUT/hlidka-<version>. The unit tests
# are left out (DEB_BUILD_OPTIONS=nocheck) unless DEB_BUILD_OPTIONS says
# otherwise: the test command has run them all in its sanitizer build.
set -e
out=${1:?usage: scripts/debs.sh OUT [dpkg-buildpackage options...]}
shift
src=$(cd "$(dirname "$0")/.." && pwd)
version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
rm -rf "$out"
mkdir -p "$out/hlidka-$version"
out=$(cd "$out" && pwd)
(cd "$src" && git ls-files -z --cached --others --exclude-standard | grep -zv '^\.ci/' | tar -c --null -T - -f -) |
  tar -x -C "$out/hlidka-$version" -f -
cd "$out/hlidka-$version"
DEB_BUILD_OPTIONS=${DEB_BUILD_OPTIONS:-"nocheck parallel=$(nproc)"} \
  dpkg-buildpackage -us -uc "$@" >"$out/build.log" 2>&1 ||
  { tail -n 40 "$out/build.log" >&2; echo "dpkg-buildpackage failed: $out/build.log" >&2; exit 1; }
ls "$out"/*.changes
