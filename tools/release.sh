#!/bin/sh
# SPDX-FileCopyrightText: The Earthguard developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Makes the files of an upstream release from a clean tree at its tag:
#   tools/release.sh [--untagged] VERSION [OUT_DIR]   (default: build-release/)
# Writes earthguard-VERSION.tar.xz (tools/build/source-tarball.sh: the same bytes
# every time from the same commit), the Windows zip (tools/build-windows.sh),
# the web zip (tools/build-web.sh, where the tree has it) and SHA256SUMS of
# them all. Refuses a tree with changes git sees, a VERSION that NEWS and
# CMakeLists.txt do not name, and, unless --untagged is given (for CI and
# tests), a HEAD that is not the commit of the tag vVERSION.
# EARTHGUARD_RELEASE_TARBALL_ONLY=1 leaves the zips out.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
tagged=1
if [ "${1:-}" = "--untagged" ]; then
    tagged=0
    shift
fi
[ $# -ge 1 ] || { echo "usage: $0 [--untagged] VERSION [OUT_DIR]" >&2; exit 2; }
version=$1
out=${2:-"$top/build-release"}
fail() { echo "release: $*" >&2; exit 1; }

cd "$top"
[ -z "$(git status --porcelain)" ] || fail "the tree has changes git sees; commit or remove them first"
if [ "$tagged" = 1 ]; then
    tag_commit=$(git rev-parse -q --verify "refs/tags/v$version^{commit}") || fail "no tag v$version"
    [ "$tag_commit" = "$(git rev-parse HEAD)" ] || fail "HEAD is not the commit of v$version"
fi
grep -q "^project(earthguard VERSION $version " CMakeLists.txt || fail "CMakeLists.txt is not at version $version"
grep -q "^Earthguard $version\b" NEWS || fail "NEWS has no entry for $version"

# The zips' entries carry the release commit's time, as the tarball's do.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH

mkdir -p "$out"
out=$(cd "$out" && pwd)
tarball="earthguard-$version.tar.xz"
"$top/tools/build/source-tarball.sh" "$out/$tarball" "earthguard-$version"
files=$tarball

if [ "${EARTHGUARD_RELEASE_TARBALL_ONLY:-0}" != 1 ]; then
    zip=$("$top/tools/build-windows.sh" "$out/windows" | tail -n 1)
    cp "$zip" "$out/"
    files="$files $(basename "$zip")"
    if [ -x "$top/tools/build-web.sh" ]; then
        zip=$("$top/tools/build-web.sh" "$out/web" | tail -n 1)
        cp "$zip" "$out/"
        files="$files $(basename "$zip")"
    else
        echo "release: this tree has no tools/build-web.sh, so no web zip" >&2
    fi
fi

# shellcheck disable=SC2086  # the names have no spaces
(cd "$out" && sha256sum $files >SHA256SUMS)
for f in $files SHA256SUMS; do
    echo "$out/$f"
done
