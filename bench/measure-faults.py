#!/usr/bin/env python3

# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Counts how the real game meets the desktop's faults, over many trials at
random moments of the title, the banner and play (tests/e2e/desktopfaults.py
runs each trial): every ending signal (started with default dispositions,
and with SIGINT or SIGHUP ignored), the two logout sequences, the X server
gone, and the sound server killed and started again.
    bench/measure-faults.py [TRIALS] [KIND...]
TRIALS (default 100) per kind; KIND: sigterm sigint sighup sigterm-pulse
(SIGTERM with the sound going to a private PulseAudio server) ignored-sigint
ignored-sighup logout logout-hup xgone sound sound-first (the server started
only after the game) (default all). Prints, per
kind, the outcomes counted and the time from the fault to the end of the
process (or, for sound, from the new server answering to the game's sound
on it): median, 95th and 99th percentiles and worst."""

import collections
import math
import os
import signal
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "lib"))
os.environ.setdefault("EARTHGUARD_BUILD_DIR", os.path.join(HERE, "..", "build"))

import desktopfaults as faults  # noqa: E402


def describe(outcome):
    if outcome is None:
        return "did not reach the moment"
    if outcome.status is None:
        return "hung"
    if outcome.status < 0:
        return "killed by %s" % signal.Signals(-outcome.status).name
    lost = faults.LOST_DISPLAY_LINE in outcome.stderr
    return "status %d%s" % (outcome.status, " with the lost-display line" if lost else "")


def ignored(sig):
    def trial(moment):
        played_on, outcome = faults.ignored_signal_trial(sig, moment)
        if outcome is not None and not played_on:
            outcome.status = "quit on the ignored signal"
        return outcome
    return trial


def sound(moment, first_start=False):
    outcome = faults.sound_server_trial(moment, first_start=first_start)
    if not outcome.reached:
        return False
    return outcome.seconds


KINDS = {
    "sigterm": lambda m: faults.signal_trial([signal.SIGTERM], m),
    "sigint": lambda m: faults.signal_trial([signal.SIGINT], m),
    "sighup": lambda m: faults.signal_trial([signal.SIGHUP], m),
    "sigterm-pulse": lambda m: faults.signal_trial([signal.SIGTERM], m, pulse=True),
    "ignored-sigint": ignored(signal.SIGINT),
    "ignored-sighup": ignored(signal.SIGHUP),
    "logout": lambda m: faults.signal_trial([signal.SIGTERM], m, then_display_gone=True),
    "logout-hup": lambda m: faults.signal_trial([signal.SIGTERM, signal.SIGHUP], m),
    "xgone": faults.display_gone_trial,
    "sound": sound,
    "sound-first": lambda m: sound(m, first_start=True),
}


def spread(times):
    if not times:
        return "no times"
    times = sorted(times)
    def share(fraction):
        """The nearest-rank percentile: of 100 times the 99th is the second worst."""
        return 1000 * times[max(0, math.ceil(len(times) * fraction) - 1)]
    return "median %.0f ms, 95th %.0f ms, 99th %.0f ms, worst %.0f ms" % (
        share(0.5), share(0.95), share(0.99), 1000 * times[-1])


def main():
    trials = int(sys.argv[1]) if len(sys.argv) > 1 else 100
    kinds = sys.argv[2:] or list(KINDS)
    for kind in kinds:
        counts, times = collections.Counter(), []
        for n in range(trials):
            moment = faults.MOMENTS[n % len(faults.MOMENTS)]
            result = KINDS[kind](moment)
            if kind.startswith("sound"):
                counts["came back" if isinstance(result, float) else
                       "did not come back" if result is None else "game did not reach the moment or ended"] += 1
                if isinstance(result, float):
                    times.append(result)
            else:
                if isinstance(getattr(result, "status", None), str):
                    counts[result.status] += 1
                else:
                    counts[describe(result)] += 1
                if result is not None and isinstance(result.status, int) and result.status >= 0:
                    times.append(result.seconds)
        print("%-15s %d trials: %s; %s" % (kind, trials, ", ".join("%d %s" % (c, what) for what, c in
                                                                   sorted(counts.items())), spread(times)),
              flush=True)


if __name__ == "__main__":
    main()
