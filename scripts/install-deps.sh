#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs every Debian 12 package the build, the game and the tests need.
set -e
PKGS="build-essential cmake pkg-config libsdl2-dev libfreetype-dev libfontconfig-dev \
fonts-dejavu-core libgtest-dev libbenchmark-dev xvfb xauth xdotool x11-utils imagemagick \
xfonts-base dpkg-dev debhelper devscripts file appstream desktop-file-utils man-db lintian clang libclang-rt-14-dev \
libx11-dev libxext-dev libxtst6 \
llvm time \
libqrencode-dev chromium python3-websocket zbar-tools \
libavcodec-dev libavformat-dev libswscale-dev ffmpeg gettext libenet-dev iproute2 vde2"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
