#!/usr/bin/env python3

# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""What one underrun costs the player: the game on its title screen (music
playing) through a private PulseAudio null sink, stopped with SIGSTOP for
STOP seconds, longer than its sound buffer; then the longest run of digital
silence on the sink's monitor (the title's music has none of its own).
    bench/measure-underrun.py [TRIALS] [STOP]
Run it with LD_LIBRARY_PATH set to tools/build/build-mended-allegro.sh's folder to
measure the mended library."""

import os
import signal
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "lib"))
os.environ.setdefault("EARTHGUARD_BUILD_DIR", os.path.join(HERE, "..", "build"))

import numpy  # noqa: E402

import desktopfaults as faults  # noqa: E402
from harness import CAPTURE_RATE, PulseRecording  # noqa: E402

DIGITAL_SILENCE = 1e-4
BEFORE = 2.0
AFTER = 5.0


SKIP = 0.2


def longest_silence(samples):
    """The longest run of digital silence after the recording's first
    moments, in seconds."""
    samples = samples[int(SKIP * CAPTURE_RATE):]
    silent = numpy.concatenate(([False], numpy.abs(samples) < DIGITAL_SILENCE, [False]))
    runs = numpy.flatnonzero(numpy.diff(silent.astype(numpy.int8))).reshape(-1, 2)
    return max((end - begin for begin, end in runs), default=0) / CAPTURE_RATE


def trial(stop):
    game = faults.FaultGame(pulse=True)
    try:
        if not game.reach("title"):
            return None
        recording = PulseRecording(game.pulse)
        time.sleep(BEFORE)
        game.send(signal.SIGSTOP)
        time.sleep(stop)
        game.send(signal.SIGCONT)
        time.sleep(AFTER)
        samples = recording.stop()
    finally:
        game.close()
    return longest_silence(samples)


def main():
    trials = int(sys.argv[1]) if len(sys.argv) > 1 else 8
    stop = float(sys.argv[2]) if len(sys.argv) > 2 else 0.2
    gaps = sorted(g for g in (trial(stop) for _ in range(trials)) if g is not None)
    print("library: %s" % (os.environ.get("LD_LIBRARY_PATH") or "Debian's"))
    print("silence after a %.2f s stop, %d trials: %s; median %.3f s" % (
        stop, len(gaps), " ".join("%.3f" % g for g in gaps), gaps[len(gaps) // 2] if gaps else float("nan")))


if __name__ == "__main__":
    main()
