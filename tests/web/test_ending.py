# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The end of a game shows on its last picture: a band across it with the
way to a new game, inside the canvas, so a window of any height shows it;
Enter starts a new game, and so does a click on the picture."""
import unittest

import numpy

import browser
import webhelper
from webhelper import harness

TIMEOUT = 60
KEY_SECONDS = 0.2
TITLE = "window.shown.length > 0 && !earthguardPage.ended()"


class EndOfAGame(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.server = browser.Server(webhelper.SITE)
        cls.addClassCleanup(cls.server.close)
        cls.browser = browser.Browser(autoplay=False)
        cls.addClassCleanup(cls.browser.close)
        cls.page = webhelper.open_probed(cls.browser, cls.server.url, TIMEOUT)
        cls.addClassCleanup(cls.page.close)
        # A short window: the line under the canvas would be out of sight.
        cls.page.send("Emulation.setDeviceMetricsOverride", width=1280, height=600, deviceScaleFactor=1,
                      mobile=False)

    def end_a_game(self):
        page = self.page
        self.assertTrue(page.wait_for(TITLE, TIMEOUT), "no title screen")
        page.hold(*browser.KEYS["Enter"], KEY_SECONDS)
        page.pump(2.5)  # the "Level 1" banner's pause
        before = page.canvas_image()
        page.hold(*browser.KEYS["Escape"], KEY_SECONDS)
        self.assertTrue(page.wait_for("earthguardPage.ended()", TIMEOUT), "the game did not end on Esc")
        return before, page.canvas_image()

    def assert_the_line_is_on_the_picture(self, before, after):
        # The band darkens every pixel of its rows; elsewhere only the rocks
        # that fell meanwhile differ.
        changed = numpy.any(numpy.asarray(before) != numpy.asarray(after), axis=2)
        rows = numpy.flatnonzero(changed.mean(axis=1) > 0.9)
        self.assertGreater(len(rows), 20, "no band across the picture")
        self.assertEqual(rows[-1] - rows[0] + 1, len(rows), "more than one band")
        band = numpy.asarray(after)[rows[0]:rows[-1] + 1]
        self.assertGreater(numpy.count_nonzero((band > 240).all(axis=2)), 200, "no white letters in the band")
        box = self.page.evaluate("(function () { const r = document.getElementById('screen')"
                                 ".getBoundingClientRect(); return [r.top, r.height, window.innerHeight]; })()")
        top, height, room = box
        self.assertLessEqual(top + (rows[-1] + 1) * height / 592, room, "the line is out of sight")

    def test_enter_and_a_click_each_start_a_new_game(self):
        for how in ("Enter", "click"):
            with self.subTest(how=how):
                before, after = self.end_a_game()
                self.assert_the_line_is_on_the_picture(before, after)
                self.page.evaluate("window.shown = []")
                if how == "Enter":
                    self.page.hold(*browser.KEYS["Enter"], KEY_SECONDS)
                else:
                    box = self.page.evaluate("(function () { const r = document.getElementById('screen')"
                                             ".getBoundingClientRect(); return [r.left + r.width / 2, r.top + 40]; })()")
                    for kind in ("mousePressed", "mouseReleased"):
                        self.page.send("Input.dispatchMouseEvent", type=kind, x=box[0], y=box[1], button="left",
                                       clickCount=1)
                self.assertTrue(self.page.wait_for(TITLE, TIMEOUT), "no new game")
                title = harness.pcx_image("images/instructions.pcx")
                self.assertTrue(self.page.wait_for("window.presents.length > 0", TIMEOUT))
                self.page.pump(0.3)
                self.assertEqual(harness.differing_pixels(self.page.canvas_image(), title), 0,
                                 "the new game's title is not on the canvas")


if __name__ == "__main__":
    unittest.main()
