# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The real binary in a real window: the title screen, quitting, and the
start-up failures a player can meet."""

import os
import tempfile
import unittest

from harness import Display, Game, copy_data_folder, differing_pixels, pcx_image, silent_alsa_env, wait_until


class TitleScreen(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.display = Display()
        self.game = Game(self.display.env(**silent_alsa_env(self.tmp.name)))

    def tearDown(self):
        self.game.kill()
        self.display.close()
        self.tmp.cleanup()

    def test_shows_the_instructions_pixel_for_pixel_and_quits_on_escape(self):
        title = pcx_image("images/instructions.pcx")
        shown = wait_until(lambda: differing_pixels(self.display.screenshot(), title) == 0, timeout=10)
        self.assertTrue(shown, "the window never showed the instructions picture")
        self.display.hold("Escape")
        self.assertEqual(self.game.wait(timeout=1), 0, self.game.text())


class StartupFailures(unittest.TestCase):
    def run_without_display(self, display):
        env = dict(os.environ)
        env.pop("DISPLAY", None)
        if display is not None:
            env["DISPLAY"] = display
        game = Game(env)
        try:
            status = game.wait(timeout=10)
        finally:
            game.kill()
        return status, game.text()

    def test_no_display_exits_with_minus_one_and_says_why(self):
        for display in (None, ":97"):
            with self.subTest(display=display):
                status, text = self.run_without_display(display)
                self.assertEqual(status, 255, text)  # exit(-1) as seen by the parent
                self.assertIn("could not start the graphics library", text)
                self.assertIn("no display", text)

    def test_missing_asset_is_named_with_the_folder_and_stops_the_game(self):
        for relative in ("images/ship.pcx", "sounds/gun/shot.wav", "sounds/won/wongame.mid"):
            with self.subTest(asset=relative), tempfile.TemporaryDirectory() as folder, Display() as display:
                copy_data_folder(folder)
                os.remove(os.path.join(folder, relative))
                game = Game(display.env(**silent_alsa_env(folder)), cwd=folder,
                            binary=os.path.join(folder, "earthguard"))
                try:
                    status = game.wait(timeout=10)
                finally:
                    game.kill()
                self.assertNotEqual(status, 0)
                self.assertGreater(status, 0, "killed by a signal")
                text = game.text()
                self.assertIn(relative, text)
                self.assertIn(os.path.realpath(folder), text)
                self.assertIn("data folder", text)


if __name__ == "__main__":
    unittest.main()
