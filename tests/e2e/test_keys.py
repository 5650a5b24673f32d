# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The player's keys and bad settings files, in the real game. A settings
file that moves driving, firing and quitting to other keys plays with those
and not with the old ones; a FIFO, a 50 MB file and a file of thousands of
bad lines in place of the settings file each start the game at its title
with one line or a few on stderr, and SIGTERM still ends it."""

import os
import signal
import tempfile
import time
import unittest

from banners import shows_play
from harness import Display, Game, differing_pixels, leave_title, pcx_image, silent_alsa_env, wait_until
from turret import NUDGE, TURRET_STEP, bullets_above, drive_turret, find_turret

QUIET = 0.5         # s: a key that should do nothing is held this long, some 35 frames
START_TIMEOUT = 20


def settings_path(display):
    folder = os.path.join(display.config.name, "earthguard")
    os.makedirs(folder, exist_ok=True)
    return os.path.join(folder, "earthguard.cfg")


def title_shown(display):
    title = pcx_image("images/instructions.pcx")
    return wait_until(lambda: differing_pixels(display.screenshot(), title) == 0, START_TIMEOUT)


class RemappedKeys(unittest.TestCase):
    """J drives left, F fires and Q quits; A, Space and Esc do nothing."""

    def test_the_new_keys_play_and_the_old_ones_do_not(self):
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        display = Display()
        self.addCleanup(display.close)
        with open(settings_path(display), "w") as f:
            f.write("key_drive_left = j\nkey_fire = f\nkey_quit = q\n")
        game = Game(display.env(**silent_alsa_env(tmp.name)))
        self.addCleanup(game.kill)
        self.assertTrue(title_shown(display), "the title screen never came up: " + game.text())
        display.xdotool("mousemove", "5", "5")
        self.assertTrue(leave_title(display), "Enter did not leave the title")
        self.assertTrue(wait_until(lambda: shows_play(display.screenshot()), 20), "play never started")
        start = find_turret(display.screenshot())
        self.assertLess(start[1], 0.1, "no turret on the level ground")

        # A with D held: were A still a drive key, the two would cancel.
        def a_and_d():
            display.xdotool("keydown", "a", "keydown", "d")
            time.sleep(NUDGE)
            display.xdotool("keyup", "a", "keyup", "d")
        right = drive_turret(a_and_d, display.screenshot, start[0], 1)
        self.assertGreater(right[0], start[0] + TURRET_STEP, "A still drives left (or D no longer right)")
        left = drive_turret(lambda: display.hold("j", NUDGE), display.screenshot, right[0], -1)
        self.assertLess(left[0], right[0] - TURRET_STEP, "J does not drive left")

        shipx = left[0]
        display.xdotool("keydown", "space")
        fired_on_space = wait_until(lambda: bullets_above(display.screenshot(), shipx), QUIET)
        display.xdotool("keyup", "space")
        self.assertEqual(fired_on_space, [], "Space still fires")
        display.xdotool("keydown", "f")
        fired_on_f = wait_until(lambda: bullets_above(display.screenshot(), shipx), 5)
        display.xdotool("keyup", "f")
        self.assertTrue(fired_on_f, "no bullet on F")

        display.hold("Escape", QUIET)
        self.assertIsNone(game.process.poll(), "Esc still quits")
        display.hold("q", 0.2)
        self.assertEqual(game.wait(20), 0, game.text())


class BadSettingsFiles(unittest.TestCase):
    """What stands in place of the settings file, each in a game of its own,
    side by side: the title comes up, stderr says little, SIGTERM ends it."""

    def test_each_starts_at_the_title_and_ends_on_sigterm(self):
        def fifo(path):
            os.mkfifo(path)

        def fifty_megabytes(path):
            with open(path, "w") as f:
                f.write("colour = blue\n" * (50 * 1024 * 1024 // 14))

        def bad_lines(path):
            with open(path, "w") as f:
                f.write("colour = blue\n" * 4000)  # 56 KB: read, its complaints cut short

        cases = [("a FIFO", fifo, ["not a regular file, the default settings are used"]),
                 ("a 50 MB file", fifty_megabytes, ["larger than 64 KiB, not a settings file"]),
                 ("4000 bad lines", bad_lines, ['unknown setting "colour", ignored'] * 5 +
                  ["3995 more lines could not be read, not shown"])]
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        games = []
        for name, make, said in cases:
            display = Display()
            self.addCleanup(display.close)
            make(settings_path(display))
            game = Game(display.env(**silent_alsa_env(tmp.name)))
            self.addCleanup(game.kill)
            games.append((name, said, display, game))
        for name, said, display, game in games:
            with self.subTest(name):
                self.assertTrue(title_shown(display), "%s: no title screen: %s" % (name, game.text()))
                lines = [line for line in game.text().splitlines() if "earthguard.cfg" in line]
                self.assertEqual(len(lines), len(said), "%s: %s" % (name, game.text()))
                for line, words in zip(lines, said):
                    self.assertIn(words, line)
                game.process.send_signal(signal.SIGTERM)
                self.assertEqual(game.wait(20), 0, "%s: %s" % (name, game.text()))


if __name__ == "__main__":
    unittest.main()
