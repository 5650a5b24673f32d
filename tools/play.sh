#!/bin/sh

# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Installs what is missing, builds the game and starts it.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/install-deps.sh" play
# Only the game: the tests and benchmarks need packages a player lacks.
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DEARTHGUARD_TESTS=OFF -DEARTHGUARD_BENCHMARKS=OFF >/dev/null
cmake --build "$top/build" --target earthguard -j "$(nproc)"
cd "$top/build"
exec ./earthguard
