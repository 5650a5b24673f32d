# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Shared by the measuring scripts (sourced, not run): a private work folder,
# X server and PulseAudio server, all stopped and removed on exit.
work=$(mktemp -d)
pids=""
cleanup() {
    for pid in $pids; do kill "$pid" 2>/dev/null || true; done
    sleep 0.5
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

# startxvfb WIDTHxHEIGHT: a private Xvfb; DISPLAY names it.
# The display number is drawn at random from a wide range: the low numbers
# that -displayfd picks by itself are shared with other X servers on the
# machine, and one that closes there can take a newer server's socket with it.
startxvfb() {
    mkfifo "$work/displayfd"
    number=$(shuf -i 200-30000 -n 1)
    while [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ]; do number=$(shuf -i 200-30000 -n 1); done
    Xvfb ":$number" -displayfd 3 -screen 0 "$1x24" -nolisten tcp -noreset 3>"$work/displayfd" >/dev/null 2>&1 &
    pids="$pids $!"
    read -r number <"$work/displayfd"
    export DISPLAY=":$number"
}

# startpulse [PULSEAUDIO OPTIONS]: a private PulseAudio server with a null
# sink as its default, with its own HOME and XDG_RUNTIME_DIR; returns once it
# answers.
startpulse() {
    mkdir -p "$work/home" "$work/run"
    chmod 700 "$work/run"
    export HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
    printf '.include /etc/pulse/default.pa\nload-module module-null-sink sink_name=nullsink\nset-default-sink nullsink\n' \
        >"$work/server.pa"
    pulseaudio -n -F "$work/server.pa" --daemonize=no --exit-idle-time=-1 "$@" >"$work/pulseaudio.out" 2>&1 &
    pids="$pids $!"
    i=0
    until pactl info >/dev/null 2>&1; do
        i=$((i + 1)); [ $i -gt 100 ] && { echo "no PulseAudio server" >&2; exit 1; }
        sleep 0.1
    done
}
