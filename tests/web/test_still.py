# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""A frame that changes nothing is not put on the canvas: the still title
puts no picture while the game goes on showing its frames, and the
"Paused" banner, once up, none at all; play that moves puts every frame."""
import unittest

import browser
import webhelper
from banners import pause_banner_shown

TIMEOUT = 60
SPAN = 1.5
KEY_SECONDS = 0.2


class StillPictures(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.server = browser.Server(webhelper.SITE)
        cls.addClassCleanup(cls.server.close)
        cls.browser = browser.Browser(autoplay=False)
        cls.addClassCleanup(cls.browser.close)
        cls.page = page = webhelper.open_probed(cls.browser, cls.server.url, TIMEOUT)
        cls.addClassCleanup(page.close)
        cls.title = cls.over_a_while()
        page.hold(*browser.KEYS["Enter"], KEY_SECONDS)
        page.pump(2.5)
        # The turret driving along: every frame's picture differs.
        page.key("keyDown", *browser.KEYS["KeyD"])
        cls.play = cls.over_a_while()
        page.key("keyUp", *browser.KEYS["KeyD"])
        page.hold("KeyP", "p", 80, KEY_SECONDS)
        page.pump(0.5)
        cls.paused = cls.over_a_while()
        cls.banner = page.canvas_image()

    @classmethod
    def over_a_while(cls):
        """(pictures shown, pictures put) over a span."""
        cls.page.evaluate("window.shown = []; window.presents = []")
        cls.page.pump(SPAN)
        return cls.page.evaluate("[window.shown.length, window.presents.length]")

    def test_the_still_title_is_not_put_again(self):
        shown, put = self.title
        self.assertGreater(shown, SPAN * 50, "the title's frames stalled")
        self.assertEqual(put, 0)

    def test_play_puts_every_frame(self):
        shown, put = self.play
        self.assertGreater(shown, SPAN * 50)
        self.assertGreater(put, 0.9 * shown)

    def test_the_pause_puts_nothing(self):
        self.assertTrue(pause_banner_shown(self.banner), "no \"Paused\" banner on the picture")
        self.assertEqual(self.paused, [0, 0], "pictures while paused (shown, put)")


if __name__ == "__main__":
    unittest.main()
