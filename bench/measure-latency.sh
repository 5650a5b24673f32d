#!/bin/sh

# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The game's sound stream at a PulseAudio server: its latency as the server
# reports it and the underruns the server logs, over a long session.
#   bench/measure-latency.sh [BUILD_DIR] [SECONDS] [LOAD]
# LOAD: "idle" (default) or "stress": stress-ng keeps every core busy.
# Starts a private Xvfb and a PulseAudio server with a null sink (ALSA's
# default device reaches it through libasound2-plugins, as on a desktop),
# plays the game (Enter, then Space held now and then), samples
# `pactl list sink-inputs` once a second and counts the server's underrun
# reports for the game's stream after its first second.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
seconds=${2:-600}
load=${3:-idle}
work=$(mktemp -d)
pids=""
cleanup() {
    for pid in $pids; do kill "$pid" 2>/dev/null || true; done
    sleep 0.5
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/displayfd" >/dev/null 2>&1 &
pids="$pids $!"
read -r number <"$work/displayfd"
export DISPLAY=":$number"

mkdir -p "$work/home" "$work/run"
chmod 700 "$work/run"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
printf '.include /etc/pulse/default.pa\nload-module module-null-sink sink_name=nullsink\nset-default-sink nullsink\n' \
    >"$work/server.pa"
pulseaudio -n -F "$work/server.pa" --daemonize=no --exit-idle-time=-1 --log-level=debug \
    --log-target="file:$work/server.log" &
pids="$pids $!"
i=0
until pactl info >/dev/null 2>&1; do
    i=$((i + 1)); [ $i -gt 100 ] && { echo "no PulseAudio server" >&2; exit 1; }
    sleep 0.1
done

if [ "$load" = stress ]; then
    stress-ng --cpu 0 --timeout $((seconds + 30))s --quiet &
    pids="$pids $!"
fi

hold() { xdotool keydown "$1"; sleep "$2"; xdotool keyup "$1"; }

echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg), load: $load"
grep -E '^alsa_' "$build/allegro.cfg" | tr '\n' ' '; echo
cd "$build"
./earthguard >"$work/game.txt" 2>&1 &
game=$!
pids="$pids $game"
sleep 2
hold Return 0.2
sleep 3
# Underruns are counted from here on: the stream's start is behind us.
start_line=$(wc -l <"$work/server.log")
: >"$work/latency.txt"
t=0
while [ $t -lt "$seconds" ]; do
    [ $((t % 20)) -eq 0 ] && hold space 2 &
    pactl list sink-inputs | awk '/Buffer Latency/ {b=$3} /Sink Latency/ {s=$3} END {if (b != "") print b, s}' \
        >>"$work/latency.txt"
    sleep 1
    t=$((t + 1))
done
underruns=$(tail -n +"$start_line" "$work/server.log" | grep -ci underrun || true)
hold Escape 0.2
wait "$game" || true
echo "load average at the end $(cut -d' ' -f1-3 /proc/loadavg)"
# Median and largest, in ms, of column $1 of the samples.
figures() {
    cut -d' ' -f"$1" "$work/latency.txt" | sort -n | awk '{v[NR]=$1} END {
        if (NR == 0) { print "no stream seen"; exit }
        printf "median %.1f ms, p99 %.1f ms, max %.1f ms (%d samples)", v[int((NR+1)/2)]/1000,
               v[(int(NR*0.99) > 0) ? int(NR*0.99) : 1]/1000, v[NR]/1000, NR }'
}
echo "the stream's buffer at the server (Buffer Latency): $(figures 1)"
echo "the sink's own latency (Sink Latency):             $(figures 2)"
awk '{print $1 + $2}' "$work/latency.txt" >"$work/sum.txt" && cp "$work/sum.txt" "$work/latency.txt"
echo "both together:                                      $(figures 1)"
echo "underruns after the first second: $underruns in $seconds s"
