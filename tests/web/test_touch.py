# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The game played by touch alone in headless chromium with touch
emulation, on a phone upright and on its side and on a tablet: at each size
a game started from the title with Start / pause, the turret driven, two
fingers at once (driving while firing), a finger slid from one button to
another, a tap shorter than a frame, the barrel swung, the pause and play
on, and the end of the game followed by a new one; and with keys of the
player's own in the settings, the controls press those. The phone is turned
between its two sizes in the same page, which fits itself again. The
controls are named buttons beside or under the picture, swipes and pinches
on the game's area move nothing, and the console stays clean. One browser
plays the whole scene; each test checks one part of it."""
import time
import unittest

import browser
import touchpage
import webhelper
from banners import banner_pixels, pause_banner_shown
from harness import differing_pixels, pcx_image
from touchpage import BARREL_LEAN, Fingers, barrel_lean, bullets, wait_for_picture
from turret import NUDGE, NUDGES, TURRET_STEP, drive_turret, find_turret

# The devices, each with the device pixel ratio it has: phones 3, tablets 2.
DEVICES = ((touchpage.PHONE, 3), (touchpage.PHONE_LANDSCAPE, 3), (touchpage.TABLET, 2))
STEP_TIMEOUT = 10
LEVEL_GROUND = 0.05   # find_turret's share of wrong pixels for the unturned turret on the ground
MIDDLE = 260          # the turret's x at the start, in the middle of the level ground
# Rows of the picture a new shot of the turret on the level ground crosses
# in its first 40 frames (it leaves the muzzle at y 285, 2 pixels a frame).
OVER_TURRET = (200, 300)

GESTURES = """
(function () {
  const r = document.getElementById('stage').getBoundingClientRect();
  return [r.left + r.width / 2, r.top + r.height / 4];
})()
"""
# Keys of one's own, as the page keeps the settings file in local storage.
OWN_KEYS = "key_start = s\nkey_fire = f\n"
OWN_KEY_HOLD = 0.4  # s: Space held this long would have fired twice
# A finger's touch and lift on a control, handled at once: a busy page
# handles the events that queued up meanwhile in one go.
QUICK_TAP = """
(function () {
  const b = document.querySelector('#touch [aria-label="%s"]');
  const r = b.getBoundingClientRect();
  const at = {bubbles: true, cancelable: true, pointerId: 99, pointerType: 'touch', isPrimary: false,
              clientX: r.left + r.width / 2, clientY: r.top + r.height / 2};
  b.dispatchEvent(new PointerEvent('pointerdown', at));
  b.dispatchEvent(new PointerEvent('pointerup', at));
})()
"""
PAGE_STATE = ("[scrollX, scrollY, history.length, location.href, visualViewport ? visualViewport.scale : 1,"
              " getComputedStyle(document.getElementById('stage')).touchAction,"
              " Array.from(document.querySelectorAll('#touch button'))"
              ".map(b => getComputedStyle(b).touchAction).join(' ')]")


def console_errors(page):
    errors = []
    for e in page.events("Runtime.consoleAPICalled"):
        if e["params"]["type"] in ("error", "assert"):
            errors.append(" ".join(str(a.get("value", a.get("description"))) for a in e["params"]["args"]))
    for e in page.events("Runtime.exceptionThrown"):
        errors.append(e["params"]["exceptionDetails"].get("exception", {}).get("description", "exception"))
    return errors


def named_buttons(page):
    """The accessible names of the buttons the page shows, from the
    browser's own accessibility tree."""
    tree = page.send("Accessibility.getFullAXTree")["nodes"]
    names = []
    for node in tree:
        if node.get("ignored") or node.get("role", {}).get("value") != "button":
            continue
        names.append(node.get("name", {}).get("value"))
    return names


