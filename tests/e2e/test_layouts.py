# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The turret's keys by their labels on the common keyboard layouts: with
the X server's layout set by setxkbmap, xdotool presses the key that carries
the label, as a player does. On AZERTY the key labelled A (where QWERTY has
Q) drives left, and the key labelled Q (where QWERTY has A) does nothing."""
import subprocess
import tempfile
import time
import unittest

from harness import Display, Game, differing_pixels, leave_title, pcx_image, silent_alsa_env, wait_until
from test_audio import NUDGE, NUDGES, TURRET_STEP, drive_turret, find_turret

LEFT, STILL, RIGHT = -1, 0, 1
# layout: [(label of the key pressed, which way the turret goes)]
LAYOUTS = {
    "us": [("a", LEFT), ("d", RIGHT), ("q", STILL)],
    "fr": [("a", LEFT), ("d", RIGHT), ("q", STILL), ("1", LEFT), ("2", RIGHT)],
    "de": [("a", LEFT), ("d", RIGHT), ("y", STILL)],
}
STILL_HOLD = 0.4  # s: a key held this long that does nothing leaves the turret where it was
BANNER_AND_PAUSE = 2.5


def set_layout(display, layout):
    subprocess.run(["setxkbmap", "-display", display.name, layout], check=True)


# The keys labelled A and D drive left and right on every layout here.
BACK = {LEFT: "d", RIGHT: "a"}


def drive_back(display, shot, to):
    """Nudges the turret back to x `to`: a busy machine can let a hold run
    long, and the turret must stay on the level ground between the slopes
    for the next key to be judged."""
    for _ in range(NUDGES):
        x, fit = find_turret(shot())
        if fit >= 0.1 or abs(x - to) < TURRET_STEP:
            return
        display.hold(BACK[LEFT] if x < to else BACK[RIGHT], NUDGE)
        time.sleep(0.1)


def check_keys(test, display, shot, keys):
    """Holds each key in play and checks where the turret went."""
    for label, way in keys:
        with test.subTest(key=label):
            before, fit = find_turret(shot())
            test.assertLess(fit, 0.1, "no turret on the ground")
            if way == STILL:
                display.hold(label, STILL_HOLD)
                time.sleep(0.2)
                after, fit = find_turret(shot())
            else:
                after, fit = drive_turret(lambda: display.hold(label, NUDGE), shot, before, way)
            test.assertLess(fit, 0.1, "no turret on the ground after %s" % label)
            moved = after - before
            if way == STILL:
                test.assertLess(abs(moved), TURRET_STEP, "the key labelled %s moved the turret" % label)
            else:
                test.assertGreater(moved * way, TURRET_STEP, "the key labelled %s did not drive %s (moved %d)"
                                   % (label, "left" if way == LEFT else "right", moved))
                drive_back(display, shot, before)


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
