# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Running the real game in a real window: a private Xvfb per test, key
presses through xdotool, screenshots of the window."""

import io
import os
import random
import shutil
import subprocess
import tempfile
import time

from PIL import Image, ImageChops

WINDOW = (640, 592)
BUILD_DIR = os.environ.get("EARTHGUARD_BUILD_DIR", os.path.join(os.path.dirname(__file__), "..", "..", "build"))


def wait_until(predicate, timeout, interval=0.05):
    """Polls predicate until it returns something true or timeout runs out."""
    deadline = time.monotonic() + timeout
    while True:
        result = predicate()
        if result or time.monotonic() > deadline:
            return result
        time.sleep(interval)


_display_numbers = random.SystemRandom()


class Display:
    """A private X server at 24 bits, with no window manager, so the game's
    window opens at (0, 0)."""

    def __init__(self):
        for _ in range(20):
            number = self._free_number()
            self.server, ready = self._start(number)
            self.name = ":%d" % number
            if ready and wait_until(self._answers, timeout=10, interval=0.1):
                return
            self.server.kill()
            self.server.wait()
        raise RuntimeError("Xvfb did not start")

    def _answers(self):
        """Whether the server takes a client: it writes its number back once
        its socket is bound, which can be before it serves connections."""
        return subprocess.run(["xdotool", "getdisplaygeometry"], env=self.env(), stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0

    @staticmethod
    def _free_number():
        """A display number drawn at random from a wide range, so that a new
        server never takes the number of one that is still shutting down
        (its last steps would delete the new server's socket)."""
        while True:
            number = _display_numbers.randint(200, 30000)
            if not (os.path.exists("/tmp/.X%d-lock" % number) or
                    os.path.exists("/tmp/.X11-unix/X%d" % number)):
                return number

    @staticmethod
    def _start(number):
        """Starts Xvfb on that number; ready once it writes the number back."""
        read_fd, write_fd = os.pipe()
        server = subprocess.Popen(
            ["Xvfb", ":%d" % number, "-displayfd", str(write_fd), "-screen", "0", "1024x768x24",
             "-nolisten", "tcp"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as pipe:
            written = pipe.readline().strip()
        return server, written == str(number)

    def env(self, **extra):
        env = dict(os.environ)
        env["DISPLAY"] = self.name
        env.update(extra)
        return env

    def screenshot(self):
        """The top-left 640 x 592 of the screen, where the window sits."""
        xwd = subprocess.run(["xwd", "-root", "-silent", "-display", self.name],
                             check=True, capture_output=True).stdout
        png = subprocess.run(["convert", "xwd:-", "png:-"], input=xwd,
                             check=True, capture_output=True).stdout
        return Image.open(io.BytesIO(png)).convert("RGB").crop((0, 0) + WINDOW)

    def xdotool(self, *args):
        subprocess.run(["xdotool"] + list(args), env=self.env(), check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def hold(self, keyname, seconds=0.15):
        """Holds a key long enough for a once-per-frame poll to see it."""
        self.xdotool("keydown", keyname)
        time.sleep(seconds)
        self.xdotool("keyup", keyname)

    def close(self):
        self.server.terminate()
        try:
            self.server.wait(5)
        except subprocess.TimeoutExpired:
            self.server.kill()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


# ALSA's default device routed nowhere, so tests never depend on a sound card.
SILENT_ALSA = 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n'


def silent_alsa_env(folder):
    path = os.path.join(folder, "silent-alsa.conf")
    with open(path, "w") as f:
        f.write(SILENT_ALSA)
    return {"ALSA_CONFIG_PATH": "/usr/share/alsa/alsa.conf:" + path}


class Game:
    """The game binary started from a data folder, with its output kept."""

    def __init__(self, env, cwd=None, binary=None):
        self.cwd = cwd or os.path.abspath(BUILD_DIR)
        self.binary = binary or os.path.join(os.path.abspath(BUILD_DIR), "earthguard")
        self.output = tempfile.TemporaryFile()
        self.process = subprocess.Popen([self.binary], cwd=self.cwd, env=env, stdin=subprocess.DEVNULL,
                                        stdout=self.output, stderr=subprocess.STDOUT)

    def wait(self, timeout):
        return self.process.wait(timeout)

    def text(self):
        if self.output.closed:
            return self.last_text
        self.output.seek(0)
        return self.output.read().decode(errors="replace")

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.last_text = self.text()
        self.output.close()


def copy_data_folder(target):
    """A copy of the game and its assets, to break one file safely."""
    build = os.path.abspath(BUILD_DIR)
    shutil.copy2(os.path.join(build, "earthguard"), target)
    for folder in ("images", "sounds"):
        shutil.copytree(os.path.join(build, folder), os.path.join(target, folder))
    cfg = os.path.join(build, "allegro.cfg")
    if os.path.exists(cfg):
        shutil.copy2(cfg, target)
    return target


def pcx_image(relative):
    return Image.open(os.path.join(os.path.abspath(BUILD_DIR), relative)).convert("RGB")


def differing_pixels(a, b):
    """How many pixels of two same-sized RGB images differ in any channel."""
    r, g, b_ = ImageChops.difference(a, b).split()
    changed = ImageChops.lighter(ImageChops.lighter(r, g), b_).point(lambda v: 255 if v else 0)
    return changed.histogram()[255]


# ALSA's default device written to a file: what the game plays, as raw
# unsigned 16-bit stereo at 44100 Hz (the format the library opens it with).
CAPTURE_RATE = 44100
CAPTURE_FRAME_BYTES = 4


def capture_alsa_env(folder):
    """The environment for a game whose sound goes to folder/capture.raw, and
    that file's path."""
    capture = os.path.join(folder, "capture.raw")
    path = os.path.join(folder, "capture-alsa.conf")
    with open(path, "w") as f:
        f.write('pcm.!default { type file; slave.pcm "null"; file "%s"; format "raw" }\n' % capture)
    return {"ALSA_CONFIG_PATH": "/usr/share/alsa/alsa.conf:" + path}, capture


def captured_seconds(capture):
    """How much sound the game has written so far, in seconds."""
    try:
        return os.path.getsize(capture) / (CAPTURE_RATE * CAPTURE_FRAME_BYTES)
    except FileNotFoundError:
        return 0.0


def read_capture(capture):
    """The captured sound as mono floats in -1..1."""
    import numpy
    raw = numpy.fromfile(capture, dtype="<u2")
    raw = raw[: raw.size - raw.size % 2].astype(numpy.float64) - 32768.0
    return raw.reshape(-1, 2).mean(axis=1) / 32768.0


# Reading the capture: samples from the build folder, stretches by time, and
# how strongly a sample sounds somewhere in a stretch.

def wav(relative):
    """A sample of the build folder as mono floats, at the capture's rate."""
    import numpy
    import wave
    with wave.open(os.path.join(os.path.abspath(BUILD_DIR), relative)) as w:
        assert w.getsampwidth() == 2 and w.getframerate() == CAPTURE_RATE
        data = numpy.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(numpy.float64)
        return data.reshape(-1, w.getnchannels()).mean(axis=1)


def stretch(signal, start, end):
    return signal[max(0, int(start * CAPTURE_RATE)):max(0, int(end * CAPTURE_RATE))]


def rms(signal, start, end):
    import numpy
    part = stretch(signal, start, end)
    return float(numpy.sqrt(numpy.mean(part ** 2))) if part.size else 0.0


def best_match_at(signal, start, end, template):
    """The highest normalised correlation of template with any stretch of the
    capture that starts between start and end (seconds), and where that
    stretch starts: near 1 where the sample sounds on its own, still high
    with music under it, low where it does not."""
    import numpy
    part = stretch(signal, start, end + template.size / CAPTURE_RATE)
    n = template.size
    if part.size < n:
        return 0.0, start
    size = 1 << int(numpy.ceil(numpy.log2(part.size + n)))
    dots = numpy.fft.irfft(numpy.fft.rfft(part, size) * numpy.conj(numpy.fft.rfft(template, size)), size)
    dots = dots[:part.size - n + 1]
    energy = numpy.concatenate(([0.0], numpy.cumsum(part ** 2)))
    norms = numpy.sqrt(numpy.maximum(energy[n:] - energy[:-n], 1e-12)) * numpy.linalg.norm(template)
    scores = dots / norms
    best = int(numpy.argmax(scores))
    return float(scores[best]), max(0.0, start) + best / CAPTURE_RATE


def best_match(signal, start, end, template):
    return best_match_at(signal, start, end, template)[0]
