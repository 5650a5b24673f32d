#!/bin/sh

# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Frame rate and CPU of the real game loop in a real window.
#   bench/measure-framerate.sh [BUILD_DIR] [SOUND]
# SOUND: "none"  no sound device (ALSA's default device does not exist),
#        "null"  ALSA's default device discards the sound (mixer and synth run),
#        "file"  ALSA's default device writes to a file, like the audio tests.
# Starts a private Xvfb, runs BUILD_DIR/framerate_probe (the game's own start-up and
# frame loop, each pass timed), leaves the title screen up for 12 s, presses
# Enter, plays (doing nothing) for 13 s, presses Esc, and prints the figures
# of 10 s of each phase.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
sound=${2:-null}
work=$(mktemp -d)
xvfb_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

case "$sound" in
    none) printf 'pcm.!default { type hw card 31 }\n' >"$work/alsa.conf" ;;
    null) printf 'pcm.!default { type null }\n' >"$work/alsa.conf" ;;
    file) printf 'pcm.!default { type file; slave.pcm "null"; file "%s"; format "raw" }\n' \
                 "$work/capture.raw" >"$work/alsa.conf" ;;
    *) echo "usage: $0 [BUILD_DIR] [none|null|file]" >&2; exit 2 ;;
esac

mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/displayfd" >/dev/null 2>&1 &
xvfb_pid=$!
read -r number <"$work/displayfd"
export DISPLAY=":$number"
export ALSA_CONFIG_PATH="/usr/share/alsa/alsa.conf:$work/alsa.conf"

hold() { xdotool keydown "$1"; sleep 0.2; xdotool keyup "$1"; }

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
echo "sound: $sound"
cd "$build"
./framerate_probe >"$work/out.txt" 2>"$work/err.txt" &
game=$!
sleep 12
hold Return
sleep 13
hold Escape
wait "$game"
cat "$work/out.txt"
