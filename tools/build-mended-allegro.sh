#!/bin/sh

# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Builds Debian's Allegro 4.4 for Linux with the ALSA driver's mends of
# patches/allegro-4.4.3.1-alsa.patch (the fix sent upstream,
# docs/upstream/alsa-lost-device.md), into BUILD_DIR/lib, for the fault tests
# to run the game against with LD_LIBRARY_PATH. Never part of the game's
# package: the game runs on Debian's own library.
#   tools/build-mended-allegro.sh [BUILD_DIR]   (default: build-allegro/)
# The drivers are built into the library itself (no modules), so that the
# mended ALSA driver is the one the game loads. Prints the lib folder last.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$top/build-allegro"}
mkdir -p "$build"
build=$(cd "$build" && pwd)
patch="$top/patches/allegro-4.4.3.1-alsa.patch"

"$top/tools/install-deps.sh" test >/dev/null

stamp=$(sha256sum "$patch" | cut -d' ' -f1)
if [ "$(cat "$build/stamp" 2>/dev/null)" = "$stamp" ] && [ -e "$build/lib/liballeg.so.4.4" ]; then
    echo "$build/lib"
    exit 0
fi

# Allegro's source, from a private apt setup of the machine's own sources
# (as tools/build-windows.sh gets it): only the .dsc and the upstream
# tarball, checked against the signed index's hashes.
apt="$build/apt"
rm -rf "$apt"
mkdir -p "$apt/parts" "$apt/lists/partial" "$apt/source" "$apt/cache/archives/partial"
: >"$apt/sources.list"
n=0
for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    n=$((n + 1))
    sed 's/^Types:.*/Types: deb-src/' "$f" >"$apt/parts/machine-$n.sources"
done
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >>"$apt/sources.list"
done
set -- -o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts="$apt/parts" \
       -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache"
apt-get "$@" -qq update
apt-get "$@" -qq source --print-uris allegro4.4 >"$apt/uris"
grep -E "\.orig\.tar\.[a-z0-9]+' " "$apt/uris" | while read -r uri name _ hash; do
    uri=${uri#\'}
    uri=${uri%\'}
    /usr/lib/apt/apt-helper "$@" download-file "$uri" "$apt/source/$name" "$hash" >>"$apt/source.log" 2>&1 ||
        echo "build-mended-allegro: download of $name failed" >>"$apt/source.log"
done
orig=$(find "$apt/source" -maxdepth 1 -name 'allegro4.4_*.orig.tar.*' | head -n 1)
if [ -z "$orig" ]; then
    cat "$apt/source.log" >&2
    echo "build-mended-allegro: could not download Allegro's source package (allegro4.4)" >&2
    exit 1
fi
echo "Allegro source: $(basename "$orig") sha256 $(sha256sum "$orig" | cut -d' ' -f1)" >&2

src="$build/allegro-src"
rm -rf "$src" "$build/allegro-build" "$build/lib"
mkdir -p "$src"
tar -xf "$orig" -C "$src" --strip-components=1
(cd "$src" && patch -p1 --quiet <"$patch")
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
rm -rf "$src" "$build/allegro-build" "$apt"
echo "$stamp" >"$build/stamp"
echo "$build/lib"
