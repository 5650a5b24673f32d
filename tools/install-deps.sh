#!/bin/sh
# Installs the Debian packages Earthguard needs, if any is missing.
#   tools/install-deps.sh play   what building and playing needs
#   tools/install-deps.sh test   that, plus what the tests and benchmarks need
#   tools/install-deps.sh windows        what cross-building the Windows zip needs
#   tools/install-deps.sh windows-test   that, plus wine and what its tests need
set -eu

play="build-essential cmake pkg-config liballegro4-dev freepats
      python3 python3-pil python3-numpy python3-mido fonts-dejavu-core fonts-dejavu-extra"
test="libgtest-dev libbenchmark-dev xvfb xdotool x11-apps imagemagick sox alsa-utils
      desktop-file-utils appstream dpkg-dev valgrind man-db"
windows="g++-mingw-w64-x86-64-posix googletest patch"
windows_test="wine wine64 xvfb xdotool x11-apps imagemagick pulseaudio pulseaudio-utils"

case "${1:-play}" in
    play) wanted=$play ;;
    test) wanted="$play $test" ;;
    windows) wanted="$play $windows" ;;
    windows-test) wanted="$play $windows $windows_test" ;;
    *) echo "usage: $0 [play|test|windows|windows-test]" >&2; exit 2 ;;
esac

missing=""
for package in $wanted; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $package"
    fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    as_root=""
else
    as_root="sudo"
fi
echo "Installing:$missing"
$as_root apt-get update -qq
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $as_root apt-get install -y -qq --no-install-recommends $missing
