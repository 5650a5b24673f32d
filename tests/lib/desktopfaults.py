# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Trials of what a desktop does to a running game: a signal, a logout, the
X server going away, at a random moment of the title screen, the "Level 1"
banner's pause or play. Each trial returns what the process did, for the
tests and for bench/measure-faults.py's counts."""

import os
import random
import resource
import signal
import subprocess
import tempfile
import threading
import time

from harness import (BUILD_DIR, CAPTURE_RATE, Display, PulseRecording, PulseServer, differing_pixels, pcx_image,
                     press_until, silent_alsa_env, wait_until)

MOMENTS = ("title", "banner", "play")
BANNER_PAUSE = 2.0
# Longer than any clean ending takes on a loaded machine; a game still
# running after this has hung.
HANG_TIMEOUT = 20
LOST_DISPLAY_LINE = "earthguard: the connection to the X server was lost"
LIBRARY_SIGNAL_LINE = "Shutting down Allegro due to signal"
# A game that quits draws at most a frame or two after the request; this
# many different screens in a row show that it plays on.
SCREENS_OF_PLAY = 5
LOGOUT_GAP = 0.05

_random = random.SystemRandom()


class Outcome:
    def __init__(self, status, stderr, seconds):
        self.status = status        # None: still running after HANG_TIMEOUT (killed then)
        self.stderr = stderr
        self.seconds = seconds      # from the fault to the process's end

    def __repr__(self):
        return "status %r after %.3f s, stderr %r" % (self.status, self.seconds, self.stderr)


ENDING_SIGNALS = (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)


def _no_core_files(ignored):
    """The child's start: no core files (a crash shows in the status), and
    the given signals ignored, as nohup or a shell's background job starts it.
    The others are set to their defaults: the tests may themselves run as a
    background job, with SIGINT ignored, which the game would keep."""
    def start():
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
        for sig in ENDING_SIGNALS:
            signal.signal(sig, signal.SIG_IGN if sig in ignored else signal.SIG_DFL)
    return start


class FaultGame:
    """The game on its own X server, with stdout and stderr kept apart; its
    sound goes nowhere, or to a private PulseAudio server (self.pulse) that
    runs from the start or not yet."""

    def __init__(self, ignored=(), pulse=False, pulse_later=False):
        self.tmp = tempfile.TemporaryDirectory()
        self.display = Display()
        self.pulse = None
        env = self.display.env(**silent_alsa_env(self.tmp.name))
        if pulse:
            self.pulse = PulseServer(self.tmp.name)
            env = self.pulse.env(self.display.env())
            if pulse_later:
                self.pulse.close()
        self.stdout = tempfile.TemporaryFile()
        self.stderr = tempfile.TemporaryFile()
        build = os.path.abspath(BUILD_DIR)
        self.process = subprocess.Popen([os.path.join(build, "earthguard")], cwd=build,
                                        env=env,
                                        stdin=subprocess.DEVNULL, stdout=self.stdout, stderr=self.stderr,
                                        preexec_fn=_no_core_files(ignored))

    def running(self):
        return self.process.poll() is None

    def reach(self, moment):
        """Waits for the moment, then a random part of it; False if the game
        did not get there."""
        title = pcx_image("images/instructions.pcx")
        if not wait_until(lambda: not self.running() or differing_pixels(self.display.screenshot(), title) == 0,
                          60) or not self.running():
            return False
        if moment == "title":
            time.sleep(_random.uniform(0, 0.5))
            return True
        if not self.leave_title(title):
            return False
        if moment == "banner":
            time.sleep(_random.uniform(0, BANNER_PAUSE * 0.75))
            return True
        if not self.wait_for_play():
            return False
        time.sleep(_random.uniform(0, 1.0))
        return True

    def leave_title(self, title):
        """Enter until the title screen goes, or the game does."""
        def left():
            return not self.running() or differing_pixels(self.display.screenshot(), title) != 0
        return press_until(self.display, "Return", left, 60) and self.running()

    def wait_for_play(self):
        """True once the screen changes from one screenshot to the next, as
        the falling asteroids make it do in play (the title and the banner
        stand still)."""
        last = [self.display.screenshot()]

        def moved():
            if not self.running():
                return True
            now = self.display.screenshot()
            changed = differing_pixels(now, last[0]) > 0
            last[0] = now
            return changed
        return wait_until(moved, 60) and self.running()

    def plays_on(self):
        """Whether the game keeps drawing new screens of play and runs: it
        leaves the title if it is still there."""
        if not self.leave_title(pcx_image("images/instructions.pcx")):
            return False
        for _ in range(SCREENS_OF_PLAY):
            if not self.wait_for_play():
                return False
        return self.running()

    def send(self, sig):
        os.kill(self.process.pid, sig)

    def end(self, since):
        """Waits for the process to end: its outcome, timed from since."""
        # A blocking wait sees the end at once (a wait with a timeout polls);
        # the timer ends a hung game.
        hung = threading.Timer(HANG_TIMEOUT, self.process.kill)
        hung.start()
        self.process.wait()
        seconds = time.monotonic() - since
        hung.cancel()
        status = None if seconds >= HANG_TIMEOUT else self.process.returncode
        self.close()
        self.stderr.seek(0)
        return Outcome(status, self.stderr.read().decode(errors="replace"), seconds)

    def close(self):
        if self.running():
            self.process.kill()
            self.process.wait()
        if self.pulse is not None:
            self.pulse.close()
        self.display.close()
        self.tmp.cleanup()


