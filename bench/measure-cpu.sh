#!/bin/sh

# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The game's CPU beside the bare loops it is measured against, in one run.
#   bench/measure-cpu.sh [BUILD_DIR] [SOUND]
# SOUND: "pulse" (default) a private PulseAudio server with a null sink, as
#        on a desktop; "null" ALSA's null device; "none" no sound device.
# In one private Xvfb, side by side and started together: the game's own
# start-up and frame loop (BUILD_DIR/framerate_probe: 12 s of title screen, Enter,
# 13 s of play, Esc; figures for 10 s of each), and two bare loops that only
# wait for the retrace and copy one 640 x 592 buffer to their window
# (BUILD_DIR/bareloop_probe): with the library's vsync() and a 70 Hz timer
# routine, and with the game's sleep to the next 1/70 s deadline. The bare
# loops report the same two stretches of time.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
sound=${2:-pulse}
# shellcheck source=bench/session.sh
. "$top/bench/session.sh"
startxvfb 1920x700

case "$sound" in
    pulse)
        unset ALSA_CONFIG_PATH
        startpulse ;;
    null) printf 'pcm.!default { type null }\n' >"$work/alsa.conf"
          export ALSA_CONFIG_PATH="/usr/share/alsa/alsa.conf:$work/alsa.conf" ;;
    none) printf 'pcm.!default { type hw card 31 }\n' >"$work/alsa.conf"
          export ALSA_CONFIG_PATH="/usr/share/alsa/alsa.conf:$work/alsa.conf" ;;
    *) echo "usage: $0 [BUILD_DIR] [pulse|null|none]" >&2; exit 2 ;;
esac

hold() { xdotool keydown "$1"; sleep 0.2; xdotool keyup "$1"; }
# Puts the newest bare loop's window (the library titles it after the
# program) beside the others, so that no window covers another.
place() {
    i=0
    until [ "$(xdotool search --name '^bareloop_probe$' 2>/dev/null | wc -l)" -ge "$3" ]; do
        i=$((i + 1)); [ $i -gt 100 ] && return 0
        sleep 0.05
    done
    for window in $(xdotool search --name '^bareloop_probe$'); do
        x=$(xdotool getwindowgeometry "$window" | awk '/Position/ {split($2, p, ","); print p[1]}')
        [ "$x" = 0 ] && { xdotool windowmove "$window" "$2" 0; return 0; }
    done
}

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')," \
     "load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "sound: $sound"
cd "$build"
./framerate_probe >"$work/game.txt" 2>"$work/game.err" &
game=$!
./bareloop_probe vsync 1:10 15.2:10 >"$work/vsync.txt" 2>&1 &
vsync=$!
place $vsync 640 1
./bareloop_probe sleep 1:10 15.2:10 >"$work/sleep.txt" 2>&1 &
sleep_loop=$!
place $sleep_loop 1280 2
pids="$pids $game $vsync $sleep_loop"
# Keys go to the window under the pointer: the game's.
xdotool mousemove 320 300
sleep 12
hold Return
sleep 13
hold Escape
wait "$game" "$vsync" "$sleep_loop"
cat "$work/game.txt" "$work/vsync.txt" "$work/sleep.txt"
