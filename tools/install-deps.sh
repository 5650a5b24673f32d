#!/bin/sh
# SPDX-FileCopyrightText: The Earthguard developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Installs the Debian packages Earthguard needs, if any is missing.
#   tools/install-deps.sh play   what building and playing needs
#   tools/install-deps.sh deb    what building the Debian package needs:
#                                dpkg-dev and the Build-Depends of debian/control
#   tools/install-deps.sh test   play and deb, plus what the tests, the
#                                benchmarks and the package checks need (reuse
#                                asks git which files the source has)
#   tools/install-deps.sh windows        what cross-building the Windows zip needs
#   tools/install-deps.sh windows-test   that, plus wine and what its tests need
#   tools/install-deps.sh web            what building the web page needs
#   tools/install-deps.sh web-test       that, plus the browser its tests drive
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)

play="build-essential cmake pkg-config liballegro4-dev freepats
      python3 python3-pil python3-numpy python3-mido fonts-dejavu-core fonts-dejavu-extra"
deb="dpkg-dev"
windows="g++-mingw-w64-x86-64-posix googletest patch"
web="emscripten patch python3-brotli"
web_test="chromium python3-websocket"
windows_test="wine wine64 xvfb xdotool x11-apps x11-utils x11-xkb-utils imagemagick pulseaudio pulseaudio-utils"
test="libgtest-dev libbenchmark-dev xvfb xdotool x11-apps imagemagick sox alsa-utils timidity
      desktop-file-utils appstream file valgrind man-db
      appstream-compose python3-yaml git
      x11-utils x11-xkb-utils pulseaudio pulseaudio-utils libasound2-plugins stress-ng openbox libasound2-dev
      lintian devscripts blhc piuparts debootstrap diffoscope-minimal reuse autopkgtest"

case "${1:-play}" in
    play) wanted=$play ;;
    deb) wanted=$deb ;;
    test) wanted="$play $deb $test" ;;
    windows) wanted="$play $windows" ;;
    windows-test) wanted="$play $windows $windows_test" ;;
    web) wanted="$play $web" ;;
    web-test) wanted="$play $web $web_test" ;;
    *) echo "usage: $0 [play|deb|test|windows|windows-test|web|web-test]" >&2; exit 2 ;;
esac

if [ "$(id -u)" -eq 0 ]; then
    as_root=""
else
    as_root="sudo"
fi
updated=""
apt_update() {
    [ -n "$updated" ] || $as_root apt-get update -qq
    updated=yes
}

missing=""
for package in $wanted; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $package"
    fi
done
if [ -n "$missing" ]; then
    echo "Installing:$missing"
    apt_update
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive $as_root apt-get install -y -qq --no-install-recommends $missing
fi

# The source package's own list of what its build needs.
case "${1:-play}" in
    deb|test)
        if ! (cd "$top" && dpkg-checkbuilddeps) 2>/dev/null; then
            echo "Installing the Build-Depends of debian/control"
            apt_update
            DEBIAN_FRONTEND=noninteractive $as_root apt-get build-dep -y -qq --no-install-recommends "$top"
        fi ;;
esac
