# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The window on today's screens: its whole-number scale on 1080p, 1440p and
4K desktops and from the settings file, fullscreen under a window manager
and back, and the player's pause."""

import os
import re
import subprocess
import tempfile
import time
import unittest

import numpy

from harness import (Display, Game, OtherWindow, PulseRecording, PulseServer, differing_pixels, game_window,
                     leave_title, pcx_image, silent_alsa_env, wait_until, window_property)
from banners import PICTURE, pause_banner_shown, pixels
from listening import BANNER_PAUSE, longest_silence


def window_geometry(display, window):
    """(x, y, width, height) of the window on the root window."""
    text = subprocess.run(["xwininfo", "-id", str(window)], env=display.env(), check=True,
                          capture_output=True, text=True).stdout
    value = {name: int(re.search(name + r":\s+(-?\d+)", text).group(1))
             for name in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")}
    return (value["Absolute upper-left X"], value["Absolute upper-left Y"], value["Width"], value["Height"])


def blocks(image, k):
    """The picture as (592, k, 640, k, 3): block (y, x) is the game's pixel."""
    return pixels(image).reshape(PICTURE[1], k, PICTURE[0], k, 3)


def uniform_blocks(image, k):
    b = blocks(image, k)
    return bool(numpy.all(b == b[:, :1, :, :1, :]))


def sampled_back(image, k):
    """Each block's top-left pixel: the picture at 1x."""
    return blocks(image, k)[:, 0, :, 0, :]


def write_settings(display, text):
    folder = os.path.join(display.config.name, "earthguard")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "earthguard.cfg"), "w") as f:
        f.write(text)


def read_settings(display):
    try:
        with open(os.path.join(display.config.name, "earthguard", "earthguard.cfg")) as f:
            return f.read()
    except FileNotFoundError:
        return ""


