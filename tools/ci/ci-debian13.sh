#!/bin/bash

# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs the README's test command (tools/check.sh) in a clean clone inside a
# fresh, minimal Debian 13 (trixie) made with debootstrap from the Debian
# mirror this machine's apt uses, and exits with its status. Every run makes
# a new root and removes it again, so no install step can be hidden by a
# package left from an earlier run.
#
#   tools/ci/ci-debian13.sh          (as root, or it asks sudo)
#
# Inside, the sanitizer pass and the Windows stage are skipped unless
# EARTHGUARD_SKIP_SANITIZERS=0 or EARTHGUARD_SKIP_WINDOWS=0 asks for them:
# both build the same sources with the same tools as on the machine. The web
# stage runs, as Debian 13's Emscripten (3.1.69) and chromium are not the
# machine's. Every other EARTHGUARD_* variable (EARTHGUARD_SKIP_WEB among
# them) is passed through; CI=true is always set, so
# the Debian package is installed and checked there as well. The clone is of
# the committed HEAD. TMPDIR (default /var/tmp) is where the root is made.
set -u
SUITE=trixie

if [ "$(id -u)" -ne 0 ]; then
    exec sudo -E "$0" "$@"
fi
top=$(cd "$(dirname "$0")/../.." && pwd)

# What this needs on the machine itself, which may be a fresh Debian 12.
missing=""
command -v debootstrap >/dev/null || missing="$missing debootstrap"
command -v git >/dev/null || missing="$missing git"
if [ -n "$missing" ]; then
    echo "Installing:$missing"
    # shellcheck disable=SC2086
    if ! { apt-get update -qq &&
           DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing >/dev/null; }; then
        echo "ci-debian13: could not install$missing" >&2
        exit 2
    fi
fi

# The machine's own Debian mirror: the archive apt reads this release from.
debian_mirror() {
    local codename
    # shellcheck disable=SC1091
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    # shellcheck disable=SC2016  # apt's own placeholders
    apt-get indextargets --format '$(RELEASE) $(REPO_URI)' 'Identifier: Packages' |
        awk -v suite="$codename" '$1 == suite { print $2; exit }'
}
mirror=$(debian_mirror)
if [ -z "$mirror" ]; then
    apt-get update -qq
    mirror=$(debian_mirror)
fi
[ -n "$mirror" ] || { echo "ci-debian13: no Debian mirror found in apt's sources" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/var/tmp}/earthguard-debian13.XXXXXX") || exit 2
work=$(realpath "$work")
root=$work/root

# shellcheck disable=SC2317  # run by the trap
mounts_below() {
    findmnt -rn -o TARGET | awk -v top="$1/" 'index($0, top) == 1' | sort -r
}

# Below the root: the processes still running there, then the mounts, the
# deepest first, and the files only once nothing is mounted any more.
# shellcheck disable=SC2317  # run by the trap
cleanup() {
    local proc mounts
    for proc in /proc/[0-9]*; do
        [ "$(readlink "$proc/root" 2>/dev/null)" = "$root" ] && kill -KILL "${proc#/proc/}" 2>/dev/null
    done
    for _ in 1 2 3; do
        mounts=$(mounts_below "$work")
        [ -z "$mounts" ] && break
        for m in $mounts; do umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null; done
        sleep 1
    done
    if [ -n "$(mounts_below "$work")" ]; then
        echo "ci-debian13: mounts are still held below $root: not removing $work" >&2
        return
    fi
    rm -rf --one-file-system "$work"
    [ -n "${started:-}" ] && echo "== Debian 13: removed again, $(( $(date +%s) - started )) s in all"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

started=$(date +%s)
echo "== Debian 13: making a fresh $SUITE root from $mirror"
if ! debootstrap --variant=minbase "$SUITE" "$root" "$mirror" >"$work/debootstrap.log" 2>&1; then
    tail -n 5 "$work/debootstrap.log" >&2
    echo "ci-debian13: debootstrap failed" >&2
    exit 2
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"
# Nothing that a package installs starts as a service inside the root.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod +x "$root/usr/sbin/policy-rc.d"

# Only new instances are mounted, nothing of the machine's own: debootstrap
# made the device nodes, and the terminals and shared memory are the root's.
ln -sf pts/ptmx "$root/dev/ptmx"
if ! { mount -t proc proc "$root/proc" &&
       mount -t sysfs sysfs "$root/sys" &&
       mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts" &&
       mount -t tmpfs tmpfs "$root/dev/shm" &&
       mount -t tmpfs tmpfs "$root/tmp"; }; then
    echo "ci-debian13: could not mount the root's file systems" >&2
    exit 2
fi
chroot "$root" /bin/sh -c ': >/dev/null' ||
    { echo "ci-debian13: the root's device nodes do not work (is ${TMPDIR:-/var/tmp} nodev?)" >&2; exit 2; }

git clone -q "$top" "$root/root/project" || exit 2

passed=(CI=true EARTHGUARD_SKIP_SANITIZERS="${EARTHGUARD_SKIP_SANITIZERS:-1}"
        EARTHGUARD_SKIP_WINDOWS="${EARTHGUARD_SKIP_WINDOWS:-1}")
while IFS= read -r variable; do
    case "$variable" in
        EARTHGUARD_SKIP_SANITIZERS=* | EARTHGUARD_SKIP_WINDOWS=*) ;;
        EARTHGUARD_*=*) passed+=("$variable") ;;
    esac
done < <(env)

echo "== Debian 13: tools/check.sh with ${passed[*]}"
chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "${passed[@]}" \
    /bin/sh -c 'cd /root/project && tools/check.sh'
status=$?
echo "== Debian 13: tools/check.sh exited $status, $(( $(date +%s) - started )) s since the start"
exit $status
