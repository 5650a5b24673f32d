#!/bin/sh

# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The desktop-fault tests again, with the game on Allegro built from Debian's
# source with the mends sent upstream (LD_LIBRARY_PATH), as they must hold
# them too; and the MIDI player's and the window image's mends, on their
# probes.
#   tests/e2e/mended-allegro.sh BUILD_DIR PYTHON
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$1
python=$2
lib=$("$here/../../tools/build/build-mended-allegro.sh" "$build/mended-allegro" | tail -n 1)
LD_LIBRARY_PATH=$lib
export LD_LIBRARY_PATH
# The game must load the mended library, not Debian's.
ldd "$build/earthguard" | grep -F "liballeg.so.4.4 => $lib/" || {
    echo "mended-allegro: the game does not load $lib/liballeg.so.4.4" >&2
    exit 1
}
cd "$here"
EARTHGUARD_BUILD_DIR=$build exec "$python" -m unittest -v test_faults mended_midi mended_screen
