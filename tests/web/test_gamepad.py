# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The game played with a pad through the Gamepad API, in headless
chromium with a stand-in navigator.getGamepads() (tests/lib/touchpage.py)
that the test plugs in, moves and pulls out: a pad in the standard layout
plugged in on the title screen starts the game with Start; the left stick
drives (not within the dead zone, a quarter of its travel), the d-pad
drives, A and the right trigger fire; pulled out with the stick pushed, it
lets go, and plugged in again it drives again; a pad in no standard layout
put in its place drives with its first axis and fires with its first
button, and the standard pad back in its place swings the barrel with its
right stick and shoulder buttons; Start pauses, and a short press of it
plays on once the paused page rests; Back held for a second ends the game.
One browser plays the whole scene; each test checks one part of it."""
import unittest

import browser
import touchpage
import webhelper
from banners import banner_pixels, pause_banner_shown
from harness import differing_pixels, pcx_image
from touchpage import (BARREL_LEAN, PAD_A, PAD_BACK, PAD_DPAD_LEFT, PAD_LB, PAD_RB, PAD_RT, PAD_START, barrel_lean, bullets,
                       pad, unplug, wait_for_picture)
from turret import NUDGE, NUDGES, TURRET_STEP, drive_turret, find_turret

STEP_TIMEOUT = 10
# The game looks for a pad once a second while it has none.
PLUG_TIMEOUT = 5
# Within a quarter of the stick's travel nothing drives; beyond, it does.
INSIDE_DEAD_ZONE = 0.2
OUTSIDE_DEAD_ZONE = 0.3
STILL_SECONDS = 0.5  # held this long, a push that does nothing leaves the turret where it was
LEVEL_GROUND = 0.05
MIDDLE = 260  # the turret's x at the start, in the middle of the level ground
REST_SECONDS = 1.5
SHORT_PRESS_MS = 40
# A button pressed and let go SHORT_PRESS_MS later, timed in the page.
SHORT_PRESS = """
(function () {
  const buttons = new Array(17).fill(0);
  buttons[%d] = 1;
  fakePad(0, {buttons: buttons});
  setTimeout(function () { fakePad(0, {}); }, %d);
})()
"""
# Rows a new shot of the turret on the level ground crosses first.
OVER_TURRET = (200, 300)


def still():
    """A test of the picture: the turret where it was at the last look."""
    seen = []

    def test(image):
        seen.append(find_turret(image)[0])
        return len(seen) > 1 and seen[-1] == seen[-2]
    return test


class PlayedWithAPad(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.server = browser.Server(webhelper.SITE)
        cls.addClassCleanup(cls.server.close)
        cls.browser = browser.Browser()
        cls.addClassCleanup(cls.browser.close)
        cls.page = cls.browser.first_page()
        cls.addClassCleanup(cls.page.close)
        cls.seen = {}
        cls.play_scene()

    @classmethod
    def drive(cls, name, way, rest=None, **state):
        """Pushes the pad so in short pushes, each let go to `rest` (the pad
        at rest), until the turret has moved that way on the level ground:
        whether it did."""
        page, rest = cls.page, rest or {}
        x = find_turret(page.canvas_image())[0]

        def push():
            pad(page, **state)
            page.pump(NUDGE)
            pad(page, **rest)

        where, wrong = drive_turret(push, page.canvas_image, x, way)
        cls.seen[name] = (where - x) * way > TURRET_STEP and wrong < LEVEL_GROUND

    @classmethod
    def centre(cls):
        """Nudges the turret back to the middle of the level ground, where
        the next step has room either way however long a busy machine lets
        a push run; its x there."""
        page = cls.page
        for _ in range(NUDGES):
            x = find_turret(page.canvas_image())[0]
            if abs(x - MIDDLE) <= TURRET_STEP:
                break
            pad(page, axes=[1 if x < MIDDLE else -1, 0, 0, 0])
            page.pump(NUDGE / 2)
            pad(page)
        return x

    @classmethod
    def play_scene(cls):
        page, seen = cls.page, cls.seen
        page.send("Page.enable")
        page.send("Page.addScriptToEvaluateOnNewDocument", source=webhelper.FRAME_PROBE)
        page.send("Page.addScriptToEvaluateOnNewDocument", source=touchpage.GAMEPADS)
        touchpage.navigate(page, cls.server.url)
        title = pcx_image("images/instructions.pcx")
        if not wait_for_picture(page, lambda i: differing_pixels(i, title) == 0, touchpage.TITLE_TIMEOUT)[1]:
            return
        pad(page, pressed=[PAD_START])
        seen["banner"] = wait_for_picture(page, lambda i: banner_pixels(i) > 20, PLUG_TIMEOUT)[1]
        pad(page)
        image, seen["play"] = wait_for_picture(page, lambda i: banner_pixels(i) == 0, STEP_TIMEOUT)
        if not seen["play"]:
            return
        seen["start"] = find_turret(image)

        pad(page, axes=[INSIDE_DEAD_ZONE, 0, 0, 0])
        page.pump(STILL_SECONDS)
        seen["inside the dead zone"] = (seen["start"][0], find_turret(page.canvas_image())[0])
        cls.drive("left stick", 1, axes=[OUTSIDE_DEAD_ZONE, 0, 0, 0])
        cls.drive("d-pad", -1, pressed=[PAD_DPAD_LEFT])

        for name, button in (("A", PAD_A), ("RT", PAD_RT)):
            wait_for_picture(page, lambda i: bullets(i, *OVER_TURRET) == 0, STEP_TIMEOUT)
            pad(page, pressed=[button])
            seen[name] = wait_for_picture(page, lambda i: bullets(i, *OVER_TURRET) > 0, STEP_TIMEOUT)[1]
            pad(page)

        # Pulled out with the stick pushed: the turret stops.
        cls.centre()
        pad(page, axes=[1, 0, 0, 0])
        page.pump(NUDGE)
        unplug(page)
        stopped, _ = wait_for_picture(page, still(), STEP_TIMEOUT)
        page.pump(STILL_SECONDS)
        seen["pulled out"] = (find_turret(stopped), find_turret(page.canvas_image()))
        # Plugged in again, it is found again within the game's next look.
        cls.drive("plugged in again", -1, axes=[-1, 0, 0, 0])

        # A pad in no standard layout, two axes and four buttons, put in the
        # standard pad's place between two of the game's frames, and the
        # standard pad back in its place the same way.
        other = {"mapping": "", "buttons": 4}
        cls.drive("other pad drives", 1, rest=dict(other, axes=[0, 0]), axes=[1, 0], **other)
        wait_for_picture(page, lambda i: bullets(i, *OVER_TURRET) == 0, STEP_TIMEOUT)
        pad(page, axes=[0, 0], pressed=[0], **other)
        seen["other pad fires"] = wait_for_picture(page, lambda i: bullets(i, *OVER_TURRET) > 0, STEP_TIMEOUT)[1]
        pad(page)

        # The barrel last: the turret is then no longer found as it stands.
        x = cls.centre()
        for name, state, way in (("right stick", {"axes": [0, 0, 1, 0]}, 1), ("LB", {"pressed": [PAD_LB]}, -1),
                                 ("RB", {"pressed": [PAD_RB]}, 1)):
            pad(page, **state)
            seen[name] = wait_for_picture(page, lambda i: barrel_lean(i, x) * way > BARREL_LEAN, STEP_TIMEOUT)[1]
            pad(page)

        pad(page, pressed=[PAD_START])
        image, seen["paused"] = wait_for_picture(page, pause_banner_shown, STEP_TIMEOUT)
        pad(page)
        # Once the pause's sound has died away and the page rests, a press
        # of Start as short as a quick thumb's.
        page.pump(REST_SECONDS)
        page.evaluate(SHORT_PRESS % (PAD_START, SHORT_PRESS_MS))
        seen["played on"] = wait_for_picture(page, lambda i: not pause_banner_shown(i), STEP_TIMEOUT)[1]

        pad(page, pressed=[PAD_BACK])
        seen["back"] = bool(page.wait_for("earthguardPage.ended()", STEP_TIMEOUT))
        pad(page)

    def test_start_leaves_the_title_screen(self):
        self.assertTrue(self.seen.get("banner"), "Start brought no \"Level 1\" banner")
        self.assertTrue(self.seen.get("play"), "no play after the banner")
        self.assertLess(self.seen["start"][1], LEVEL_GROUND, "no turret found in play")

    def test_the_left_stick_drives_beyond_the_dead_zone_only(self):
        self.assertIn("inside the dead zone", self.seen, "the game never reached play")
        before, after = self.seen["inside the dead zone"]
        self.assertLess(abs(after - before), TURRET_STEP, "a push inside the dead zone drove the turret")
        self.assertTrue(self.seen["left stick"], "the left stick did not drive the turret right")

    def test_the_d_pad_drives(self):
        self.assertTrue(self.seen.get("d-pad"), "the d-pad did not drive the turret left")

    def test_a_and_the_right_trigger_fire(self):
        for name in ("A", "RT"):
            with self.subTest(button=name):
                self.assertTrue(self.seen.get(name), "%s shot nothing" % name)

    def test_the_right_stick_and_the_shoulder_buttons_swing_the_barrel(self):
        for name in ("right stick", "LB", "RB"):
            with self.subTest(control=name):
                self.assertTrue(self.seen.get(name), "%s did not swing the barrel its way" % name)

    def test_start_pauses_and_plays_on(self):
        self.assertTrue(self.seen.get("paused"), "Start in play brought no \"Paused\" banner")
        self.assertTrue(self.seen.get("played on"), "a short press of Start did not end the pause")

    def test_a_pad_pulled_out_lets_go_and_plugged_in_again_drives(self):
        self.assertIn("pulled out", self.seen, "the game never reached play")
        (x0, wrong0), (x1, wrong1) = self.seen["pulled out"]
        self.assertLess(max(wrong0, wrong1), LEVEL_GROUND, "no turret on the level ground")
        self.assertEqual(x1, x0, "the turret drove on after the pad was pulled out")
        self.assertTrue(self.seen["plugged in again"], "the pad plugged in again did not drive")

    def test_another_pad_drives_with_its_first_axis_and_fires_with_its_first_button(self):
        self.assertTrue(self.seen.get("other pad drives"), "its first axis did not drive")
        self.assertTrue(self.seen.get("other pad fires"), "its first button shot nothing")

    def test_back_held_ends_the_game(self):
        self.assertTrue(self.seen.get("back"), "Back held did not end the game")


if __name__ == "__main__":
    unittest.main()
