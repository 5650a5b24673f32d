# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The turret's keys by their labels under wine, on the layouts of the
Linux build's test (tests/e2e/test_layouts.py): the X server's layout is set
before wine starts, wine gives the game that layout, and the key labelled A
drives left on AZERTY too, where the library reads the key in QWERTY's Q
place."""
import time
import unittest

import winehelper
from winehelper import Display, harness, wait_until

from turret import LAYOUTS, check_keys, set_layout

TITLE_TIMEOUT = 90
BANNER_AND_PAUSE = 3.5
# wine's own layout detection, in the C locale of a test machine, cannot
# translate the "é" of AZERTY's "é 2" key (WINEDEBUG=+keyboard: "XKB could
# not translate keysym 00e9") and gives that key no scan code that
# DirectInput reports as 2; on Windows it is the 2 key by place as by label.
WINE_LEAVES_OUT = {("fr", "2")}


class KeysByLabelUnderWine(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        winehelper.prepare_prefix()

    def test_letters_and_digits_on_us_french_and_german_layouts(self):
        title = harness.pcx_image("images/instructions.pcx")
        for layout, keys in LAYOUTS.items():
            with self.subTest(layout=layout), Display() as display:
                set_layout(display, layout)
                game = winehelper.WineProgram("earthguard.exe", display=display)
                try:
                    window = winehelper.find_window(display, "earthguard", timeout=TITLE_TIMEOUT)
                    self.assertIsNotNone(window, "no game window: " + game.text())
                    wid, x, y = window
                    shot = lambda: winehelper.screenshot_at(display, x, y)  # noqa: E731
                    self.assertTrue(wait_until(lambda: harness.differing_pixels(shot(), title) == 0,
                                               TITLE_TIMEOUT, 0.2), "no title screen: " + game.text())
                    display.xdotool("windowfocus", "--sync", wid)
                    display.hold("Return", 0.2)
                    time.sleep(BANNER_AND_PAUSE)
                    check_keys(self, display, shot, [k for k in keys if (layout, k[0]) not in WINE_LEAVES_OUT])
                finally:
                    game.kill()


if __name__ == "__main__":
    unittest.main()