class Session(unittest.TestCase):
    """A private X server of a given size and the game on it."""

    def start(self, size=(1024, 768), settings=None, window_manager=False, pulse=False):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)
        self.display = Display(size)
        self.addCleanup(self.display.close)
        if settings is not None:
            write_settings(self.display, settings)
        if window_manager:
            wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.display.env(),
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.addCleanup(lambda: (wm.kill(), wm.wait()))
            self.assertTrue(wait_until(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in subprocess.run(
                ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.display.env(),
                capture_output=True, text=True).stdout, 10), "openbox did not start")
            self.assertTrue(self.window_manager_maps_windows(), "openbox does not map a new window")
        env = self.display.env(**silent_alsa_env(self.tmp.name))
        if pulse:
            self.pulse = PulseServer(self.tmp.name)
            self.addCleanup(self.pulse.close)
            env = self.pulse.env(env)
        self.game = Game(env)
        self.addCleanup(self.game.kill)
        self.window = game_window(self.display)
        self.assertIsNotNone(self.window, "no window of class Earthguard: %s\nthe windows: %s" % (
            self.game.text(), subprocess.run(["xwininfo", "-root", "-tree"], env=self.display.env(),
                                             capture_output=True, text=True).stdout[-3000:]))
        # Without a window manager the keys go to the window under the
        # pointer, which starts in the middle of the screen.
        if not window_manager:
            self.display.xdotool("mousemove", "5", "5")

    def window_manager_maps_windows(self, tries=20):
        """Whether a small window of another client gets mapped. Openbox
        announces itself before its start-up is done, and a window mapped in
        that moment can stay unmapped for good (seen on a fresh Debian 13):
        probes are mapped until one shows, and only then the game starts."""
        for _ in range(tries):
            probe = subprocess.Popen(["xlogo", "-geometry", "16x16+0+0"], env=self.display.env(),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                def mapped():
                    found = subprocess.run(["xdotool", "search", "--class", "xlogo"], env=self.display.env(),
                                           capture_output=True, text=True).stdout.split()
                    return any("IsViewable" in subprocess.run(["xwininfo", "-id", w], env=self.display.env(),
                                                              capture_output=True, text=True).stdout
                               for w in found)
                if wait_until(mapped, 3):
                    return True
            finally:
                probe.kill()
                probe.wait()
        return False

    def shows_title(self, box, k):
        """Whether the box of the screen shows the title at scale k, with
        exact k x k blocks."""
        shot = self.display.screenshot(box)
        title = pixels(pcx_image("images/instructions.pcx"))
        return uniform_blocks(shot, k) and numpy.array_equal(sampled_back(shot, k), title)

    def wait_for_title(self, box=(0, 0) + PICTURE, k=1):
        self.assertTrue(wait_until(lambda: self.shows_title(box, k), 20), "the title screen never came up")

    def leave_title(self):
        self.wait_for_title()
        self.assertTrue(leave_title(self.display), "Enter did not leave the title screen")
        background = pcx_image("images/background.pcx")
        self.assertTrue(wait_until(lambda: differing_pixels(self.display.screenshot(), background) < 200000, 10),
                        "no banner over the background after the title")
        time.sleep(BANNER_PAUSE + 0.5)

    def quit_with_escape(self):
        """Esc, again until the game hears it (a pause of its own reads no keys)."""
        def quits():
            self.display.hold("Escape")
            return self.game.process.poll() is not None
        self.assertTrue(wait_until(quits, 15), "Esc did not quit")
        self.assertEqual(self.game.wait(timeout=5), 0, self.game.text())


class WindowScale(Session):
    """The window is the largest whole multiple of the picture that fits the
    desktop (all its width, 90 % of its height) unless the settings say."""

    CASES = [
        # screen, settings file, scale
        ((1920, 1080), None, 1),
        ((2560, 1440), None, 2),
        ((3840, 2160), None, 3),
        ((2560, 1440), "scale = 1\n", 1),
        ((3840, 2160), "scale = 2\n", 2),
        ((2560, 1440), "scale = huge\n", 2),
    ]

    def test_window_size_and_exact_blocks_of_the_title(self):
        title = pixels(pcx_image("images/instructions.pcx"))
        for size, settings, k in self.CASES:
            with self.subTest(screen=size, settings=settings):
                self.start(size, settings)
                box = (0, 0, PICTURE[0] * k, PICTURE[1] * k)

                def scaled_title():
                    shot = self.display.screenshot(box)
                    return shot if numpy.array_equal(sampled_back(shot, k), title) else None

                shot = wait_until(scaled_title, 20)
                self.assertIsNotNone(shot, "the title never showed at %dx" % k)
                self.assertEqual(window_geometry(self.display, self.window)[2:], box[2:])
                self.assertTrue(uniform_blocks(shot, k), "a game pixel is not a uniform %dx%d block" % (k, k))
                if settings == "scale = huge\n":
                    self.assertIn("scale", self.game.text())
                self.quit_with_escape()
                # Nothing changed, so nothing was written.
                self.assertEqual(read_settings(self.display), settings or "")
                self.doCleanups()


class Fullscreen(Session):
    """Under a window manager F11 and Alt+Enter ask for the desktop's
    fullscreen state; the picture is centred at the largest whole scale,
    on black; the second press gives the window back. The choice is kept."""

    SCREEN = (2560, 1440)

    def fullscreen_state(self):
        return "_NET_WM_STATE_FULLSCREEN" in window_property(self.display, self.window, "_NET_WM_STATE")

    def geometry(self):
        return window_geometry(self.display, self.window)

    def test_f11_and_back_then_alt_enter_stays_on_the_title(self):
        self.start(self.SCREEN, window_manager=True)
        self.assertTrue(wait_until(lambda: self.geometry()[2:] == (1280, 1184), 30), self.geometry())
        windowed = self.geometry()
        self.wait_for_title(windowed[:2] + (windowed[0] + 1280, windowed[1] + 1184), 2)

        self.display.hold("F11")
        self.assertTrue(wait_until(lambda: self.geometry() == (0, 0) + self.SCREEN and self.fullscreen_state(), 10),
                        "F11 did not cover the screen: %s" % (self.geometry(),))
        # 2x fits 2560 x 1440, centred: 640 black columns each side, 128 rows.
        picture = (640, 128, 640 + 1280, 128 + 1184)
        self.assertTrue(wait_until(lambda: self.shows_title(picture, 2), 10), "no centred 2x title in fullscreen")
        whole = pixels(self.display.screenshot((0, 0) + self.SCREEN))
        self.assertFalse(whole[:, :640].any() or whole[:, 1920:].any() or whole[:128].any() or whole[1312:].any(),
                         "the screen around the picture is not black")
        # The game keeps the choice once the window is in its new state,
        # which the window manager may show first.
        self.assertTrue(wait_until(lambda: "fullscreen = yes" in read_settings(self.display), 10),
                        read_settings(self.display))

        self.display.hold("F11")
        self.assertTrue(wait_until(lambda: self.geometry() == windowed and not self.fullscreen_state(), 10),
                        "the second F11 did not give the window back: %s" % (self.geometry(),))
        self.assertTrue(wait_until(lambda: "fullscreen = no" in read_settings(self.display), 10),
                        read_settings(self.display))

        self.display.xdotool("keydown", "Alt_L")
        self.display.hold("Return", 0.3)
        self.display.xdotool("keyup", "Alt_L")
        self.assertTrue(wait_until(lambda: self.fullscreen_state(), 10), "Alt+Enter did not go fullscreen")
        time.sleep(1.0)
        self.assertTrue(self.shows_title(picture, 2), "Alt+Enter left the title screen")
        self.quit_with_escape()

    def test_kept_fullscreen_opens_fullscreen(self):
        self.start(self.SCREEN, settings="fullscreen = yes\n", window_manager=True)
        self.assertTrue(wait_until(lambda: self.geometry() == (0, 0) + self.SCREEN and self.fullscreen_state(), 30),
                        self.geometry())
        self.quit_with_escape()


class Pause(Session):
    """P and Pause hold play with a banner over the held picture and the
    music paused; on the title P does nothing; Esc still quits."""

    # Seconds paused. The null sink may run up to 2 s ahead of the clock
    # (after start-up or a stall) and then takes that much less of the
    # paused stream, so the pause shows on its monitor as a silence up to
    # 2 s shorter than it lasted.
    HELD = 3.5
    PAUSED_SILENCE = 1.5  # s of silence on the monitor that the pause leaves

    def banner_shown(self, shot):
        return pause_banner_shown(shot)

    def test_p_holds_the_picture_with_the_banner_and_the_music_then_play_goes_on(self):
        for key in ("p", "Pause"):
            with self.subTest(key=key):
                self.start(pulse=True)
                self.leave_title()
                recording = PulseRecording(self.pulse)
                self.addCleanup(recording.stop)
                time.sleep(1.0)
                self.display.hold(key)
                self.assertTrue(wait_until(lambda: self.banner_shown(self.display.screenshot()), 5), "no banner")
                first = self.display.screenshot()
                time.sleep(self.HELD)
                second = self.display.screenshot()
                self.assertEqual(differing_pixels(first, second), 0, "the world moved while paused")
                self.assertTrue(self.banner_shown(second))

                self.display.hold(key)
                self.assertTrue(wait_until(lambda: not self.banner_shown(self.display.screenshot()), 5),
                                "the banner stayed")
                # The turret answers the keys again: play goes on.
                before = self.display.screenshot()
                self.display.hold("d", 0.3)
                self.assertTrue(wait_until(lambda: differing_pixels(self.display.screenshot(), before) > 0, 3),
                                "play did not go on")
                time.sleep(1.0)
                # The monitor is not in step with the clock: the music's pause
                # is looked for as a stretch of silence (HELD above).
                self.assertGreater(longest_silence(recording.stop()), self.PAUSED_SILENCE,
                                   "the music did not pause")
                self.display.hold("p")
                self.assertTrue(wait_until(lambda: self.banner_shown(self.display.screenshot()), 5))
                self.quit_with_escape()
                self.doCleanups()

    def test_the_banner_shows_while_the_window_is_away(self):
        self.start()
        self.leave_title()
        other = OtherWindow(self.display)
        self.addCleanup(other.close)
        other.focus()
        self.assertTrue(wait_until(lambda: self.banner_shown(self.display.screenshot()), 5),
                        "no banner while away")
        self.display.xdotool("windowfocus", str(self.window))
        self.assertTrue(wait_until(lambda: not self.banner_shown(self.display.screenshot()), 5),
                        "the banner stayed with the focus back")
        self.quit_with_escape()

    def test_p_on_the_title_does_nothing(self):
        self.start()
        self.wait_for_title()
        title = pcx_image("images/instructions.pcx")
        self.display.hold("p")
        time.sleep(0.5)
        self.assertEqual(differing_pixels(self.display.screenshot(), title), 0)
        self.assertTrue(leave_title(self.display), "Enter did not leave the title screen after P")
        background = pcx_image("images/background.pcx")
        self.assertTrue(wait_until(lambda: differing_pixels(self.display.screenshot(), background) < 200000, 10),
                        "no banner over the background after the title")
        self.quit_with_escape()


if __name__ == "__main__":
    unittest.main()
