# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Fullscreen under wine on a 1600 x 1200 screen: F11 turns the 640 x 592
window into one over the whole screen with the title twice its size (each
game pixel a uniform 2 x 2 block) centred on black, the settings file in
%APPDATA%\\Earthguard says so, and Alt+Enter gives back the window at its
old size and place; started with fullscreen saved, the game opens so."""
import glob
import os
import unittest

import numpy

import winehelper
from winehelper import harness, wait_until

SCREEN = (1600, 1200)
# 640 x 2 fits 1600 and 592 x 2 fits 1200; the window itself is 1x, since
# 2 x 592 is taller than 90 % of 1200.
SCALE = 2
TIMEOUT = 90


def settings_files():
    return glob.glob(os.path.join(winehelper.PREFIX, "drive_c", "users", "*", "AppData", "Roaming", "Earthguard",
                                  "earthguard.cfg"))


def remove_settings():
    for path in settings_files():
        os.unlink(path)


def saved_fullscreen():
    """The fullscreen line of the settings file, or None without a file."""
    for path in settings_files():
        with open(path) as f:
            for line in f:
                if line.startswith("fullscreen"):
                    return line.split("=", 1)[1].strip()
    return None


def window_is(display, box):
    """The game's only visible window is the box (x, y, width, height)."""
    return [tuple(w[1:]) for w in winehelper.visible_windows(display, "earthguard")] == [box]


class FullscreenUnderWine(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        winehelper.prepare_prefix()

    def setUp(self):
        remove_settings()
        self.addCleanup(remove_settings)
        self.display = winehelper.Display(SCREEN)
        self.addCleanup(self.display.close)
        self.title = numpy.asarray(harness.pcx_image("images/instructions.pcx"), dtype=numpy.int32)

    def start(self):
        game = winehelper.WineProgram("earthguard.exe", display=self.display)
        self.addCleanup(game.kill)
        return game

    def shows_fullscreen_title(self):
        """The whole screen: the title in exact 2 x 2 blocks in the middle,
        black all round it."""
        shot = numpy.asarray(winehelper.screen(self.display), dtype=numpy.int32)
        w, h = harness.WINDOW
        left, top = (SCREEN[0] - w * SCALE) // 2, (SCREEN[1] - h * SCALE) // 2
        picture = shot[top:top + h * SCALE, left:left + w * SCALE].reshape(h, SCALE, w, SCALE, 3)
        around = shot.copy()
        around[top:top + h * SCALE, left:left + w * SCALE] = 0
        return (bool(numpy.all(picture == picture[:, :1, :, :1, :])) and
                numpy.array_equal(picture[:, 0, :, 0, :], self.title) and not around.any())

    def shows_title_at(self, x, y, title):
        return harness.differing_pixels(winehelper.screenshot_at(self.display, x, y), title) == 0

    def assert_fullscreen(self, game):
        self.assertTrue(wait_until(lambda: window_is(self.display, (0, 0) + SCREEN), TIMEOUT, 0.2),
                        "the window does not cover the screen: %s %s"
                        % (winehelper.visible_windows(self.display, "earthguard"), game.text()))
        self.assertTrue(wait_until(self.shows_fullscreen_title, TIMEOUT, 0.5),
                        "the title is not centred at twice its size on black")

    def test_f11_covers_the_screen_and_alt_enter_gives_the_window_back(self):
        game = self.start()
        window = winehelper.find_window(self.display, "earthguard", timeout=TIMEOUT)
        self.assertIsNotNone(window, "no game window: " + game.text())
        wid, x, y = window
        title = harness.pcx_image("images/instructions.pcx")
        # The window opens before the game reads keys: F11 waits for the title.
        self.assertTrue(wait_until(lambda: self.shows_title_at(x, y, title), TIMEOUT, 0.5),
                        "no title in the window: " + game.text())
        self.display.xdotool("windowfocus", "--sync", wid)
        self.display.hold("F11", 0.3)
        self.assert_fullscreen(game)
        self.assertTrue(wait_until(lambda: saved_fullscreen() == "yes", TIMEOUT, 0.2),
                        "fullscreen is not saved: %s" % saved_fullscreen())

        # Alt+Enter this time, which must not start the game as well.
        self.display.xdotool("windowfocus", "--sync", wid)
        self.display.hold("alt+Return", 0.3)
        self.assertTrue(wait_until(lambda: window_is(self.display, (x, y) + harness.WINDOW), TIMEOUT, 0.2),
                        "the window is not back at (%d, %d): %s"
                        % (x, y, winehelper.visible_windows(self.display, "earthguard")))
        self.assertTrue(wait_until(lambda: self.shows_title_at(x, y, title), TIMEOUT, 0.5),
                        "the window does not show the title (or the game started)")
        self.assertEqual(saved_fullscreen(), "no")

    def test_a_saved_fullscreen_opens_over_the_screen(self):
        (folder,) = glob.glob(os.path.join(winehelper.PREFIX, "drive_c", "users", "*", "AppData", "Roaming"))
        os.makedirs(os.path.join(folder, "Earthguard"), exist_ok=True)
        with open(os.path.join(folder, "Earthguard", "earthguard.cfg"), "w") as f:
            f.write("fullscreen = yes\n")
        game = self.start()
        self.assert_fullscreen(game)


if __name__ == "__main__":
    unittest.main()
