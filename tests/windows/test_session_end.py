# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The end of a Windows session met by the game under wine, sent to its
window as Windows sends it (sessionend.exe): a logoff and an installer's
restart quit the game with status 0, as Esc does, at the title, in the
"Level 1" banner's pause and in play; a logoff that another program refused
leaves it running, and Esc still ends it."""
import time
import unittest

import winehelper
from winehelper import Display, harness, wait_until

TITLE_TIMEOUT = 90
# Wine holds a hidden window until the window manager has withdrawn it
# (wmstate.py's part here); a loaded machine takes longer.
EXIT_TIMEOUT = 30
SENDER_TIMEOUT = 60
MOMENTS = ("title", "banner", "play")
BANNER_AND_PAUSE = 3.5
PLAYS_ON = 3.0


class SessionEnd(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        winehelper.prepare_prefix()

    def start(self):
        """The game at its title screen on a new X server, and its window's place."""
        display = Display()
        self.addCleanup(display.close)
        game = winehelper.WineProgram("earthguard.exe", display=display)
        self.addCleanup(game.kill)
        window = winehelper.find_window(display, "earthguard", timeout=TITLE_TIMEOUT)
        self.assertIsNotNone(window, "no game window: " + game.text())
        wid, x, y = window
        title = harness.pcx_image("images/instructions.pcx")
        shown = wait_until(lambda: harness.differing_pixels(winehelper.screenshot_at(display, x, y), title) == 0,
                           TITLE_TIMEOUT, 0.2)
        self.assertTrue(shown, "no title screen: " + game.text())
        display.xdotool("windowfocus", "--sync", wid)
        return display, game

    @staticmethod
    def reach(display, moment):
        if moment == "banner":
            display.hold("Return", 0.2)
            time.sleep(0.5)
        elif moment == "play":
            display.hold("Return", 0.2)
            time.sleep(BANNER_AND_PAUSE)

    @staticmethod
    def end_session(display, how):
        """sessionend.exe's status and what it printed."""
        sender = winehelper.WineProgram("sessionend.exe", display=display, args=("Earthguard", how))
        try:
            status = sender.wait(SENDER_TIMEOUT)
        except Exception:
            status = "no end in %d s" % SENDER_TIMEOUT
        said = sender.text()
        sender.output.close()
        return status, said

    def test_a_logoff_or_an_installers_restart_quits_as_esc_does(self):
        for how in ("logoff", "closeapp"):
            for moment in MOMENTS:
                with self.subTest(how=how, moment=moment):
                    display, game = self.start()
                    self.reach(display, moment)
                    self.assertTrue(game.running(), "the game ended before the session did: " + game.text())
                    status, said = self.end_session(display, how)
                    self.assertEqual(status, 0, said)
                    self.assertIn("WM_QUERYENDSESSION: agreed", said)
                    try:
                        ended = game.wait(EXIT_TIMEOUT)
                    except Exception:
                        ended = "still running %d s after the end of the session" % EXIT_TIMEOUT
                    self.assertEqual(ended, 0, game.text())
                    self.doCleanups()

    def test_a_refused_logoff_leaves_the_game_running(self):
        display, game = self.start()
        self.reach(display, "play")
        status, said = self.end_session(display, "cancelled")
        self.assertEqual(status, 0, said)
        time.sleep(PLAYS_ON)
        self.assertTrue(game.running(), "the game ended on a logoff that did not happen: " + game.text())
        display.hold("Escape", 0.2)
        try:
            ended = game.wait(EXIT_TIMEOUT)
        except Exception:
            ended = "still running %d s after Esc" % EXIT_TIMEOUT
        self.assertEqual(ended, 0, game.text())


if __name__ == "__main__":
    unittest.main()
