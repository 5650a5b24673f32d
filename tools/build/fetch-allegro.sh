#!/bin/sh

# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Gets Allegro 4.4's upstream source from the machine's own Debian sources,
# checks it and unpacks it, unmended.
#   tools/build/fetch-allegro.sh WORK_DIR SOURCE_DIR
# WORK_DIR holds a private apt setup (lists, caches, downloads), so the
# system's apt state is untouched; SOURCE_DIR receives the unpacked tree.
# Used by the Windows and the web builds, and for the mended Linux library.
set -eu
if [ $# -ne 2 ]; then
    echo "usage: $0 WORK_DIR SOURCE_DIR" >&2
    exit 2
fi
apt=$1
src=$2
rm -rf "$apt"
mkdir -p "$apt/parts" "$apt/lists/partial" "$apt/source"
: >"$apt/sources.list"
# The machine's own entries, as source entries (deb822 and one-line files).
n=0
for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    n=$((n + 1))
    sed 's/^Types:.*/Types: deb-src/' "$f" >"$apt/parts/machine-$n.sources"
done
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >>"$apt/sources.list"
done
# Lists and caches of its own too.
mkdir -p "$apt/cache/archives/partial"
set -- -o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts="$apt/parts" \
       -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache"
apt-get "$@" -qq update
# Only the .dsc and the upstream tarball are used: Debian's own patch
# tarball is not needed (and its download can fail, which stops a plain
# `apt-get source` before the rest), so apt lists the files and its
# helper fetches these two, checked against the signed index's hashes.
apt-get "$@" -qq source --print-uris allegro4.4 >"$apt/uris"
grep -E "\.dsc' |\.orig\.tar\.[a-z0-9]+' " "$apt/uris" | while read -r uri name _ hash; do
    uri=${uri#\'}
    uri=${uri%\'}
    /usr/lib/apt/apt-helper "$@" download-file "$uri" "$apt/source/$name" "$hash" >>"$apt/source.log" 2>&1 ||
        echo "fetch-allegro: download of $name failed" >>"$apt/source.log"
done
dsc=$(find "$apt/source" -maxdepth 1 -name 'allegro4.4_*.dsc' | head -n 1)
orig=$(find "$apt/source" -maxdepth 1 -name 'allegro4.4_*.orig.tar.*' | head -n 1)
if [ -z "$orig" ]; then
    cat "$apt/source.log" >&2
    echo "fetch-allegro: could not download Allegro's source package (allegro4.4)" >&2
    exit 1
fi
have=$(sha256sum "$orig" | cut -d' ' -f1)
# apt's helper has checked the tarball against the signed index already;
# the .dsc names the same hash. A mirror that lacks the .dsc of its own
# release (seen for Debian 13's) leaves the index's check alone.
if [ -n "$dsc" ]; then
    want=$(awk -v name="$(basename "$orig")" '/^Checksums-Sha256:/ {s=1; next} /^[^ ]/ {s=0} s && $3 == name {print $1}' "$dsc")
    if [ -z "$want" ] || [ "$want" != "$have" ]; then
        echo "fetch-allegro: $(basename "$orig") does not match its checksum in $(basename "$dsc")" >&2
        exit 1
    fi
    echo "Allegro source: $(basename "$orig") sha256 $have (matches $(basename "$dsc"))"
else
    echo "Allegro source: $(basename "$orig") sha256 $have (matches the signed source index; no .dsc on the mirror)"
fi
rm -rf "$src"
mkdir -p "$src"
tar -xf "$orig" -C "$src" --strip-components=1
