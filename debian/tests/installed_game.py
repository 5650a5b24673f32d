# SPDX-FileCopyrightText: The Earthguard developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""The installed package as a player gets it, in the X server xvfb-run made
(DISPLAY): the window and its class, the title picture pixel for pixel
against the installed image, Esc ending the game with status 0; a short
game whose shot is heard in the sound written to an ALSA file device; and
every instrument patch the installed patch index names."""

import io
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import wave

import numpy
from PIL import Image, ImageChops

LAUNCHER = "/usr/games/earthguard"
DATA = "/usr/share/games/earthguard"
DESKTOP = "/usr/share/applications/org.earthguard.earthguard.desktop"
CONFIG = "/usr/lib/games/earthguard/allegro.cfg"
WINDOW = (640, 592)
RATE = 44100          # the ALSA device's format: unsigned 16-bit stereo
FRAME_BYTES = 4
MATCH = 0.35          # normalised correlation of the shot sample: about 0.5
                      # over level music, 0.07 to 0.14 for music alone
NO_MATCH = 0.25


def wait_until(predicate, timeout, interval=0.1):
    deadline = time.monotonic() + timeout
    while True:
        result = predicate()
        if result or time.monotonic() > deadline:
            return result
        time.sleep(interval)


def xdotool(*args):
    # No --sync: it can stall for seconds waiting for a window manager.
    return subprocess.run(["xdotool"] + list(args), capture_output=True, text=True).stdout


def hold(key, seconds=0.15):
    """Holds a key for several frames, so a busy machine's game sees it."""
    xdotool("keydown", key)
    time.sleep(seconds)
    xdotool("keyup", key)


def screen():
    """The top-left 640 x 592 of the screen: with no window manager the
    game's window sits there."""
    xwd = subprocess.run(["xwd", "-root", "-silent"], check=True, capture_output=True).stdout
    # ImageMagick 7 names its tool magick; 6 has only convert.
    tool = "magick" if shutil.which("magick") else "convert"
    png = subprocess.run([tool, "xwd:-", "png:-"], input=xwd, check=True, capture_output=True).stdout
    return Image.open(io.BytesIO(png)).convert("RGB").crop((0, 0) + WINDOW)


def differing_pixels(a, b):
    r, g, b_ = ImageChops.difference(a, b).split()
    changed = ImageChops.lighter(ImageChops.lighter(r, g), b_).point(lambda v: 255 if v else 0)
    return changed.histogram()[255]


def title_picture():
    return Image.open(os.path.join(DATA, "images", "instructions.pcx")).convert("RGB")


def alsa_env(folder, device):
    path = os.path.join(folder, "alsa.conf")
    with open(path, "w") as f:
        f.write("pcm.!default { %s }\n" % device)
    return dict(os.environ, ALSA_CONFIG_PATH="/usr/share/alsa/alsa.conf:" + path)


def captured_seconds(capture):
    try:
        return os.path.getsize(capture) / (RATE * FRAME_BYTES)
    except FileNotFoundError:
        return 0.0


def shot_match(capture, start, end):
    """The best normalised correlation of the installed shot sample with the
    capture in a stretch starting between start and end seconds."""
    with wave.open(os.path.join(DATA, "sounds", "gun", "shot.wav")) as w:
        shot = numpy.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(float)
        shot = shot.reshape(-1, w.getnchannels()).mean(axis=1)
    raw = numpy.fromfile(capture, dtype="<u2")
    sound = (raw[:raw.size - raw.size % 2].astype(float) - 32768).reshape(-1, 2).mean(axis=1)
    part = sound[int(start * RATE):int(end * RATE) + shot.size]
    n = shot.size
    if part.size < n:
        return 0.0
    size = 1 << int(numpy.ceil(numpy.log2(part.size + n)))
    spectrum = numpy.fft.rfft(part, size) * numpy.conj(numpy.fft.rfft(shot, size))
    dots = numpy.fft.irfft(spectrum, size)[:part.size - n + 1]
    energy = numpy.concatenate(([0.0], numpy.cumsum(part ** 2)))
    norms = numpy.sqrt(numpy.maximum(energy[n:] - energy[:-n], 1e-12)) * numpy.linalg.norm(shot)
    return float(numpy.max(dots / norms))


