# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The play screen in a real window: after Enter and the pause the window
shows the background, the full green population bar under its caption and
the turret; the movement keys move the turret, Space puts a bullet up."""

import tempfile
import time
import unittest

import numpy

from harness import Display, Game, differing_pixels, leave_title, pcx_image, silent_alsa_env, wait_until

BAR_TOP = 592 - 40
BAR_GREEN = (0, 200, 0)
WHITE = (255, 255, 255)
CAPTION = (20, 567, 20 + 18 * 8, 567 + 8)  # "Earth's Population", 8 x 8 glyphs
MAGIC_PINK = (255, 0, 255)


def pixels(image):
    return numpy.asarray(image, dtype=numpy.int32)


def sprite_mismatch(screen, sprite, x, y):
    """Share of the sprite's opaque pixels that the screen does not show at
    (x, y); 0 where the sprite is drawn there unturned and uncovered."""
    shape = pixels(sprite)
    opaque = numpy.any(shape != MAGIC_PINK, axis=2)
    h, w = opaque.shape
    part = screen[y:y + h, x:x + w]
    if part.shape[:2] != (h, w):
        return 1.0
    wrong = numpy.any(part != shape, axis=2) & opaque
    return numpy.count_nonzero(wrong) / numpy.count_nonzero(opaque)


def turret_x(screen, ship, y=300):
    """The x at which the unturned turret matches best on row y."""
    return min(range(0, 640 - ship.width), key=lambda x: sprite_mismatch(screen, ship, x, y))


def bullets_in_column(screen, fire, x, top, bottom):
    """Rows in which the bullet image stands whole at column x."""
    return [y for y in range(top, bottom) if sprite_mismatch(screen, fire, x, y) == 0]


class PlayScreen(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.display = Display()
        self.game = Game(self.display.env(**silent_alsa_env(self.tmp.name)))
        title = pcx_image("images/instructions.pcx")
        self.assertTrue(wait_until(lambda: differing_pixels(self.display.screenshot(), title) == 0, 20),
                        "the title screen never came up")
        self.assertTrue(leave_title(self.display), "Enter did not leave the title screen")
        # The "Level 1" banner stays for two seconds; play starts after it.
        background = pcx_image("images/background.pcx")
        self.assertTrue(wait_until(lambda: self.shows_play(background), 20), "play never started")

    def tearDown(self):
        self.game.kill()
        self.display.close()
        self.tmp.cleanup()

    def shows_play(self, background):
        screen = pixels(self.display.screenshot())
        sky = screen[:BAR_TOP]
        same = numpy.all(sky == pixels(background)[:BAR_TOP], axis=2)
        banner = screen[246:254, 275:275 + 56]
        return same.mean() > 0.9 and not numpy.any(numpy.all(banner == WHITE, axis=2))

    def test_background_full_bar_caption_and_turret(self):
        screen = pixels(self.display.screenshot())
        bar = screen[BAR_TOP:]
        green = numpy.all(bar == BAR_GREEN, axis=2)
        white = numpy.all(bar == WHITE, axis=2)
        self.assertTrue(numpy.all(green | white), "the bar is not all green at full population")
        left, top, right, bottom = CAPTION
        caption_white = numpy.all(screen[top:bottom, left:right] == WHITE, axis=2)
        self.assertGreater(numpy.count_nonzero(caption_white), 100, "no caption over the bar")
        self.assertEqual(numpy.count_nonzero(white), numpy.count_nonzero(caption_white),
                         "white outside the caption")
        ship = pcx_image("images/ship.pcx")
        self.assertLess(sprite_mismatch(screen, ship, 260, 300), 0.05, "no turret at its start place")

    def test_movement_keys_move_the_turret_along_the_ground(self):
        ship = pcx_image("images/ship.pcx")
        for key, direction in (("d", 1), ("a", -1)):
            with self.subTest(key=key):
                before = turret_x(pixels(self.display.screenshot()), ship)
                self.display.hold(key, 0.3)
                time.sleep(0.1)
                after = turret_x(pixels(self.display.screenshot()), ship)
                self.assertGreater((after - before) * direction, 10, (before, after))

    def test_space_puts_a_bullet_above_the_muzzle(self):
        fire = pcx_image("images/fire.pcx")
        muzzle_x, muzzle_y = 260 + 41, 300 - 15
        def column():
            return bullets_in_column(pixels(self.display.screenshot()), fire, muzzle_x, 0, muzzle_y + 1)
        before = column()
        # Space stays down until a bullet shows: a game that a busy machine
        # lets draw only now and then still sees the key and draws its shot.
        self.display.xdotool("keydown", "space")
        try:
            after = wait_until(column, 5)
        finally:
            self.display.xdotool("keyup", "space")
        self.assertEqual(before, [])
        self.assertTrue(after, "no bullet straight above the muzzle after Space")


if __name__ == "__main__":
    unittest.main()
