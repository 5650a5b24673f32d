# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The zip's earthguard.exe under wine on a 2560 x 1440 screen: the window is
twice the picture's size, each game pixel a uniform 2 x 2 block, and the
title sampled back to 1x is the title picture."""
import subprocess
import unittest

import numpy

import winehelper
from winehelper import harness, wait_until

SCREEN = (2560, 1440)
SCALE = 2
TITLE_TIMEOUT = 90


def scaled_window(display):
    """(x, y) of the visible earthguard window once it is 2x the picture."""
    w, h = harness.WINDOW[0] * SCALE, harness.WINDOW[1] * SCALE
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^earthguard$", "getwindowgeometry",
                          "--shell"], env=display.env(), capture_output=True, text=True).stdout
    values = dict(line.split("=", 1) for line in out.split() if "=" in line)
    if values.get("WIDTH") == str(w) and values.get("HEIGHT") == str(h):
        return int(values["X"]), int(values["Y"])
    return None


class ScaledWindowUnderWine(unittest.TestCase):
    def test_twice_the_picture_in_exact_blocks_on_a_1440p_screen(self):
        winehelper.prepare_prefix()
        display = winehelper.Display(SCREEN)
        self.addCleanup(display.close)
        game = winehelper.WineProgram("earthguard.exe", display=display)
        self.addCleanup(game.kill)
        place = wait_until(lambda: scaled_window(display), TITLE_TIMEOUT, interval=0.2)
        self.assertIsNotNone(place, "no 1280 x 1184 earthguard window: " + game.text())
        x, y = place
        w, h = harness.WINDOW
        title = numpy.asarray(harness.pcx_image("images/instructions.pcx"), dtype=numpy.int32)

        def blocks():
            shot = display.screenshot((x, y, x + w * SCALE, y + h * SCALE))
            return numpy.asarray(shot, dtype=numpy.int32).reshape(h, SCALE, w, SCALE, 3)

        def shows_title():
            b = blocks()
            return bool(numpy.all(b == b[:, :1, :, :1, :])) and numpy.array_equal(b[:, 0, :, 0, :], title)

        self.assertTrue(wait_until(shows_title, TITLE_TIMEOUT, interval=0.5),
                        "the title is not shown in exact 2 x 2 blocks")


if __name__ == "__main__":
    unittest.main()
