#!/bin/sh

# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Cross-builds the game for 64-bit Windows and packs it into a zip.
#   tools/build-windows.sh [BUILD_DIR]   (default: build-windows/ in the source tree)
# Installs what it needs if it is missing, gets Allegro's source from the
# machine's own Debian sources, checks it, mends it with
# patches/allegro-4.4.3.1-windows.patch and the MIDI player's mend sent
# upstream (patches/allegro-4.4.3.1-midi-install.patch), and builds it (and
# GoogleTest, for the unit tests) once into BUILD_DIR/deps, then builds
# earthguard.exe, the unit tests and the test programs, and writes
# BUILD_DIR/earthguard-<version>-windows-x86_64.zip, whose path it prints last.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$top/build-windows"}
mkdir -p "$build"
build=$(cd "$build" && pwd)
jobs=$(nproc)
toolchain="$top/cmake/toolchains/mingw-w64-x86_64.cmake"
patches="$top/patches/allegro-4.4.3.1-windows.patch $top/patches/allegro-4.4.3.1-midi-install.patch"
deps="$build/deps"
python=/usr/bin/python3
[ -x "$python" ] || python=python3

"$top/tools/install-deps.sh" windows

# --- Allegro's source, from the machine's own Debian sources, mended ---
fetch_allegro() {
    src="$build/allegro-src"
    "$top/tools/build/fetch-allegro.sh" "$build/apt" "$src"
    for patch in $patches; do
        (cd "$src" && patch -p1 --quiet <"$patch")
    done
}

# --- The mended library and GoogleTest, built once and kept in deps/ ---
# The stamp names what they were built from; anything else rebuilds them.
# shellcheck disable=SC2086 # the list of patch paths, none with a space
stamp="$(cat $patches "$toolchain" | sha256sum | cut -d' ' -f1) $(x86_64-w64-mingw32-g++-posix -dumpfullversion)"
allegro_licence="$deps/share/doc/allegro/license.txt"
if [ "$(cat "$deps/stamp" 2>/dev/null)" != "$stamp" ] || [ ! -f "$allegro_licence" ]; then
    rm -rf "$deps" "$build/allegro-build" "$build/gtest-build" "$build/game"
    fetch_allegro
    cmake -S "$build/allegro-src" -B "$build/allegro-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
          -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" -DSHARED=OFF \
          -DWANT_ALLEGROGL=OFF -DWANT_LOADPNG=OFF -DWANT_LOGG=OFF -DWANT_JPGALLEG=OFF \
          -DWANT_EXAMPLES=OFF -DWANT_TOOLS=OFF -DWANT_TESTS=OFF -DWANT_DOCS=OFF \
          -DCMAKE_C_FLAGS="-ffile-prefix-map=$build=." -Wno-dev -Wno-deprecated >/dev/null
    # The library's own warnings go to a log, shown only when it fails.
    MINGDIR=/usr/x86_64-w64-mingw32 cmake --build "$build/allegro-build" -j "$jobs" \
          >"$build/allegro-build.log" 2>&1 || { tail -n 40 "$build/allegro-build.log" >&2; exit 1; }
    cmake --install "$build/allegro-build" >/dev/null
    # The library's giftware licence, for the zip's third-party notices.
    install -D -m 644 "$build/allegro-src/docs/txt/license.txt" "$allegro_licence"
    # The library writes no pkg-config file outside UNIX; the game finds it
    # through this one. Static linking needs its system libraries listed.
    mkdir -p "$deps/lib/pkgconfig"
    cat >"$deps/lib/pkgconfig/allegro.pc" <<EOF
prefix=$deps
Name: allegro
Description: Allegro 4.4, cross-built for Windows with Earthguard's mends
Version: 4.4.3.1
Libs: -L\${prefix}/lib -lalleg -lkernel32 -luser32 -lgdi32 -lcomdlg32 -lole32 -ldinput -lddraw -ldxguid -lwinmm -ldsound
Cflags: -I\${prefix}/include -DALLEGRO_STATICLINK
EOF
    cmake -S /usr/src/googletest -B "$build/gtest-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
          -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" -DBUILD_GMOCK=OFF \
          -Dgtest_disable_pthreads=OFF >/dev/null
    cmake --build "$build/gtest-build" -j "$jobs" >/dev/null
    cmake --install "$build/gtest-build" >/dev/null
    rm -rf "$build/allegro-src" "$build/allegro-build" "$build/gtest-build" "$build/apt" "$build/allegro-build.log"
    echo "$stamp" >"$deps/stamp"
fi

# --- The game ---
# PKG_CONFIG_LIBDIR keeps the host's Linux allegro.pc out of sight.
PKG_CONFIG_LIBDIR="$deps/lib/pkgconfig" cmake -S "$top" -B "$build/game" \
      -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_PREFIX_PATH="$deps" -DEARTHGUARD_WINDOWS_DEPS="$deps" \
      -DCMAKE_CXX_FLAGS="-ffile-prefix-map=$top=. -ffile-prefix-map=$build=." \
      -DCMAKE_EXE_LINKER_FLAGS_RELEASE="-s" >/dev/null
cmake --build "$build/game" -j "$jobs" --target earthguard unit_tests framerate_probe sessionend midiinstall fakexinput earthguard_sound_config

version=$(sed -n 's/^project(earthguard VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
zip="$build/earthguard-$version-windows-x86_64.zip"
"$python" "$top/tools/build/package-windows.py" --build "$build/game" --source "$top" --deps "$deps" \
      --version "$version" --out "$zip"
echo "$zip"
