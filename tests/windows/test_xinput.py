# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""An Xbox-style pad through XInput, under wine: a stand-in xinput1_4.dll
of ours (fakexinput.c) beside the game, loaded through wine's DLL override,
answers XInputGetState from a file the test writes. One game plays the
scene: Start leaves the title, the left stick and the d-pad drive, A and
the right trigger fire (their bullets seen), the pad pulled out while
pushed lets go of everything, plugged in again its right stick swings the
barrel, and Back held quits with status 0."""
import os
import shutil
import time
import unittest

import winehelper
from winehelper import Display, harness, wait_until

from banners import banner_pixels, shows_play
from turret import NUDGE, TURRET_STEP, barrel_angle, bullets_above, drive_turret, find_turret

TITLE_TIMEOUT = 90
EXIT_TIMEOUT = 15
FOLDER = "earthguard-xinput"
STAND_IN = "xinput1_4.dll"

# XINPUT_GAMEPAD's button bits and travel.
A, START, BACK, DPAD_RIGHT = 0x1000, 0x0010, 0x0020, 0x0008
FULL = 32767
TRIGGER_FULL = 255


class StandInPad:
    """The file the stand-in DLL reads at every XInputGetState: replaced
    whole, so the game never reads half of it."""

    def __init__(self, folder):
        self.folder = folder
        self.path = os.path.join(folder, "xinput-state.txt")

    def set(self, buttons=0, lt=0, rt=0, lx=0, ly=0, rx=0, ry=0):
        self._write("connected %d %d %d %d %d %d %d\n" % (buttons, lt, rt, lx, ly, rx, ry))

    def unplug(self):
        self._write("unplugged\n")

    def hold(self, seconds, **controls):
        self.set(**controls)
        time.sleep(seconds)
        self.set()

    def hold_until(self, predicate, timeout, **controls):
        self.set(**controls)
        try:
            return wait_until(predicate, timeout, interval=0.1)
        finally:
            self.set()

    def calls(self):
        """How many times the game has asked the stand-in for the pad."""
        try:
            with open(os.path.join(self.folder, "xinput-calls.txt")) as f:
                return int(f.read().strip() or 0)
        except (FileNotFoundError, ValueError):
            return 0

    def _write(self, text):
        temporary = self.path + ".new"
        with open(temporary, "w") as f:
            f.write(text)
        os.replace(temporary, self.path)


class XInputPadUnderWine(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        winehelper.prepare_prefix()
        folder = winehelper.copy_game(FOLDER)
        shutil.copy2(os.path.join(winehelper.WINDOWS_BUILD, "game", STAND_IN), folder)
        cls.pad = StandInPad(folder)
        cls.pad.set()
        cls.display = Display()
        cls.game = None
        try:
            cls.play_scene()
        finally:
            if cls.game:
                cls.output = cls.game.text()
                cls.game.kill()
            cls.display.close()
            shutil.rmtree(folder, ignore_errors=True)

    @classmethod
    def play_scene(cls):
        pad = cls.pad
        cls.asked = cls.banner = cls.played = None
        cls.x0 = cls.x1 = cls.x2 = cls.angle0 = cls.angle1 = cls.angle2 = None
        cls.before_a = cls.after_a = cls.after_rt = None
        cls.stopped = cls.stopped_at = cls.still = cls.running_unplugged = None
        cls.status = "never started"
        cls.game = winehelper.WineProgram("earthguard.exe", display=cls.display, folder=FOLDER,
                                          env={"WINEDLLOVERRIDES": "mscoree,mshtml=;xinput1_4=n"})
        window = winehelper.find_window(cls.display, "earthguard", timeout=TITLE_TIMEOUT)
        if not window:
            return
        wid, left, top = window
        shot = lambda: winehelper.screenshot_at(cls.display, left, top)  # noqa: E731
        title = harness.pcx_image("images/instructions.pcx")
        wait_until(lambda: harness.differing_pixels(shot(), title) == 0, timeout=TITLE_TIMEOUT)
        cls.display.xdotool("windowfocus", "--sync", wid)
        cls.asked = wait_until(lambda: pad.calls() > 0, 20)

        cls.banner = pad.hold_until(lambda: banner_pixels(shot()) > 20, 20, buttons=START)
        cls.played = wait_until(lambda: shows_play(shot()), 20)
        cls.x0 = find_turret(shot())
        cls.x1 = drive_turret(lambda: pad.hold(NUDGE, lx=-FULL), shot, cls.x0[0], -1)
        cls.x2 = drive_turret(lambda: pad.hold(NUDGE, buttons=DPAD_RIGHT), shot, cls.x1[0], 1)
        shipx = cls.x2[0]

        cls.before_a = bullets_above(shot(), shipx)
        pad.hold(0.15, buttons=A)
        cls.after_a = wait_until(lambda: bullets_above(shot(), shipx), 5)
        # Past the shot's cool-down of 20 frames, the right trigger.
        time.sleep(0.5)
        pad.hold(0.15, rt=TRIGGER_FULL)
        cls.after_rt = wait_until(lambda: len(bullets_above(shot(), shipx)) >= 2 and bullets_above(shot(), shipx), 5)

        # Pulled out while it drives right and fires: the turret stops at
        # once, still on the level ground, far short of the right end.
        pad.set(buttons=A, lx=FULL)
        time.sleep(0.2)
        pad.unplug()
        last = [find_turret(shot())[0]]

        def stands():
            now = find_turret(shot())[0]
            still, last[0] = now == last[0], now
            return still
        cls.stopped = wait_until(stands, 5, interval=0.2)
        cls.stopped_at = find_turret(shot())
        time.sleep(0.5)
        cls.still = find_turret(shot())
        cls.running_unplugged = cls.game.running()

        # Plugged in again: found within a second; its right stick swings
        # the barrel.
        shipx = cls.stopped_at[0]
        pad.set()
        cls.angle0 = barrel_angle(shot(), shipx)
        cls.angle1 = pad.hold_until(lambda: barrel_angle(shot(), shipx) >= 10 and barrel_angle(shot(), shipx), 5,
                                    rx=FULL)
        cls.angle2 = pad.hold_until(lambda: barrel_angle(shot(), shipx) <= -10 and barrel_angle(shot(), shipx), 5,
                                    rx=-FULL)

        # Back held quits once held for a second.
        pad.set(buttons=BACK)
        try:
            cls.status = cls.game.wait(EXIT_TIMEOUT)
        except Exception:
            cls.status = "still running %d s after Back went down" % EXIT_TIMEOUT

    def test_the_game_asks_the_stand_in(self):
        self.assertTrue(self.asked, "the game never called XInputGetState of the stand-in DLL")

    def test_start_leaves_the_title(self):
        self.assertTrue(self.banner, "no Level 1 banner while Start was held")
        self.assertTrue(self.played, "play never started")

    def test_left_stick_and_d_pad_drive(self):
        self.assertIsNotNone(self.x2, "the game never reached play")
        for where in (self.x0, self.x1, self.x2):
            self.assertLess(where[1], 0.1, "no unturned turret on the level ground")
        self.assertLess(self.x1[0], self.x0[0] - TURRET_STEP, "the left stick did not drive left")
        self.assertGreater(self.x2[0], self.x1[0] + TURRET_STEP, "the d-pad did not drive right")

    def test_a_and_the_right_trigger_fire(self):
        self.assertEqual(self.before_a, [], "a bullet in the air before A")
        self.assertTrue(self.after_a, "no bullet after A")
        self.assertTrue(self.after_rt, "no second bullet after the right trigger")

    def test_plugged_in_again_its_right_stick_swings_the_barrel(self):
        self.assertEqual(self.angle0, 0, "the angle finder does not see the upright barrel")
        self.assertTrue(self.angle1, "the right stick did not swing the barrel right")
        self.assertTrue(self.angle2, "the right stick did not swing the barrel left")

    def test_pulled_out_lets_go_of_everything(self):
        self.assertTrue(self.stopped, "the turret still drives with the pad pulled out")
        self.assertLess(self.stopped_at[1], 0.1, "no turret on the level ground after the pad went")
        self.assertEqual(self.still[0], self.stopped_at[0], "the turret moved again with no pad")
        self.assertTrue(self.running_unplugged, "the game ended when the pad was pulled out")

    def test_back_held_quits_with_0(self):
        self.assertEqual(self.status, 0, getattr(self, "output", ""))


if __name__ == "__main__":
    unittest.main()
