#!/bin/sh
# Builds the Debian package of the game.
#   tools/build-deb.sh [BUILD_DIR]   (default: build-deb/ in the source tree)
# Installs what building needs if it is missing, configures a release build
# for /usr without the tests and benchmarks, builds it and packs
# BUILD_DIR/earthguard_<version>_<arch>.deb, whose path it prints last.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$top/build-deb"}

"$top/tools/install-deps.sh" play
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
      -DEARTHGUARD_TESTS=OFF -DEARTHGUARD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
rm -f "$build"/earthguard_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/earthguard_*.deb
