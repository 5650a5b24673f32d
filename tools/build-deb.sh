#!/bin/sh
# SPDX-FileCopyrightText: The Earthguard developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Builds the Debian package of the game from the source package in debian/.
#   tools/build-deb.sh [OUT_DIR]   (default: build-deb/ in the source tree)
# Installs the source package's Build-Depends if any is missing, copies the
# source tree (the files git tracks or would track) to OUT_DIR/src and runs
# dpkg-buildpackage there, which needs no network. Leaves the .deb, its
# -dbgsym .deb, the .buildinfo and the .changes in OUT_DIR and prints the
# path of the game's .deb last.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-"$top/build-deb"}
mkdir -p "$out"
out=$(cd "$out" && pwd)

"$top/tools/install-deps.sh" deb

version=$(dpkg-parsechangelog -l "$top/debian/changelog" -S Version)
src="$out/src/earthguard-$version"
rm -rf "$out/src"
mkdir -p "$src"
if git -C "$top" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    # A file deleted but not yet committed is skipped, not an error.
    (cd "$top" && git ls-files -z --cached --others --exclude-standard |
        tar --null -T - --ignore-failed-read -cf - 2>/dev/null) |
        tar --no-same-permissions -xf - -C "$src"
else
    (cd "$top" && tar --exclude="./build*" -cf - .) | tar --no-same-permissions -xf - -C "$src"
fi

(cd "$src" && dpkg-buildpackage -us -uc -b)
rm -f "$out"/earthguard*_*.deb "$out"/earthguard_*.buildinfo "$out"/earthguard_*.changes
mv "$out"/src/earthguard*_*.deb "$out"/src/earthguard_*.buildinfo "$out"/src/earthguard_*.changes "$out"/
ls "$out"/earthguard_"$version"_*.deb
