# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Cold starts of the zip's game, each in a fresh wine server and X server,
that never touch the mouse: every one shows the title screen by itself (a
start that waited for window messages stayed black until the mouse moved)
and then quits on Esc with status 0.

  EARTHGUARD_COLD_STARTS   how many starts (30 by default)
"""
import os
import unittest

import winehelper
from winehelper import Display, harness, wait_until

STARTS = int(os.environ.get("EARTHGUARD_COLD_STARTS", "30"))
# A start under wine on a machine busy with other test runs has taken over
# 30 s; a black start never shows the title at all.
TITLE_TIMEOUT = 90
EXIT_TIMEOUT = 15


def one_cold_start(title):
    """None when the start reached the title and quit on Esc with status 0,
    else what went wrong."""
    display = Display()
    game = winehelper.WineProgram("earthguard.exe", display=display)
    try:
        window = winehelper.find_window(display, "earthguard", timeout=TITLE_TIMEOUT)
        if not window:
            return "no window: " + game.text()
        wid, x, y = window
        shown = wait_until(lambda: harness.differing_pixels(winehelper.screenshot_at(display, x, y), title) == 0,
                           timeout=TITLE_TIMEOUT, interval=0.2)
        if not shown:
            return "the window never showed the title screen"
        display.xdotool("windowfocus", "--sync", wid)
        display.hold("Escape", 0.2)
        try:
            status = game.wait(EXIT_TIMEOUT)
        except Exception:
            return "still running %d s after Esc" % EXIT_TIMEOUT
        return None if status == 0 else "status %s after Esc: %s" % (status, game.text())
    finally:
        game.kill()
        display.close()


class ColdStarts(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        winehelper.prepare_prefix()

    def test_every_start_shows_the_title_and_quits_on_esc(self):
        title = harness.pcx_image("images/instructions.pcx")
        failed = []
        for n in range(STARTS):
            outcome = one_cold_start(title)
            if outcome:
                failed.append("start %d: %s" % (n + 1, outcome))
        print("\n%d cold starts, %d failed" % (STARTS, len(failed)))
        self.assertEqual(failed, [])


if __name__ == "__main__":
    unittest.main()
