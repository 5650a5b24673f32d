# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""What the tests hear: the levels that tell sound from silence, the match
that finds a sample in a recording, and a game whose sound is captured."""

import os
import shutil
import tempfile
import time

import numpy

from harness import (Display, Game, best_match, capture_alsa_env, captured_seconds, differing_pixels, pcx_image,
                     read_capture, rms, wait_until)

BANNER_PAUSE = 2.0       # s: the pause after a level banner
SOUND_LEVEL = 0.003      # RMS above this: something plays
SILENCE_LEVEL = 0.0005   # RMS below this: nothing plays
# Normalised correlation that says "this sample is in there", and what says
# it is not. Measured for the shot of 0.13 s: 0.50-0.69 for one shot over
# the levels' music (tests/lib/mixfacts.py's runs), 0.42 for Space held under
# wine, its copies overlapping; 0.14-0.28 for every track's music alone.
MATCH = 0.35
NO_MATCH = 0.32
# Longer than the title track's bar, 2.73 s (88 beats a minute, four to the
# bar): a title heard for this long without a sound has no drum in it either.
TITLE_LISTEN = 3.2


def level(signal):
    return float(numpy.sqrt(numpy.mean(signal ** 2))) if signal.size else 0.0


def music_after_gap(signal, start, end, gap=0.3, window=0.05):
    """Whether, after start, a silence of at least `gap` seconds is followed
    by sound before end: the pause, then the next track."""
    silent_for = 0.0
    after_gap = False
    t = start
    while t < end:
        loudness = rms(signal, t, t + window)
        if loudness < SILENCE_LEVEL:
            silent_for += window
        else:
            # A track's first notes may take a window or two to reach the
            # sound level: the sound began after the gap all the same.
            after_gap = after_gap or silent_for >= gap
            silent_for = 0.0
        if after_gap and loudness > SOUND_LEVEL:
            return True
        t += window
    return False


def window_levels(signal, window, rate):
    size = int(window * rate)
    return [level(signal[i:i + size]) for i in range(0, signal.size - size + 1, size)]


def sound_silence_sound(signal, silence, window=0.05, rate=44100):
    """Whether the recording has sound, then at least `silence` seconds of
    silence, then sound again."""
    state, quiet = "before", 0
    for value in window_levels(signal, window, rate):
        if state == "before" and value > SOUND_LEVEL:
            state = "sound"
        elif state == "sound":
            quiet = quiet + 1 if value < SILENCE_LEVEL else 0
            if quiet * window >= silence:
                state = "silence"
        elif state == "silence" and value > SOUND_LEVEL:
            return True
    return False


def longest_silence(signal, window=0.05, rate=44100):
    """The longest run of quiet stretches after the first sound, in seconds."""
    heard, run, best = False, 0, 0
    for value in window_levels(signal, window, rate):
        heard = heard or value > SOUND_LEVEL
        run = run + 1 if heard and value < SILENCE_LEVEL else 0
        best = max(best, run)
    return best * window


class Run:
    """One game with its sound captured; times are positions in the capture."""

    def __init__(self, test, env_extra=None, folder=None):
        self.tmp = tempfile.mkdtemp()
        env, self.capture = capture_alsa_env(self.tmp)
        env.update(env_extra or {})
        self.display = Display()
        binary = os.path.join(folder, "earthguard") if folder else None
        self.game = Game(self.display.env(**env), cwd=folder, binary=binary)
        test.addCleanup(self.close)
        title = pcx_image("images/instructions.pcx")
        shown = wait_until(lambda: differing_pixels(self.display.screenshot(), title) == 0, timeout=20)
        test.assertTrue(shown, "the title screen never came up")
        test.assertTrue(wait_until(lambda: captured_seconds(self.capture) > 0.5, timeout=20),
                        "the game wrote no sound")

    def now(self):
        return captured_seconds(self.capture)

    def wait_sound(self, seconds):
        """Waits this long, and until the capture has grown by as much."""
        target = self.now() + seconds
        time.sleep(seconds)
        wait_until(lambda: self.now() >= target, timeout=30 + 5 * seconds)

    def press(self, key, seconds=0.15):
        """Holds a key for a few frames, so a busy machine's game still sees
        it, and returns where in the capture the press began."""
        at = self.now()
        self.display.hold(key, seconds)
        return at

    def hold_until_heard(self, key, template, timeout=10):
        """Holds a key down until template sounds in the capture after the
        press began: a game that a busy machine lets run only now and then
        still sees it. Where the press began, and whether it was heard."""
        at = self.now()
        self.display.xdotool("keydown", key)
        try:
            heard = wait_until(lambda: best_match(self.signal(), at, self.now(), template) > MATCH, timeout, 0.2)
        finally:
            self.display.xdotool("keyup", key)
        return at, bool(heard)

    def signal(self):
        return read_capture(self.capture)

    def close(self):
        self.game.kill()
        self.display.close()
        shutil.rmtree(self.tmp, ignore_errors=True)


