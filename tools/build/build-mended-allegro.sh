#!/bin/sh

# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Builds Debian's Allegro 4.4 for Linux with the mends sent upstream, into
# BUILD_DIR/lib, for the fault tests to run the game against with
# LD_LIBRARY_PATH: the ALSA driver's (patches/allegro-4.4.3.1-alsa.patch,
# docs/upstream/alsa-lost-device.md), the MIDI player's during
# install_sound() (patches/allegro-4.4.3.1-midi-install.patch,
# docs/upstream/allegro-midi-player-during-install.md) and the X11 window
# image's (patches/allegro-4.4.3.1-x11-image.patch,
# docs/upstream/allegro-x11-image-before-clear.md). Never part of the
# game's package: the game runs on Debian's own library.
#   tools/build/build-mended-allegro.sh [BUILD_DIR]   (default: build-allegro/)
# The drivers are built into the library itself (no modules), so that the
# mended ALSA driver is the one the game loads. Prints the lib folder last.
set -eu
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-"$top/build-allegro"}
mkdir -p "$build"
build=$(cd "$build" && pwd)
patches="$top/patches/allegro-4.4.3.1-alsa.patch $top/patches/allegro-4.4.3.1-midi-install.patch
         $top/patches/allegro-4.4.3.1-x11-image.patch"

"$top/tools/install-deps.sh" test >/dev/null

# shellcheck disable=SC2086 # the list of patch paths, none with a space
stamp=$(cat $patches | sha256sum | cut -d' ' -f1)
if [ "$(cat "$build/stamp" 2>/dev/null)" = "$stamp" ] && [ -e "$build/lib/liballeg.so.4.4" ]; then
    echo "$build/lib"
    exit 0
fi

# Allegro's source, fetched and checked as for the Windows and web builds.
src="$build/allegro-src"
rm -rf "$build/allegro-build" "$build/lib"
"$top/tools/build/fetch-allegro.sh" "$build/apt" "$src" >&2
for patch in $patches; do
    (cd "$src" && patch -p1 --quiet <"$patch")
done
cmake -S "$src" -B "$build/allegro-build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSHARED=ON -DWANT_MODULES=OFF \
      -DWANT_ALLEGROGL=OFF -DWANT_LOADPNG=OFF -DWANT_LOGG=OFF -DWANT_JPGALLEG=OFF \
      -DWANT_EXAMPLES=OFF -DWANT_TOOLS=OFF -DWANT_TESTS=OFF -DWANT_DOCS=OFF \
      -Wno-dev -Wno-deprecated >"$build/allegro-build.log" 2>&1 ||
    { tail -n 40 "$build/allegro-build.log" >&2; exit 1; }
grep -q "define ALLEGRO_WITH_ALSADIGI" "$build/allegro-build/include/allegro/platform/alunixac.h" ||
    { echo "build-mended-allegro: ALSA's headers are missing (libasound2-dev)" >&2; exit 1; }
cmake --build "$build/allegro-build" -j4 --target allegro >>"$build/allegro-build.log" 2>&1 ||
    { tail -n 40 "$build/allegro-build.log" >&2; exit 1; }
mkdir -p "$build/lib"
cp -P "$build/allegro-build/lib/"liballeg.so* "$build/lib/"
rm -rf "$src" "$build/allegro-build" "$build/apt"
echo "$stamp" >"$build/stamp"
echo "$build/lib"
