#!/bin/bash
# SPDX-FileCopyrightText: The Earthguard developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Packs the source tree into a tarball that is the same, byte for byte, each
# time it is made from the same files:
#   tools/build/source-tarball.sh OUT.tar.xz PREFIX
# Takes the files git tracks or would track (a file deleted but not yet
# committed is left out) but the Debian packaging in debian/, sorted by
# name, each under PREFIX/, owned by root, with the modes git knows (0644 or
# 0755), all with the time of the last commit (SOURCE_DATE_EPOCH where set),
# in the POSIX format, and compressed with one xz thread, whose output does
# not depend on the machine.
set -euo pipefail
out=$1
prefix=$2
top=$(cd "$(dirname "$0")/../.." && pwd)

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$top" log -1 --format=%ct)
fi
list=$(mktemp)
trap 'rm -f "$list"' EXIT
(cd "$top" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' path; do
        case $path in debian/*) continue ;; esac
        [ -e "$path" ] && printf '%s\0' "$path"
    done | LC_ALL=C sort -z) >"$list"

(cd "$top" && tar --null --no-recursion --files-from="$list" --sort=name \
     --format=posix --pax-option=exthdr.name=%d/PaxHeaders/%f,delete=atime,delete=ctime \
     --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
     --mode='u=rwX,go=rX' --transform="s,^,$prefix/," -cf -) |
    xz -6 -T1 -c >"$out.tmp"
mv "$out.tmp" "$out"
