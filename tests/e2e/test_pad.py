# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The gamepad in the real game: a stand-in Xbox-style pad (fakepad.c,
LD_PRELOADed) that the library's own joydev driver reads from a FIFO.
Start leaves the title and pauses play, the left stick and the d-pad drive the turret, the
right stick swings the barrel, A fires (heard in the sound capture), Back
held quits; a pad plugged in after start is used, and one pulled out while
pushed leaves nothing held."""

import os
import shutil
import struct
import tempfile
import time
import unittest

import numpy

from harness import BUILD_DIR, CAPTURE_RATE, Display, Game, best_match, pcx_image, silent_alsa_env, wait_until, wav
from banners import banner_pixels, pause_banner_shown, shows_play
from listening import MATCH, NO_MATCH, Run
from turret import NUDGE, TURRET_STEP, barrel_angle, drive_turret, find_turret

SHIM = os.path.join(os.path.abspath(BUILD_DIR), "tests", "libfakepad.so")

JS_EVENT_BUTTON, JS_EVENT_AXIS, JS_EVENT_INIT = 0x01, 0x02, 0x80
FULL = 32767
# The kernel's Xbox-style pad through joydev: 8 axes, the triggers (2 and 5)
# resting at -32767; 11 buttons.
AXES, BUTTONS = 8, 11
REST = [0, 0, -FULL, 0, 0, -FULL, 0, 0]
LEFT_X, RIGHT_X, DPAD_X = 0, 3, 6
A, BACK, START = 0, 6, 7



class FakePad:
    """The FIFO behind the stand-in's /dev/input/js0: the pad is plugged in
    while the FIFO exists."""

    def __init__(self, folder):
        self.path = os.path.join(folder, "js0")
        self.fd = None
        self.start = time.monotonic()

    def env(self):
        return {"LD_PRELOAD": SHIM, "FAKEPAD_FIFO": self.path, "FAKEPAD_AXES": str(AXES),
                "FAKEPAD_BUTTONS": str(BUTTONS),
                # the shim comes before a sanitizer build's runtime
                "ASAN_OPTIONS": "verify_asan_link_order=0"}

    def _event(self, kind, number, value):
        ms = int((time.monotonic() - self.start) * 1000) & 0xFFFFFFFF
        os.write(self.fd, struct.pack("<IhBB", ms, value, kind, number))

    def plug(self):
        """The pad appears: the FIFO, and the state records the kernel sends
        first to whoever opens the device, every control at rest. Opened
        read-write, so the records wait in the FIFO for the game."""
        os.mkfifo(self.path)
        self.fd = os.open(self.path, os.O_RDWR | os.O_NONBLOCK)
        for n in range(BUTTONS):
            self._event(JS_EVENT_BUTTON | JS_EVENT_INIT, n, 0)
        for n, value in enumerate(REST):
            self._event(JS_EVENT_AXIS | JS_EVENT_INIT, n, value)

    def unplug(self):
        os.unlink(self.path)
        os.close(self.fd)
        self.fd = None

    def axis(self, n, value):
        self._event(JS_EVENT_AXIS, n, value)

    def button(self, n, down):
        self._event(JS_EVENT_BUTTON, n, 1 if down else 0)

    def hold_axis(self, n, value, seconds):
        self.axis(n, value)
        time.sleep(seconds)
        self.axis(n, REST[n])

    def hold_button(self, n, seconds):
        self.button(n, True)
        time.sleep(seconds)
        self.button(n, False)

    def close(self):
        if self.fd is not None:
            self.unplug()


def hold_button_until(pad, n, predicate, timeout):
    """Holds a button until predicate() holds (or timeout), then lets go."""
    pad.button(n, True)
    try:
        return wait_until(predicate, timeout, interval=0.1)
    finally:
        pad.button(n, False)


class PadScene(unittest.TestCase):
    """One game on the pad from the title to Back: each test checks a part."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp()
        cls.pad = FakePad(cls.folder)
        cls.pad.plug()
        start = cls._StartUp()
        try:
            cls.scene = Run(start, env_extra=cls.pad.env())
            cls.play_scene()
            cls.sound = cls.scene.signal()
        finally:
            start.doCleanups()
            cls.pad.close()
            shutil.rmtree(cls.folder, ignore_errors=True)

    class _StartUp(unittest.TestCase):
        """Holds Run's start-up checks and its clean-up, outside any one test."""
        def runTest(self):
            pass

    @classmethod
    def play_scene(cls):
        run, pad, display = cls.scene, cls.pad, cls.scene.display
        cls.banner = hold_button_until(pad, START, lambda: banner_pixels(display.screenshot()) > 20, 20)
        cls.played = wait_until(lambda: shows_play(display.screenshot()), 20)
        cls.x0 = find_turret(display.screenshot())
        cls.angle0 = barrel_angle(display.screenshot(), cls.x0[0])
        cls.x1 = drive_turret(lambda: pad.hold_axis(LEFT_X, -FULL, NUDGE), display.screenshot, cls.x0[0], -1)
        cls.x2 = drive_turret(lambda: pad.hold_axis(DPAD_X, FULL, NUDGE), display.screenshot, cls.x1[0], 1)
        pad.hold_axis(RIGHT_X, FULL, 0.5)
        cls.angle1 = barrel_angle(display.screenshot(), cls.x2[0])
        pad.hold_axis(RIGHT_X, -FULL, 1.2)
        cls.angle2 = barrel_angle(display.screenshot(), cls.x2[0])
        cls.paused = hold_button_until(pad, START, lambda: pause_banner_shown(display.screenshot()), 10)
        time.sleep(0.3)
        cls.resumed = hold_button_until(pad, START, lambda: not pause_banner_shown(display.screenshot()), 10)
        run.wait_sound(0.5)
        cls.fire = run.now()
        pad.hold_button(A, 0.15)
        run.wait_sound(1.5)
        pad.hold_button(BACK, 0.2)
        time.sleep(0.6)
        cls.after_tap = run.game.process.poll()
        pad.button(BACK, True)
        try:
            cls.status = run.game.wait(20)
        except Exception:
            cls.status = "still running 20 s after Back went down"

    def test_start_leaves_the_title(self):
        self.assertTrue(self.banner, "no Level 1 banner while Start was held")
        self.assertTrue(self.played, "play never started")

    def test_left_stick_and_d_pad_drive_the_turret(self):
        for where in (self.x0, self.x1, self.x2):
            self.assertLess(where[1], 0.1, "no unturned turret on the level ground")
        self.assertLess(self.x1[0], self.x0[0] - TURRET_STEP, "the left stick did not drive left")
        self.assertGreater(self.x2[0], self.x1[0] + TURRET_STEP, "the d-pad did not drive right")

    def test_right_stick_swings_the_barrel(self):
        self.assertEqual(self.angle0, 0, "the angle finder does not see the upright barrel")
        self.assertGreaterEqual(self.angle1, 10, "the right stick did not swing the barrel right")
        self.assertLessEqual(self.angle2, -10, "the right stick did not swing the barrel left")

    def test_start_in_play_pauses_and_plays_on(self):
        self.assertTrue(self.paused, "Start in play showed no Paused banner")
        self.assertTrue(self.resumed, "a second Start did not end the pause")

    def test_a_fires_a_shot_that_is_heard(self):
        shot = wav("sounds/gun/shot.wav")
        self.assertLess(best_match(self.sound, self.fire - 1.0, self.fire - shot.size / CAPTURE_RATE, shot),
                        NO_MATCH, "a shot sounded before A")
        self.assertGreater(best_match(self.sound, self.fire, self.fire + 1.5, shot), MATCH, "no shot after A")

    def test_back_tapped_stays_back_held_quits_with_0(self):
        self.assertIsNone(self.after_tap, "a short press of Back ended the game")
        self.assertEqual(self.status, 0)


