#!/bin/sh

# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The scaled window's cost: for each scale k = 1, 2, 3, in one private Xvfb
# and started together, the game's bench/framerate_probe with `scale = k` in its
# settings (12 s of title, Enter, 13 s of play, Esc; 10 s of each measured)
# beside two bare loops in windows of the same size (bench/bareloop_probe with
# the game's retrace wait): one copying a buffer of the window's size, one
# filling the window with the library's stretch_blit of a 640 x 592 buffer.
#   bench/measure-scale.sh [BUILD_DIR] [SCALES]   (default: "1 2 3")
# Sound goes to ALSA's null device: the mixer and synthesiser run.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
scales=${2:-"1 2 3"}

hold() { xdotool keydown "$1"; sleep 0.2; xdotool keyup "$1"; }
# Moves the newest bare loop's window from (0, 0) to x, beside the others.
place() {
    i=0
    until [ "$(xdotool search --name '^bareloop_probe$' 2>/dev/null | wc -l)" -ge "$2" ]; do
        i=$((i + 1)); [ $i -gt 100 ] && return 0
        sleep 0.05
    done
    for window in $(xdotool search --name '^bareloop_probe$'); do
        x=$(xdotool getwindowgeometry "$window" | awk '/Position/ {split($2, p, ","); print p[1]}')
        [ "$x" = 0 ] && { xdotool windowmove "$window" "$1" 0; return 0; }
    done
}

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')," \
     "load average $(cut -d' ' -f1-3 /proc/loadavg)"
for k in $scales; do
    (
        # shellcheck source=bench/session.sh
        . "$top/bench/session.sh"
        w=$((640 * k))
        h=$((592 * k))
        startxvfb "$((3 * w))x$h"
        printf 'pcm.!default { type null }\n' >"$work/alsa.conf"
        export ALSA_CONFIG_PATH="/usr/share/alsa/alsa.conf:$work/alsa.conf"
        mkdir -p "$work/config/earthguard"
        printf 'scale = %s\n' "$k" >"$work/config/earthguard/earthguard.cfg"
        export XDG_CONFIG_HOME="$work/config"
        cd "$build"
        ./framerate_probe >"$work/game.txt" 2>"$work/game.err" &
        game=$!
        BARELOOP_SCALE=$k ./bareloop_probe sleep 1:10 15.2:10 >"$work/copy.txt" 2>&1 &
        copy=$!
        place "$w" 1
        BARELOOP_SCALE=$k BARELOOP_STRETCH=1 ./bareloop_probe sleep 1:10 15.2:10 >"$work/stretch.txt" 2>&1 &
        stretch=$!
        place "$((2 * w))" 2
        pids="$pids $game $copy $stretch"
        xdotool mousemove 20 20
        sleep 12
        hold Return
        sleep 13
        hold Escape
        wait "$game" "$copy" "$stretch"
        echo "--- scale $k (window ${w} x ${h})"
        grep -v driver "$work/game.txt" | sed 's/^/game /'
        sed 's/^bare sleep/bare copy   /' "$work/copy.txt"
        sed 's/^bare sleep/bare stretch/' "$work/stretch.txt"
    )
done
