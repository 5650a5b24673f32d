#!/bin/sh

# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Installs what is missing, builds everything and runs every test: the
# ordinary build (build/), the Windows zip cross-built (build-windows/) and
# the web page built with Emscripten (build-web/), then one ctest over every
# tier (the wine and browser tests among them), then the same tests built
# with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/). Set
# EARTHGUARD_SKIP_WINDOWS=1, EARTHGUARD_SKIP_WEB=1 or
# EARTHGUARD_SKIP_SANITIZERS=1 to leave those out. HACKING.md has the quicker
# loops (ctest -L unit, one tier, one test).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/tools/ci/stages.sh"
jobs=$(nproc)

windows=""
web=""
[ "${EARTHGUARD_SKIP_WINDOWS:-0}" = 1 ] || windows="$top/build-windows"
[ "${EARTHGUARD_SKIP_WEB:-0}" = 1 ] || web="$top/build-web"

stage "installing what is missing"
"$top/tools/install-deps.sh" test
[ -z "$windows" ] || "$top/tools/install-deps.sh" windows-test
[ -z "$web" ] || "$top/tools/install-deps.sh" web-test

# The three builds side by side: each has its serial stretches (the
# library's configure, the asset generator, the linker).
stage "building the game, the Windows zip and the web page"
# Tests and benchmarks on, whatever an earlier tools/play.sh left in the cache.
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DEARTHGUARD_TESTS=ON -DEARTHGUARD_BENCHMARKS=ON \
      -DEARTHGUARD_WINDOWS_BUILD="$windows" -DEARTHGUARD_WEB_BUILD="$web" >/dev/null
in_background build "$top/build/check-build.log" cmake --build "$top/build" -j "$jobs"
[ -z "$windows" ] || in_background windows "$top/build/check-windows.log" "$top/tools/build-windows.sh" "$windows"
[ -z "$web" ] || in_background web "$top/build/check-web.log" "$top/tools/build-web.sh" "$web"
wait_for_background

# A new wine prefix every run, made by the tests and removed afterwards.
[ -z "$windows" ] || rm -rf "$windows/wine-prefix"
stage "ctest: every tier"
(cd "$top/build" && ctest --output-on-failure -j "$(test_jobs)")
[ -z "$windows" ] || { WINEPREFIX="$windows/wine-prefix" wineserver -k 2>/dev/null || true; rm -rf "$windows/wine-prefix"; }
# The frame's cost against its floor, for the log (BENCHMARKS.md explains it).
"$top/build/frame_bench" --benchmark_color=false

if [ "${EARTHGUARD_SKIP_SANITIZERS:-0}" != 1 ]; then
    stage "the tests again, built with the sanitizers"
    cmake -S "$top" -B "$top/build-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
          -DEARTHGUARD_SANITIZE=ON -DEARTHGUARD_BENCHMARKS=OFF >/dev/null
    cmake --build "$top/build-asan" -j "$jobs"
    # The mix is a measure of the sound as heard, taken in the ordinary
    # build; its minutes of real-time recording add nothing here.
    (cd "$top/build-asan" && ctest --output-on-failure -j "$(test_jobs)" -E '^e2e_test_mix$')
fi
stage "every test passed"
