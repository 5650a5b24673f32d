#!/bin/sh
# SPDX-FileCopyrightText: The Earthguard developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Builds the Debian source package and the game's packages from this tree.
#   tools/build-deb.sh [OUT_DIR]   (default: build-deb/ in the source tree)
# Installs the source package's Build-Depends if any is missing, packs the
# tree (the files git tracks or would track) into the upstream tarball
# earthguard_VERSION.orig.tar.xz with tools/build/source-tarball.sh, unpacks it in
# OUT_DIR/src with the tree's debian/ and runs dpkg-buildpackage there,
# which needs no network.
# Leaves the orig tarball, the .dsc and .debian.tar.xz, the .deb, its
# -dbgsym .deb, the .buildinfo and the .changes (source and binaries) in
# OUT_DIR and prints the path of the game's .deb last. DEB_BUILD_OPTIONS
# and DEB_BUILD_PROFILES pass through (nocheck: no tests in the build).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-"$top/build-deb"}
mkdir -p "$out"
out=$(cd "$out" && pwd)

"$top/tools/install-deps.sh" deb

version=$(dpkg-parsechangelog -l "$top/debian/changelog" -S Version)
upstream=${version%-*}
rm -rf "$out/src"
mkdir -p "$out/src"
orig="$out/src/earthguard_$upstream.orig.tar.xz"
"$top/tools/build/source-tarball.sh" "$orig" "earthguard-$upstream"
tar --no-same-permissions -xf "$orig" -C "$out/src"
(cd "$top" && git ls-files -z --cached --others --exclude-standard debian |
    tar --null -T - --ignore-failed-read -cf - 2>/dev/null) |
    tar --no-same-permissions -xf - -C "$out/src/earthguard-$upstream"
# The source package records the folders' modes: the same whatever the umask.
chmod -R u=rwX,go=rX "$out/src/earthguard-$upstream"

(cd "$out/src/earthguard-$upstream" && dpkg-buildpackage -us -uc)
rm -f "$out"/earthguard*_*.deb "$out"/earthguard_*.buildinfo "$out"/earthguard_*.changes \
      "$out"/earthguard_*.dsc "$out"/earthguard_*.debian.tar.xz "$out"/earthguard_*.orig.tar.xz
mv "$out"/src/earthguard*_*.deb "$out"/src/earthguard_*.buildinfo "$out"/src/earthguard_*.changes \
   "$out"/src/earthguard_*.dsc "$out"/src/earthguard_*.debian.tar.xz "$orig" "$out"/
ls "$out"/earthguard_"$version"_*.deb
