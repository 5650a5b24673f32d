#!/bin/sh

# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Installs what is missing, builds everything and runs every test: first the
# ordinary build (build/), then the same tests built with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan/). Between the two, the Windows zip is
# cross-built (build-windows/) and tested under wine, and the web page is
# built with Emscripten (build-web/) and tested in headless chromium. Set
# EARTHGUARD_SKIP_WINDOWS=1, EARTHGUARD_SKIP_WEB=1 or
# EARTHGUARD_SKIP_SANITIZERS=1 to leave those out.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$top/tools/install-deps.sh" test
# Tests and benchmarks on, whatever an earlier tools/play.sh left in the cache.
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DEARTHGUARD_TESTS=ON -DEARTHGUARD_BENCHMARKS=ON >/dev/null
cmake --build "$top/build" -j "$jobs"
(cd "$top/build" && ctest --output-on-failure -j "$jobs")
# The frame's cost against its floor, for the log (BENCHMARKS.md explains it).
"$top/build/frame_bench" --benchmark_color=false

if [ "${EARTHGUARD_SKIP_WINDOWS:-0}" != 1 ]; then
    "$top/tools/install-deps.sh" windows-test
    windows="$top/build-windows"
    # A new wine prefix every run, made by the tests and removed afterwards.
    rm -rf "$windows/wine-prefix"
    "$top/tools/build-windows.sh" "$windows"
    (cd "$top/tests/windows" &&
     EARTHGUARD_WINDOWS_BUILD="$windows" EARTHGUARD_BUILD_DIR="$top/build" \
         /usr/bin/python3 -m unittest discover -v -s . -p 'test_*.py')
    WINEPREFIX="$windows/wine-prefix" wineserver -k 2>/dev/null || true
    rm -rf "$windows/wine-prefix"
fi

if [ "${EARTHGUARD_SKIP_WEB:-0}" != 1 ]; then
    "$top/tools/install-deps.sh" web-test
    "$top/tools/build-web.sh" "$top/build-web"
    (cd "$top/tests/web" &&
     EARTHGUARD_WEB_BUILD="$top/build-web" EARTHGUARD_BUILD_DIR="$top/build" \
         /usr/bin/python3 -m unittest discover -v -s . -p 'test_*.py')
fi

if [ "${EARTHGUARD_SKIP_SANITIZERS:-0}" != 1 ]; then
    cmake -S "$top" -B "$top/build-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
          -DEARTHGUARD_SANITIZE=ON -DEARTHGUARD_BENCHMARKS=OFF >/dev/null
    cmake --build "$top/build-asan" -j "$jobs"
    # The mix is a measure of the sound as heard, taken in the ordinary
    # build; its four minutes of real-time recording add nothing here.
    (cd "$top/build-asan" && ctest --output-on-failure -j "$jobs" -E '^e2e_test_mix$')
fi