class PlayedByTouch(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.title = pcx_image("images/instructions.pcx")
        cls.server = browser.Server(webhelper.SITE)
        cls.addClassCleanup(cls.server.close)
        cls.browser = browser.Browser()
        cls.addClassCleanup(cls.browser.close)
        cls.page = cls.browser.first_page()
        cls.addClassCleanup(cls.page.close)
        cls.fingers = Fingers(cls.page)
        cls.seen = {}
        cls.errors = []
        try:
            cls.play_scene()
        finally:
            cls.errors += console_errors(cls.page)

    @classmethod
    def play_scene(cls):
        page = cls.page
        for domain in ("Runtime", "Page", "Accessibility"):
            page.send(domain + ".enable")
        page.send("Page.addScriptToEvaluateOnNewDocument", source=webhelper.FRAME_PROBE)
        (name, width, height, touch), ratio = DEVICES[0]
        touchpage.emulate(page, width, height, ratio, touch)
        touchpage.navigate(page, cls.server.url)
        for device, ratio in DEVICES:
            cls.seen[device[0]] = seen = {}
            cls.play_on(device, ratio, seen)
            if not seen.get("new game"):
                return
        cls.seen["own keys"] = seen = {}
        cls.play_with_own_keys(seen)

    @classmethod
    def play_with_own_keys(cls, seen):
        """The page again with keys of the player's own in its settings:
        Start / pause and Fire press those."""
        page, fingers = cls.page, cls.fingers
        page.evaluate("localStorage.setItem('earthguard.cfg', %r)" % OWN_KEYS)
        page.evaluate("location.reload()")
        name, width, height, touch = touchpage.TABLET
        if not (touchpage.wait_for_layout(page, width, height, DEVICES[-1][1], touch) and cls.wait_for_title()):
            return
        fingers.tap("Start / pause")
        seen["banner"] = wait_for_picture(page, lambda image: banner_pixels(image) > 20, STEP_TIMEOUT)[1]
        if not wait_for_picture(page, lambda image: banner_pixels(image) == 0, STEP_TIMEOUT)[1]:
            return
        # Space fires no longer: the settings took.
        page.hold(*browser.KEYS["Space"], OWN_KEY_HOLD)
        seen["space fired"] = bullets(page.canvas_image(), *OVER_TURRET) > 0
        fingers.press(0, "Fire")
        seen["fired"] = wait_for_picture(page, lambda i: bullets(i, *OVER_TURRET) > 0, STEP_TIMEOUT)[1]
        fingers.lift(0)

    @classmethod
    def wait_for_title(cls):
        return wait_for_picture(cls.page, lambda image: differing_pixels(image, cls.title) == 0, touchpage.TITLE_TIMEOUT)[1]

    @classmethod
    def play_on(cls, device, ratio, seen):
        page, fingers = cls.page, cls.fingers
        name, width, height, touch = device
        turned = time.monotonic()
        touchpage.emulate(page, width, height, ratio, touch)
        seen["layout"] = touchpage.wait_for_layout(page, width, height, ratio, touch)
        seen["fitted after"] = time.monotonic() - turned
        if not cls.wait_for_title():
            return
        seen["title"] = True
        seen["boxes"] = touchpage.boxes(page)
        seen["names"] = named_buttons(page)

        fingers.tap("Start / pause")
        seen["banner"] = wait_for_picture(page, lambda image: banner_pixels(image) > 20, STEP_TIMEOUT)[1]
        image, seen["play"] = wait_for_picture(page, lambda image: banner_pixels(image) == 0, STEP_TIMEOUT)
        if not seen["play"]:
            return
        start = find_turret(image)
        seen["start"] = start
        shot = page.canvas_image
        seen["driven right"] = drive_turret(lambda: fingers.hold("Drive right", NUDGE), shot, start[0], 1)

        # Fire held by one finger while another drives left.
        x = seen["before driving while firing"] = cls.centre()
        fingers.press(1, "Fire")
        seen["driven while firing"] = drive_turret(lambda: fingers.hold("Drive left", NUDGE), shot, x, -1)
        seen["bullets while driving"] = bullets(page.canvas_image())
        fingers.lift(1)

        # A finger put on Drive left and slid onto Drive right.
        x = cls.centre()
        fingers.press(0, "Drive left")
        image, seen["slide left"] = wait_for_picture(page, lambda i: find_turret(i)[0] < x - TURRET_STEP, STEP_TIMEOUT)
        x = find_turret(image)[0]
        fingers.slide(0, "Drive right")
        image, seen["slid right"] = wait_for_picture(page, lambda i: find_turret(i)[0] > x + TURRET_STEP, STEP_TIMEOUT)
        fingers.lift(0)

        # A tap whose touch and lift the page handles in one turn, between two
        # frames of the game, once the earlier shots have left the air over
        # the turret.
        wait_for_picture(page, lambda i: bullets(i, *OVER_TURRET) == 0, STEP_TIMEOUT)
        page.evaluate(QUICK_TAP % "Fire")
        seen["quick tap"] = wait_for_picture(page, lambda i: bullets(i, *OVER_TURRET) > 0, 2)[1]

        # Swipes and a pinch over the picture.
        seen["page before gestures"] = page.evaluate(PAGE_STATE)
        cls.gestures()
        seen["page after gestures"] = page.evaluate(PAGE_STATE)

        x = cls.centre()
        for control, way in (("Aim right", 1), ("Aim left", -1)):
            fingers.press(0, control)
            seen[control] = wait_for_picture(page, lambda i: barrel_lean(i, x) * way > BARREL_LEAN, STEP_TIMEOUT)[1]
            fingers.lift(0)

        fingers.tap("Start / pause")
        image, seen["paused"] = wait_for_picture(page, pause_banner_shown, STEP_TIMEOUT)
        page.pump(0.5)
        seen["held"] = differing_pixels(image, page.canvas_image()) == 0
        fingers.tap("Start / pause")
        seen["played on"] = wait_for_picture(page, lambda i: not pause_banner_shown(i), STEP_TIMEOUT)[1]

        page.hold(*browser.KEYS["Escape"], 0.2)
        seen["ended"] = bool(page.wait_for("earthguardPage.ended()", STEP_TIMEOUT))
        fingers.tap("Start / pause")
        seen["new game"] = cls.wait_for_title()

    @classmethod
    def centre(cls):
        """Nudges the turret back to the middle of the level ground, where
        the next step has room either way however long a busy machine lets
        a touch run; its x there."""
        for _ in range(NUDGES):
            x = find_turret(cls.page.canvas_image())[0]
            if abs(x - MIDDLE) <= TURRET_STEP:
                break
            cls.fingers.hold("Drive right" if x < MIDDLE else "Drive left", NUDGE / 2)
        return x

    @classmethod
    def gestures(cls):
        """A swipe each way across the picture and two fingers spread over
        it, as a browser would take for going back or zooming."""
        page = cls.page
        x, y = page.evaluate(GESTURES)
        for way in (1, -1):
            page.send("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y, "id": 7}])
            for step in range(1, 11):
                page.send("Input.dispatchTouchEvent", type="touchMove",
                          touchPoints=[{"x": x + way * step * 15, "y": y, "id": 7}])
            page.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
        page.send("Input.dispatchTouchEvent", type="touchStart",
                  touchPoints=[{"x": x - 10, "y": y, "id": 7}, {"x": x + 10, "y": y, "id": 8}])
        for step in range(1, 11):
            page.send("Input.dispatchTouchEvent", type="touchMove",
                      touchPoints=[{"x": x - 10 - step * 8, "y": y, "id": 7}, {"x": x + 10 + step * 8, "y": y, "id": 8}])
        page.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
        page.pump(0.3)

    def devices(self):
        return [(name, width, height, self.seen.get(name, {})) for (name, width, height, _), _ in DEVICES]

    def test_the_controls_are_named_buttons_beside_or_under_the_picture(self):
        for name, width, height, seen in self.devices():
            with self.subTest(device=name):
                self.assertTrue(seen.get("title"), "no title screen")
                for control in touchpage.CONTROLS:
                    self.assertEqual(seen["names"].count(control), 1, "no one button named %r" % control)
                boxes = seen["boxes"]
                self.assertTrue(touchpage.inside(boxes["picture"], width, height), "the picture runs off the screen")
                for control, box in list(boxes["controls"].items()) + list(boxes["others"].items()):
                    self.assertTrue(touchpage.inside(box, width, height), "%s runs off the screen" % control)
                    self.assertFalse(touchpage.overlap(box, boxes["picture"]), "%s covers the picture" % control)
                for control, box in boxes["controls"].items():
                    for other, where in boxes["others"].items():
                        self.assertFalse(touchpage.overlap(box, where), "the %s controls cover %s" % (other, control))
                # The thumbs' buttons sit at the bottom, on either side.
                controls = boxes["controls"]
                self.assertLess(controls["Drive right"][2], controls["Aim left"][0])
                self.assertGreater(controls["Fire"][3], height * 0.75)

    def test_start_pause_leaves_the_title_screen(self):
        for name, width, height, seen in self.devices():
            with self.subTest(device=name):
                self.assertTrue(seen.get("banner"), "no \"Level 1\" banner after Start / pause")
                self.assertTrue(seen.get("play"), "no play after the banner")
                self.assertLess(seen["start"][1], LEVEL_GROUND, "no turret found in play")

    def test_drive_buttons_drive_the_turret(self):
        for name, width, height, seen in self.devices():
            with self.subTest(device=name):
                self.assertIn("driven right", seen, "the game never reached play")
                (x0, _), (x1, wrong) = seen["start"], seen["driven right"]
                self.assertLess(wrong, LEVEL_GROUND, "the turret left the level ground")
                self.assertGreater(x1, x0 + TURRET_STEP, "Drive right did not drive the turret right")

    def test_two_fingers_drive_and_fire_at_once(self):
        for name, width, height, seen in self.devices():
            with self.subTest(device=name):
                self.assertIn("driven while firing", seen, "the game never reached play")
                x0, (x1, wrong) = seen["before driving while firing"], seen["driven while firing"]
                self.assertLess(wrong, LEVEL_GROUND, "the turret left the level ground")
                self.assertLess(x1, x0 - TURRET_STEP, "Drive left did not drive while Fire was held")
                self.assertGreater(seen["bullets while driving"], 0, "Fire held while driving shot nothing")

    def test_a_finger_slid_onto_another_button_moves_the_hold(self):
        for name, width, height, seen in self.devices():
            with self.subTest(device=name):
                self.assertTrue(seen.get("slide left"), "Drive left did not drive the turret left")
                self.assertTrue(seen.get("slid right"), "the finger slid onto Drive right did not drive right")

    def test_a_tap_shorter_than_a_frame_fires(self):
        for name, width, height, seen in self.devices():
            with self.subTest(device=name):
                self.assertIn("quick tap", seen, "the game never reached play")
                self.assertTrue(seen["quick tap"], "a quick tap on Fire shot nothing")

    def test_aim_buttons_swing_the_barrel(self):
        for name, width, height, seen in self.devices():
            for control in ("Aim right", "Aim left"):
                with self.subTest(device=name, control=control):
                    self.assertTrue(seen.get(control), "%s did not swing the barrel its way" % control)

    def test_start_pause_pauses_and_plays_on(self):
        for name, width, height, seen in self.devices():
            with self.subTest(device=name):
                self.assertTrue(seen.get("paused"), "no \"Paused\" banner")
                self.assertTrue(seen.get("held"), "the picture moved while paused")
                self.assertTrue(seen.get("played on"), "Start / pause did not end the pause")

    def test_start_pause_starts_a_new_game_after_the_end(self):
        for name, width, height, seen in self.devices():
            with self.subTest(device=name):
                self.assertTrue(seen.get("ended"), "Esc did not end the game")
                self.assertTrue(seen.get("new game"), "Start / pause brought no new game's title")

    def test_turning_the_phone_fits_the_page_again(self):
        portrait = self.seen.get("phone", {}).get("layout")
        landscape = self.seen.get("phone landscape", {}).get("layout")
        self.assertIsNotNone(portrait, "the page did not fit the phone")
        self.assertIsNotNone(landscape, "the page did not fit itself again on the phone turned")
        self.assertEqual(portrait["kind"], "below")
        self.assertEqual(landscape["kind"], "beside")
        print("\nfitted again %.2f s after the turn (the poll's own step is 0.05 s)"
              % self.seen["phone landscape"]["fitted after"])

    def test_gestures_on_the_game_area_move_nothing(self):
        for name, width, height, seen in self.devices():
            with self.subTest(device=name):
                self.assertIn("page after gestures", seen, "the game never reached play")
                before, after = seen["page before gestures"], seen["page after gestures"]
                self.assertEqual(after[:5], before[:5], "a swipe or a pinch scrolled, zoomed or went back")
                self.assertEqual(after[:2], [0, 0])
                self.assertEqual(after[4], 1)
                # Nor would a browser that starts its gestures before the page hears of them.
                self.assertEqual(after[5], "none", "the game's area leaves touches to the browser")
                self.assertEqual(set(after[6].split()), {"none"})

    def test_the_controls_press_the_players_own_keys(self):
        seen = self.seen.get("own keys", {})
        self.assertTrue(seen.get("banner"), "Start / pause did not start with key_start = s")
        self.assertIn("space fired", seen, "the game never reached play")
        self.assertFalse(seen["space fired"], "Space still fires: the page did not read the settings")
        self.assertTrue(seen.get("fired"), "Fire shot nothing with key_fire = f")

    def test_no_error_in_the_console(self):
        self.assertEqual(self.errors, [])


if __name__ == "__main__":
    unittest.main()
