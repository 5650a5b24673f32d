#!/bin/sh

# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Builds the game for a web page with Debian's Emscripten.
#   tools/build-web.sh [BUILD_DIR]   (default: build-web/ in the source tree)
# Installs what it needs if it is missing, gets Allegro's source from the
# machine's own Debian sources (tools/build/fetch-allegro.sh), builds it once with
# the page's drivers (src/web/allegro/) into BUILD_DIR/deps, generates the
# game's data, builds the game and writes the site to BUILD_DIR/site/ and
# BUILD_DIR/earthguard-<version>-web.zip, whose path it prints last.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$top/build-web"}
mkdir -p "$build"
build=$(cd "$build" && pwd)
jobs=$(nproc)
[ "$jobs" -le 4 ] || jobs=4
deps="$build/deps"
web="$top/src/web/allegro"
# Debian's emcc runs on node and finds its modules (acorn) there; a node of
# another origin does not search Debian's folder by itself.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

"$top/tools/install-deps.sh" web
# Debian's python3, with the asset generator's modules, which install-deps
# has just put there.
python=/usr/bin/python3

# Paths of this machine stay out of the output, so two builds are the same.
prefix_maps="-ffile-prefix-map=$top=. -ffile-prefix-map=$build=."

# --- Allegro with the page's drivers, built once and kept in deps/ ---
# The library's generic sources as its own CMake lists them, its POSIX file
# access, and our drivers; no X, threads or assembler.
allegro_sources() {
    awk '/^set\(ALLEGRO_SRC_FILES|^set\(ALLEGRO_SRC_C_FILES/ {s=1; next} s && /\)/ {s=0} s {print $1}' \
        "$1/cmake/FileList.cmake"
    echo src/unix/ufile.c
}

# The MIDI player's mend sent upstream: its timer ticks run while a driver's
# detect() rests, on a page too.
midi_patch="$top/patches/allegro-4.4.3.1-midi-install.patch"

stamp="$(cat "$web"/*.c "$web"/*.h "$web"/include/allegro/platform/*.h "$midi_patch" "$0" | sha256sum | cut -d' ' -f1) $(emcc --version | head -n 1)"
if [ "$(cat "$deps/stamp" 2>/dev/null)" != "$stamp" ]; then
    rm -rf "$deps" "$build/allegro-obj" "$build/game"
    src="$build/allegro-src"
    "$top/tools/build/fetch-allegro.sh" "$build/apt" "$src"
    (cd "$src" && patch -p1 --quiet <"$midi_patch")
    mkdir -p "$build/allegro-obj" "$deps/lib" "$deps/include"
    flags="-O2 -w $prefix_maps -I$web/include -I$src/include -I$web"
    { allegro_sources "$src" | sed "s|^|$src/|"; ls "$web"/*.c; } >"$build/allegro-obj/list"
    # The library's own warnings go to a log, shown only when it fails.
    # shellcheck disable=SC2086
    xargs -P "$jobs" -I{} sh -c 'o="$0/$(echo "$1" | sed "s|.*/src/|| ; s|/|_|g").o"; emcc $2 -c "$1" -o "$o"' \
          "$build/allegro-obj" {} "$flags" <"$build/allegro-obj/list" >"$build/allegro-build.log" 2>&1 ||
          { tail -n 40 "$build/allegro-build.log" >&2; exit 1; }
    (cd "$build/allegro-obj" && emar rcs "$deps/lib/liballeg.a" $(ls ./*.o | LC_ALL=C sort))
    cp -r "$src/include/." "$deps/include/"
    cp "$web"/include/allegro/platform/*.h "$deps/include/allegro/platform/"
    mkdir -p "$deps/lib/pkgconfig"
    cat >"$deps/lib/pkgconfig/allegro.pc" <<PC
prefix=$deps
Name: allegro
Description: Allegro 4.4 for a web page, with Earthguard's drivers
Version: 4.4.3.1
Libs: \${prefix}/lib/liballeg.a
Cflags: -I\${prefix}/include
PC
    rm -rf "$src" "$build/allegro-obj" "$build/apt" "$build/allegro-build.log"
    echo "$stamp" >"$deps/stamp"
fi

# --- The game's data, from our own generator ---
"$python" "$top/tools/assets/makeassets.py" --out "$build/assets" --icons "$build/icons" >/dev/null
"$python" "$top/tools/build/package-web.py" data --assets "$build/assets" --out "$build/data"

# --- The game ---
# PKG_CONFIG_LIBDIR keeps the host's Linux allegro.pc out of sight. Newer
# Emscripten (Debian 13's) sets it to its own sysroot inside CMake and finds
# libraries only below its find roots: the web library is on PKG_CONFIG_PATH
# and among those roots as well.
PKG_CONFIG_LIBDIR="$deps/lib/pkgconfig" PKG_CONFIG_PATH="$deps/lib/pkgconfig" \
emcmake cmake -S "$top" -B "$build/game" -DCMAKE_FIND_ROOT_PATH="$deps" \
      -DCMAKE_BUILD_TYPE=Release -DEARTHGUARD_TESTS=OFF -DEARTHGUARD_BENCHMARKS=OFF \
      -DEARTHGUARD_PYTHON="$python" -DEARTHGUARD_WEB_DATA="$build/data" \
      -DCMAKE_CXX_FLAGS="$prefix_maps" >/dev/null
cmake --build "$build/game" -j "$jobs" --target earthguard

version=$(sed -n 's/^project(earthguard VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
"$python" "$top/tools/build/package-web.py" site --game "$build/game" --data "$build/data" --source "$top" \
      --icons "$build/icons" --version "$version" --out "$build/site"
zip="$build/earthguard-$version-web.zip"
"$python" "$top/tools/build/package-web.py" zip --site "$build/site" --source "$top" --version "$version" --out "$zip"
echo "$zip"
