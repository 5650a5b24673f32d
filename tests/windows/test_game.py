# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The zip's earthguard.exe under wine, from its folder on C: with Z: hidden:
the title screen against the Linux build's, Enter into play, the turret on
its key, the intro music and a shot in a recording of its sound, a second
shot seconds later with no pad to be found, and Esc ending the game with
status 0. One game plays the whole scene; each test
checks one part of it."""
import os
import shutil
import tempfile
import time
import unittest

import winehelper
from winehelper import Display, harness, wait_until

# The window tests' turret finder and sound thresholds.
from listening import CLEARER, MATCH, SOUND_LEVEL
from turret import NUDGE, TURRET_STEP, drive_turret, find_turret

RATE = harness.CAPTURE_RATE
# Start-up under wine (the prefix's first use, the MIDI patches) took over
# 30 s once on a machine busy with two other full test runs.
TITLE_TIMEOUT = 90
EXIT_TIMEOUT = 15


def linux_title():
    """The title screen of the Linux build, in its own X server."""
    folder = tempfile.mkdtemp()
    display = Display()
    game = harness.Game(display.env(**harness.silent_alsa_env(folder)))
    try:
        title = harness.pcx_image("images/instructions.pcx")
        shown = wait_until(lambda: harness.differing_pixels(display.screenshot(), title) == 0, timeout=20)
        return display.screenshot() if shown else None
    finally:
        game.kill()
        display.close()
        shutil.rmtree(folder, ignore_errors=True)


class GameUnderWine(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        winehelper.prepare_prefix()
        cls.reference = linux_title()
        cls.display = Display()
        cls.pulse = winehelper.Pulse()
        cls.recording = os.path.join(cls.pulse.dir, "game.raw")
        try:
            cls.play_scene()
        finally:
            cls.sound = cls.pulse.stop_recording()
            cls.game.kill()
            cls.pulse.close()
            cls.display.close()

    @classmethod
    def at(cls):
        """Now, as a position in the recording (seconds): what it holds so far."""
        return cls.pulse.recorded_seconds()

    @classmethod
    def play_scene(cls):
        cls.title = cls.play = cls.moved = cls.late_space = None
        cls.status = None
        cls.pulse.record(cls.recording)
        wait_until(lambda: cls.at() > 0.1, timeout=10)
        cls.game = winehelper.WineProgram("earthguard.exe", display=cls.display, pulse=cls.pulse)
        window = winehelper.find_window(cls.display, "earthguard", timeout=TITLE_TIMEOUT)
        if not window:
            return
        wid, x, y = window
        shot = lambda: winehelper.screenshot_at(cls.display, x, y)  # noqa: E731
        if cls.reference is not None:
            wait_until(lambda: harness.differing_pixels(shot(), cls.reference) == 0, timeout=TITLE_TIMEOUT)
        cls.title = shot()
        cls.display.xdotool("windowfocus", "--sync", wid)
        time.sleep(2.0)
        cls.title_end = cls.enter = cls.at()
        cls.display.hold("Return", 0.2)
        time.sleep(3.5)                   # the Level 1 banner and its pause
        cls.play = shot()
        drive_turret(lambda: cls.display.hold("d", NUDGE), shot, find_turret(cls.play)[0], 1)
        cls.moved = shot()
        time.sleep(0.5)
        cls.space = cls.at()
        cls.display.hold("space", 0.05)
        time.sleep(1.5)
        # Seconds into play with no pad, each of which looked for one.
        cls.late_space = cls.at()
        cls.display.hold("space", 0.05)
        time.sleep(1.5)
        cls.display.hold("Escape", 0.2)
        try:
            cls.status = cls.game.wait(EXIT_TIMEOUT)
        except Exception:
            cls.status = "still running %d s after Esc" % EXIT_TIMEOUT
        cls.game_output = cls.game.text()

    def test_title_screen_matches_the_linux_build(self):
        self.assertIsNotNone(self.reference, "the Linux build showed no title screen")
        self.assertIsNotNone(self.title, "no 640 x 592 earthguard window under wine")
        self.assertEqual(harness.differing_pixels(self.title, self.reference), 0)

    def test_enter_starts_play_and_the_turret_moves(self):
        self.assertIsNotNone(self.play, "the game never reached play")
        title = harness.pcx_image("images/instructions.pcx")
        self.assertGreater(harness.differing_pixels(self.play, title), 640 * 592 // 2,
                           "the screen after Enter still looks like the title")
        before, after = find_turret(self.play), find_turret(self.moved)
        self.assertLess(before[1], 0.1, "no turret on the ground in play")
        self.assertLess(after[1], 0.1, "no turret on the ground after moving")
        self.assertGreater(after[0], before[0] + TURRET_STEP, "the turret did not move right on D")

    def test_esc_quits_with_status_0(self):
        self.assertEqual(self.status, 0, getattr(self, "game_output", ""))

    def test_intro_music_is_heard(self):
        self.assertIsNotNone(self.title, "the title screen never came up")
        level = harness.rms(self.sound, self.title_end - 1.5, self.title_end)
        self.assertGreater(level, SOUND_LEVEL, "silence on the title screen: no intro music")

    def test_a_shot_is_heard(self):
        self.assertIsNotNone(self.moved, "the game never reached play")
        shot = harness.wav("sounds/gun/shot.wav")
        before = harness.best_match(self.sound, self.space - 1.0, self.space - shot.size / RATE, shot)
        after = harness.best_match(self.sound, self.space, self.space + 1.5, shot)
        self.assertGreater(after, MATCH, "no shot sound after Space")
        self.assertLess(before, after - CLEARER, "the shot sound before Space was pressed")


    def test_play_goes_on_with_no_pad(self):
        """No pad under wine: the game looks for one every second, and
        Space still fires seconds into play."""
        self.assertIsNotNone(self.late_space, "the game never reached the later part of play")
        shot = harness.wav("sounds/gun/shot.wav")
        between = harness.best_match(self.sound, self.space + 1.0, self.late_space - shot.size / RATE, shot)
        after = harness.best_match(self.sound, self.late_space, self.late_space + 1.5, shot)
        self.assertGreater(after, MATCH, "no shot sound after the second Space")
        self.assertLess(between, after - CLEARER, "a shot sounded between the two presses of Space")


if __name__ == "__main__":
    unittest.main()
