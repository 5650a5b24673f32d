#!/bin/sh

# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The game's sound stream at a PulseAudio server: its latency as the server
# reports it and the underruns the server logs, over a long session.
#   bench/measure-latency.sh [DATA_DIR] [SECONDS] [LOAD] [LOG]
# DATA_DIR: the game's folder (default the build folder); a copy with another
# allegro.cfg tries another buffer. LOAD: "idle" (default) or "stress":
# stress-ng keeps every core busy. LOG: where to keep the server's log.
# Starts a private Xvfb and a PulseAudio server with a null sink (ALSA's
# default device reaches it through libasound2-plugins, as on a desktop),
# keeps the game on its title screen, whose music plays for as long as the
# run (in play the unattended game would lose after about 75 s and end), samples
# `pactl list sink-inputs` for 10 s at the start and at the end, and counts
# the server's underrun reports for the game's stream in between.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
seconds=${2:-600}
load=${3:-idle}
keeplog=${4:-}
# shellcheck source=bench/session.sh
. "$top/bench/session.sh"
startxvfb 1024x768

startpulse --log-level=debug --log-time=1 --log-target="file:$work/server.log"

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
# Start-up opens the sound device more than once; the game's own stream is
# the one that is there once the window is up and a few seconds have gone.
i=0
until xdotool search --class Earthguard >/dev/null 2>&1; do
    i=$((i + 1)); [ $i -gt 600 ] && { echo "no game window" >&2; exit 1; }
    sleep 0.1
done
sleep 8
# The stream's latency, sampled twice a second for a while.
sample_latency() {
    n=0
    while [ $n -lt "$1" ]; do
        pactl list sink-inputs | awk '/Buffer Latency/ {b=$3} /Sink Latency/ {s=$3} END {if (b != "") print b, s}' \
            >>"$work/latency.txt"
        sleep 0.5
        n=$((n + 1))
    done
}
: >"$work/latency.txt"
sample_latency 20
sleep 2
# Underruns are counted from here to the last stretch of samples, while no
# other client talks to the server: under load, most underruns measured with
# pactl run every few seconds came right after a pactl client left the
# server, with the library's default buffer as well.
start_line=$(wc -l <"$work/server.log")
echo "counting from server time $(tail -n 1 "$work/server.log" | cut -c1-12)"
begin=$(date +%s)
while [ $(($(date +%s) - begin)) -lt "$seconds" ]; do
    kill -0 "$game" 2>/dev/null || { echo "the game ended during the run" >&2; exit 1; }
    sleep 1
done
end_line=$(wc -l <"$work/server.log")
echo "counting to server time $(tail -n 1 "$work/server.log" | cut -c1-12)"
sample_latency 20
underruns=$(sed -n "${start_line},${end_line}p" "$work/server.log" | grep -c "underrun of 'ALSA Playback'" || true)
[ -n "$keeplog" ] && cp "$work/server.log" "$keeplog"
kill -0 "$game" 2>/dev/null || { echo "the game ended during the run" >&2; exit 1; }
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
echo "underruns of the game's stream after its start: $underruns in $seconds s"