class InstalledGame(unittest.TestCase):
    def start(self, env):
        output = tempfile.TemporaryFile()
        self.addCleanup(output.close)
        game = subprocess.Popen([LAUNCHER], cwd="/", env=env, stdin=subprocess.DEVNULL,
                                stdout=output, stderr=subprocess.STDOUT)
        game.output = output
        self.addCleanup(lambda: game.poll() is None and (game.kill(), game.wait()))
        title = title_picture()
        shown = wait_until(lambda: differing_pixels(screen(), title) == 0, timeout=60)
        self.assertTrue(shown, "the installed game never showed its title picture")
        return game

    def quit(self, game):
        hold("Escape")
        try:
            status = game.wait(timeout=15)
        except subprocess.TimeoutExpired:
            self.fail("Esc did not end the game")
        game.output.seek(0)
        self.assertEqual(status, 0, game.output.read().decode(errors="replace"))

    def test_window_title_picture_and_esc(self):
        with tempfile.TemporaryDirectory() as tmp:
            game = self.start(alsa_env(tmp, "type null"))
            with open(DESKTOP) as f:
                wm_class = re.search(r"^StartupWMClass=(.+)$", f.read(), re.MULTILINE).group(1)
            windows = xdotool("search", "--class", "^%s$" % wm_class).split()
            self.assertEqual(len(windows), 1, "windows of class %s: %s" % (wm_class, windows))
            prop = subprocess.run(["xprop", "-id", windows[0], "WM_CLASS"], capture_output=True, text=True).stdout
            self.assertEqual(re.findall(r'"([^"]*)"', prop), ["earthguard", wm_class])
            self.quit(game)

    def test_short_game_with_a_shot_heard(self):
        with tempfile.TemporaryDirectory() as tmp:
            capture = os.path.join(tmp, "capture.raw")
            game = self.start(alsa_env(tmp, 'type file; slave.pcm "null"; file "%s"; format "raw"' % capture))
            self.assertTrue(wait_until(lambda: captured_seconds(capture) > 0.5, timeout=30), "no sound written")
            hold("Return")
            # The level banner over a pause, then play.
            self.assertTrue(wait_until(lambda: differing_pixels(screen(), title_picture()) > 100000, timeout=30),
                            "Enter did not start a game")
            time.sleep(3.0)
            hold("d", 0.4)
            hold("Left", 0.3)
            time.sleep(1.0)
            space = captured_seconds(capture)
            hold("space")
            self.assertTrue(wait_until(lambda: captured_seconds(capture) > space + 1.5, timeout=60),
                            "the sound stopped")
            self.assertGreater(shot_match(capture, space, space + 1.5), MATCH, "no shot heard after Space")
            # Moving and turning the turret, just before, shoots nothing.
            self.assertLess(shot_match(capture, space - 1.4, space - 1.0), NO_MATCH, "a shot before Space")
            self.quit(game)

    def test_every_patch_the_index_names_is_installed(self):
        with open(CONFIG) as f:
            index = re.search(r"^\s*patches\s*=\s*(\S+)", f.read(), re.MULTILINE).group(1)
        with open(index) as f:
            patches = re.findall(r"^\s*\d+\s+(\S+\.pat)\b", f.read(), re.MULTILINE)
        self.assertGreater(len(patches), 100, index)
        # the synthesiser reads a relative name from the index's own folder
        here = os.path.dirname(index)
        self.assertEqual([p for p in patches if not os.path.isfile(os.path.join(here, p))], [])


if __name__ == "__main__":
    result = unittest.main(exit=False, verbosity=2).result
    sys.exit(0 if result.wasSuccessful() else 1)