class HotPlug(unittest.TestCase):
    """No pad at start; one plugged in at the title is found and used, and
    pulled out while its stick and A are pushed it leaves nothing held."""

    def test_pad_plugged_in_later_is_used_and_pulled_out_leaves_nothing_held(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder, True)
        pad = FakePad(folder)
        self.addCleanup(pad.close)
        display = Display()
        self.addCleanup(display.close)
        game = Game(display.env(**silent_alsa_env(folder), **pad.env()))
        self.addCleanup(game.kill)
        title = pcx_image("images/instructions.pcx")
        self.assertTrue(wait_until(lambda: numpy.array_equal(numpy.asarray(display.screenshot()),
                                                             numpy.asarray(title)), 20),
                        "the title screen never came up")
        time.sleep(1.5)  # the game has looked for a pad and found none
        pad.plug()
        self.assertTrue(hold_button_until(pad, START, lambda: banner_pixels(display.screenshot()) > 20, 20),
                        "Start on a pad plugged in after start did not leave the title")
        self.assertTrue(wait_until(lambda: shows_play(display.screenshot()), 20), "play never started")
        start = find_turret(display.screenshot())
        moved = drive_turret(lambda: pad.hold_axis(LEFT_X, -FULL, NUDGE), display.screenshot, start[0], -1)
        self.assertLess(moved[0], start[0] - TURRET_STEP, "the late pad's stick did not drive")

        pad.axis(LEFT_X, FULL)
        pad.button(A, True)
        time.sleep(0.2)
        pad.unplug()
        time.sleep(0.5)  # a few frames to drop the pad
        gone = display.screenshot()
        time.sleep(0.5)
        later = display.screenshot()
        self.assertLess(find_turret(gone)[1], 0.1, "no turret on the ground")
        self.assertEqual(find_turret(gone)[0], find_turret(later)[0], "the turret still drives with no pad")
        self.assertIsNone(game.process.poll(), game.text())
        still = find_turret(later)[0]
        driven = drive_turret(lambda: display.hold("a", NUDGE), display.screenshot, still, -1)
        self.assertLess(driven[0], still - TURRET_STEP, "the keyboard does not drive after the pad went")
        display.hold("Escape")
        self.assertEqual(game.wait(20), 0, game.text())


if __name__ == "__main__":
    unittest.main()
