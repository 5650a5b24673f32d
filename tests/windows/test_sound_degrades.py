# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Sound that degrades step by step: a copy of the game's folder without the
instruments, without their index patches.cfg or without the library's
allegro.cfg plays its sound effects without music; with no sound device at
all the game plays silently. Each case is a game of its own: the title, a
shot in play, Esc."""
import os
import shutil
import tempfile
import time
import unittest

import winehelper
from winehelper import Display, harness, wait_until

from listening import MATCH, SILENCE_LEVEL, TITLE_LISTEN

TITLE_TIMEOUT = 90
EXIT_TIMEOUT = 15
BANNER_AND_PAUSE = 3.5
FOLDER = "fallback"
# What each case takes out of the game's folder.
WITHOUT_MUSIC = [
    ("no instruments", "freepats"),
    ("no patches.cfg", "patches.cfg"),
    ("no allegro.cfg", "allegro.cfg"),
]
# No sound server to reach and an ALSA with no devices: wine finds no sound
# output at all.
NO_DEVICE_ALSA = "# no devices\n"


class SoundFallbacks(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        winehelper.prepare_prefix()

    def play(self, display, game, pulse=None):
        """The title, then play with a shot, then Esc; the times of the title's
        end and of the shot as positions in pulse's recording."""
        window = winehelper.find_window(display, "earthguard", timeout=TITLE_TIMEOUT)
        self.assertIsNotNone(window, "no game window: " + game.text())
        wid, x, y = window
        shot = lambda: winehelper.screenshot_at(display, x, y)  # noqa: E731
        title = harness.pcx_image("images/instructions.pcx")
        self.assertTrue(wait_until(lambda: harness.differing_pixels(shot(), title) == 0, TITLE_TIMEOUT, 0.2),
                        "no title screen: " + game.text())
        display.xdotool("windowfocus", "--sync", wid)
        time.sleep(TITLE_LISTEN)
        on_title = pulse.recorded_seconds() if pulse else None
        display.hold("Return", 0.2)
        time.sleep(BANNER_AND_PAUSE)
        self.assertGreater(harness.differing_pixels(shot(), title), 640 * 592 // 2, "Enter did not start play")
        space = pulse.recorded_seconds() if pulse else None
        display.hold("space", 0.05)
        time.sleep(1.5)
        display.hold("Escape", 0.2)
        self.assertEqual(game.wait(EXIT_TIMEOUT), 0, game.text())
        return on_title, space

    def test_effects_without_music_when_the_music_files_are_missing(self):
        shot_sound = harness.wav("sounds/gun/shot.wav")
        for name, missing in WITHOUT_MUSIC:
            with self.subTest(case=name), Display() as display:
                target = winehelper.copy_game(FOLDER)
                self.addCleanup(shutil.rmtree, target, True)
                path = os.path.join(target, missing)
                shutil.rmtree(path) if os.path.isdir(path) else os.remove(path)
                pulse = winehelper.Pulse()
                try:
                    pulse.record(os.path.join(pulse.dir, "game.raw"))
                    game = winehelper.WineProgram("earthguard.exe", display=display, pulse=pulse, folder=FOLDER)
                    try:
                        on_title, space = self.play(display, game, pulse)
                    finally:
                        game.kill()
                    sound = pulse.stop_recording()
                finally:
                    pulse.close()
                self.assertLess(harness.loudest(sound, on_title - TITLE_LISTEN, on_title), SILENCE_LEVEL,
                                "music on the title screen without %s" % missing)
                self.assertGreater(harness.best_match(sound, space, space + 1.5, shot_sound), MATCH,
                                   "no shot sound without %s" % missing)

    def test_silent_play_without_a_sound_device(self):
        with Display() as display, tempfile.TemporaryDirectory() as tmp:
            alsa = os.path.join(tmp, "alsa.conf")
            with open(alsa, "w") as f:
                f.write(NO_DEVICE_ALSA)
            env_extra = {"ALSA_CONFIG_PATH": alsa, "PULSE_SERVER": "unix:" + os.path.join(tmp, "no-server")}
            game = winehelper.WineProgram("earthguard.exe", display=display, env=env_extra)
            try:
                self.play(display, game)
            finally:
                game.kill()


if __name__ == "__main__":
    unittest.main()