def signal_trial(sigs, moment, ignored=(), then_display_gone=False, pulse=False):
    """The given signals at once at a random point of the moment (and, for a
    logout, the X server gone LOGOUT_GAP later), the sound going nowhere or,
    with pulse, to a private PulseAudio server; None if the game did not
    reach the moment."""
    game = FaultGame(ignored, pulse=pulse)
    if not game.reach(moment):
        game.close()
        return None
    since = time.monotonic()
    for sig in sigs:
        game.send(sig)
    if then_display_gone:
        time.sleep(LOGOUT_GAP)
        game.display.server.terminate()
    return game.end(since)


def ignored_signal_trial(sig, moment):
    """The game started with sig ignored gets sig at the moment: whether it
    played on, then its outcome after a SIGTERM."""
    game = FaultGame(ignored=(sig,))
    if not game.reach(moment):
        game.close()
        return None, None
    game.send(sig)
    played_on = game.plays_on()
    since = time.monotonic()
    game.send(signal.SIGTERM)
    return played_on, game.end(since)


def display_gone_trial(moment):
    """The X server ends at a random point of the moment."""
    game = FaultGame()
    if not game.reach(moment):
        game.close()
        return None
    since = time.monotonic()
    game.display.server.terminate()
    return game.end(since)


# The sound server dying and coming back, as a desktop's restarts it.

SOUND_LEVEL = 0.003
LEVEL_WINDOW = 0.05
# Longer than the sound's return takes on a loaded machine; a recording
# this long with no sound means it did not come back.
RETURN_LISTEN = 12.0


def restart_pulse(pulse, sig=signal.SIGKILL, gap=0.5):
    """Ends the private PulseAudio with sig (if it runs) and starts a new one
    on the same folders gap seconds later; the new one answers when this
    returns."""
    if pulse.process.poll() is None:
        os.kill(pulse.process.pid, sig)
        pulse.process.wait()
    time.sleep(gap)
    pulse.start(30)


# Sound that has come back plays on: most of the windows of the next
# second sound (the music has short rests, a blip of one write does not).
SUSTAIN_WINDOWS = 20
SUSTAIN_SHARE = 0.8


def first_sound(samples):
    """Seconds into a recording from which it sounds on, or None."""
    import numpy
    size = int(LEVEL_WINDOW * CAPTURE_RATE)
    count = samples.size // size
    if count < SUSTAIN_WINDOWS:
        return None
    levels = numpy.sqrt(numpy.mean(samples[:count * size].reshape(count, size) ** 2, axis=1))
    loud = levels > SOUND_LEVEL
    for start in range(count - SUSTAIN_WINDOWS + 1):
        if loud[start] and loud[start:start + SUSTAIN_WINDOWS].mean() >= SUSTAIN_SHARE:
            return start * LEVEL_WINDOW
    return None


def sound_return(pulse, game, listen=RETURN_LISTEN):
    """Records the new server, which answers now, until the game's sound is
    heard on it (or listen seconds of recording pass): seconds from the
    server answering to the sound, or None, and the streams playing on the
    server then. The recording starts before the game can have reconnected."""
    answered = time.monotonic()
    recording = PulseRecording(pulse)
    started = time.monotonic()
    wait_until(lambda: time.monotonic() - started > listen or
               (game.running() and recording_has_sound(recording)), listen + 1, 0.25)
    streams = pulse.sink_inputs()
    heard = first_sound(recording.stop())
    return (None if heard is None else started - answered + heard), streams


def recording_has_sound(recording):
    """Whether what parec has written so far sounds anywhere."""
    import numpy
    recording.file.flush()
    with open(recording.file.name, "rb") as f:
        data = f.read()
    samples = numpy.frombuffer(data[: len(data) - len(data) % 2], dtype="<i2").astype(numpy.float64) / 32768.0
    return first_sound(samples) is not None


SOUND_BACK_LINE = "earthguard: the sound had stopped; it plays again"


class SoundOutcome:
    def __init__(self, reached, seconds, streams, stderr):
        self.reached = reached      # the game got to the moment and ran on
        self.seconds = seconds      # from the new server answering to the sound, or None
        self.streams = streams      # what played on the new server at the end
        self.stderr = stderr

    def __repr__(self):
        return "reached %r, sound after %r s, streams on the new server %r, stderr %r" % (
            self.reached, self.seconds, self.streams, self.stderr)


def sound_server_trial(moment, sig=signal.SIGKILL, first_start=False, gap=None):
    """The game's sound server killed with sig at the moment and started
    again gap seconds later (random by default), or, first_start, started
    for the first time then."""
    game = FaultGame(pulse=True, pulse_later=first_start)
    reached, seconds, streams = False, None, None
    try:
        if game.reach(moment):
            restart_pulse(game.pulse, sig, gap=_random.uniform(0.2, 1.5) if gap is None else gap)
            seconds, streams = sound_return(game.pulse, game)
            reached = game.running()
    finally:
        game.close()
    game.stderr.seek(0)
    return SoundOutcome(reached, seconds, streams, game.stderr.read().decode(errors="replace"))
