# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Where the game finds its files: started in another folder (as a shortcut
without "Start in" or a prompt elsewhere does), from a folder whose name has
non-Latin letters, it still shows its title with the intro music, so its
images, allegro.cfg and the MIDI patches were all found in its own folder.
A file that is missing stops it with a message box, and the reason on stderr."""
import os
import shutil
import time
import unittest

import winehelper
from winehelper import Display, harness, wait_until

from listening import SOUND_LEVEL

TITLE_TIMEOUT = 90
EXIT_TIMEOUT = 15
# The player's folder: "Games" in Russian, with a space and a Latin name below.
FAR_FOLDER = "Игры/Earth guard"
BROKEN_FOLDER = "broken"
MISSING_FILE = "images/ship.pcx"
# wine names files of the Linux file system in the locale's character set.
UTF8 = {"LC_ALL": "C.UTF-8"}


class StartedElsewhere(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        winehelper.prepare_prefix()

    def setUp(self):
        self.display = Display()
        self.addCleanup(self.display.close)

    def start(self, folder, pulse=None):
        """The game of that folder of C:, started from C:\\ itself."""
        game = winehelper.WineProgram("earthguard.exe", display=self.display, pulse=pulse, folder=folder,
                                      cwd=os.path.join(winehelper.PREFIX, "drive_c"))
        self.addCleanup(game.kill)
        return game

    def test_from_another_folder_with_non_latin_letters_title_and_music(self):
        target = winehelper.copy_game(FAR_FOLDER)
        self.addCleanup(shutil.rmtree, os.path.dirname(target), True)
        pulse = winehelper.Pulse()
        self.addCleanup(pulse.close)
        pulse.record(os.path.join(pulse.dir, "far.raw"))
        os.environ.update(UTF8)
        self.addCleanup(lambda: [os.environ.pop(k, None) for k in UTF8])
        game = self.start(FAR_FOLDER.replace("/", "\\"), pulse)
        window = winehelper.find_window(self.display, "earthguard", timeout=TITLE_TIMEOUT)
        self.assertIsNotNone(window, "no game window: " + game.text())
        wid, x, y = window
        title = harness.pcx_image("images/instructions.pcx")
        self.assertTrue(wait_until(lambda: harness.differing_pixels(winehelper.screenshot_at(self.display, x, y),
                                                                    title) == 0, TITLE_TIMEOUT, 0.2),
                        "no title screen: " + game.text())
        time.sleep(2.0)
        now = pulse.recorded_seconds()
        sound = pulse.stop_recording()
        self.assertGreater(harness.rms(sound, now - 1.5, now), SOUND_LEVEL,
                           "silence on the title screen: allegro.cfg or the patches were not found")
        self.display.xdotool("windowfocus", "--sync", wid)
        self.display.hold("Escape", 0.2)
        self.assertEqual(game.wait(EXIT_TIMEOUT), 0, game.text())

    def test_a_missing_file_is_told_in_a_message_box_and_on_stderr(self):
        target = winehelper.copy_game(BROKEN_FOLDER)
        self.addCleanup(shutil.rmtree, target, True)
        os.remove(os.path.join(target, MISSING_FILE))
        game = self.start(BROKEN_FOLDER)

        def message_box():
            return [w for w in winehelper.visible_windows(self.display, "earthguard")
                    if (w[3], w[4]) != harness.WINDOW]
        boxes = wait_until(message_box, TITLE_TIMEOUT, 0.2)
        self.assertTrue(boxes, "no message box: " + game.text())
        wid, x, y, w, h = boxes[0]
        # On the screen, not behind the game's black window: the box's face
        # is mostly light grey.
        def box_seen():
            shot = winehelper.screen(self.display).crop((x, y, x + w, y + h)).convert("L")
            return sum(shot.histogram()[128:]) > w * h // 2
        self.assertTrue(wait_until(box_seen, 10, 0.2), "the message box is not on the screen")
        self.assertTrue(game.running(), "the game ended before the player could read why")
        self.assertIn("could not load %s" % MISSING_FILE, game.text())
        self.assertIn("own folder", game.text())
        self.display.xdotool("windowfocus", "--sync", wid)
        self.display.hold("Return", 0.2)
        status = game.wait(EXIT_TIMEOUT)
        self.assertEqual(status, 1, game.text())


if __name__ == "__main__":
    unittest.main()
