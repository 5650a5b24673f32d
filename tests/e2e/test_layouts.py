# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The turret's keys by their labels on the common keyboard layouts: with
the X server's layout set by setxkbmap, xdotool presses the key that carries
the label, as a player does. On AZERTY the key labelled A (where QWERTY has
Q) drives left, and the key labelled Q (where QWERTY has A) does nothing."""
import tempfile
import time
import unittest

from harness import Display, Game, differing_pixels, leave_title, pcx_image, silent_alsa_env, wait_until
from turret import LAYOUTS, check_keys, set_layout

BANNER_AND_PAUSE = 2.5


class KeysByLabel(unittest.TestCase):

    def test_letters_and_digits_on_us_french_and_german_layouts(self):
        title = pcx_image("images/instructions.pcx")
        for layout, keys in LAYOUTS.items():
            with self.subTest(layout=layout), tempfile.TemporaryDirectory() as tmp, Display() as display:
                set_layout(display, layout)
                game = Game(display.env(**silent_alsa_env(tmp)))
                try:
                    self.assertTrue(wait_until(lambda: differing_pixels(display.screenshot(), title) == 0, 20),
                                    "no title screen: " + game.text())
                    self.assertTrue(leave_title(display), "Enter did not leave the title screen: " + game.text())
                    time.sleep(BANNER_AND_PAUSE)
                    check_keys(self, display, display.screenshot, keys)
                finally:
                    game.kill()


if __name__ == "__main__":
    unittest.main()
