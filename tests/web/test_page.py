# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The web build's site in Debian's chromium, headless, over a local HTTP
server: the title canvas against the Linux build's title, Enter into play
through the "Level 1" banner, the turret on its keys (the letters by their
labels, on a French layout too), a shot heard on a tap
of the page's sound output, the frame rate at every picture put on the
canvas, a hidden tab and a lost focus holding play, Esc ending the game and a new one
starting from the page, and no error in the console all the while. One
browser plays the whole scene; each test checks one part of it. A second
browser, without the autoplay permission, shows the autoplay rule."""
import time
import unittest

import numpy

import browser
import webhelper
from webhelper import harness

from banners import BANNER_BOX
from listening import CLEARER, MATCH, SOUND_LEVEL
from turret import LEFT, RIGHT, STILL, TURRET_STEP, find_turret

TITLE_TIMEOUT = 60
TARGET_FPS = 70.0
FPS_TOLERANCE = 1.0
# The frame rate is read over this long on each screen, after its first second.
RATE_SECONDS = 10.0
SETTLE_SECONDS = 1.0
HIDDEN_SECONDS = 2.0
KEY_SECONDS = 0.2  # several frames of the game see a key held this long
LOADING_BYTES_PER_SECOND = 8e6  # a slow line: the data take about 2 s
# Notes each text the loading line shows, as the page shows it: a test that
# polled for it would miss the steps a busy machine let go by between looks.
NOTE_PROGRESS = """
window.earthguardProgressSeen = [];
document.addEventListener('DOMContentLoaded', function () {
  const line = document.getElementById('progress-text');
  const seen = window.earthguardProgressSeen;
  const note = function () {
    if (line.textContent && seen[seen.length - 1] !== line.textContent) {
      seen.push(line.textContent);
    }
  };
  note();
  new MutationObserver(note).observe(line, {childList: true, characterData: true, subtree: true});
});
"""
# The turret's keys as a browser sends them on a French (AZERTY) keyboard,
# (code, key, keyCode, which way the turret goes): a letter counts by its
# label, as on the desktop (tests/e2e/test_layouts.py), a digit by its place.
# Held in this order for LAYOUT_HOLD each, the turret stays on the stretch
# of level ground that D and A have driven it over.
AZERTY_KEYS = [
    ("KeyD", "d", 68, RIGHT),
    ("KeyA", "q", 81, STILL),    # where QWERTY has A
    ("KeyQ", "a", 65, LEFT),     # where QWERTY has Q
    ("Digit2", "é", 50, RIGHT),
    ("Digit1", "&", 49, LEFT),
]
LAYOUT_HOLD = 0.2


def wait_for_image(page, reference, timeout):
    """Whether the canvas comes to show exactly this picture."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if harness.differing_pixels(page.canvas_image(), reference) == 0:
            return True
        page.pump(0.1)
    return False


def linux_title():
    """The title screen of the Linux build, in its own X server."""
    display = harness.Display()
    import tempfile
    folder = tempfile.mkdtemp()
    game = harness.Game(display.env(**harness.silent_alsa_env(folder)))
    try:
        title = harness.pcx_image("images/instructions.pcx")
        shown = harness.wait_until(lambda: harness.differing_pixels(display.screenshot(), title) == 0, timeout=20)
        return display.screenshot() if shown else None
    finally:
        game.kill()
        display.close()


def console_errors(page):
    """Errors the page reported: console.error, uncaught exceptions, and the
    browser's own log entries of level error (a failed load, for one)."""
    errors = []
    for e in page.events("Runtime.consoleAPICalled"):
        if e["params"]["type"] in ("error", "assert"):
            errors.append(" ".join(str(a.get("value", a.get("description"))) for a in e["params"]["args"]))
    for e in page.events("Runtime.exceptionThrown"):
        errors.append(e["params"]["exceptionDetails"].get("exception", {}).get("description", "exception"))
    for e in page.events("Log.entryAdded"):
        if e["params"]["entry"]["level"] == "error":
            errors.append(e["params"]["entry"]["text"])
    return errors


class GameInTheBrowser(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.reference = linux_title()
        cls.server = browser.Server(webhelper.SITE)
        cls.browser = browser.Browser()
        cls.errors = []
        try:
            cls.page = cls.browser.first_page()
            try:
                cls.play_scene()
            finally:
                cls.errors += console_errors(cls.page)
                cls.page.close()
        finally:
            # also when no page could be had: no browser left running
            cls.browser.close()
            cls.server.close()

    @classmethod
    def hold(cls, name, seconds=KEY_SECONDS):
        cls.page.hold(*browser.KEYS[name], seconds)

    @classmethod
    def presents_over(cls, seconds):
        """The times of the frames' pictures over a span, after a settling
        second: every one the game shows, put on the canvas or (a still
        title) not."""
        cls.page.pump(SETTLE_SECONDS)
        cls.page.evaluate("window.shown = []")
        cls.page.pump(seconds)
        return cls.page.evaluate("window.shown")

    @classmethod
    def play_scene(cls):
        page = cls.page
        cls.title = cls.banner = cls.play = cls.driven = cls.aimed = None
        cls.ended = cls.again = False
        for domain in ("Runtime", "Log", "Page"):
            page.send(domain + ".enable")
        page.send("Page.addScriptToEvaluateOnNewDocument", source=webhelper.FRAME_PROBE)
        page.send("Page.navigate", url=cls.server.url)
        title = harness.pcx_image("images/instructions.pcx")
        if not (page.wait_for("!!window.earthguardPage", TITLE_TIMEOUT) and
                wait_for_image(page, title, TITLE_TIMEOUT)):
            return
        cls.title = page.canvas_image()
        cls.rate = page.evaluate(webhelper.START_TAP)
        cls.title_presents = cls.presents_over(RATE_SECONDS)
        cls.title_sound_end = page.evaluate(webhelper.AUDIO_TIME)

        cls.hold("Enter")
        page.pump(0.3)
        cls.banner = page.canvas_image()
        page.pump(2.5)                      # the banner's pause
        cls.play = page.canvas_image()
        cls.play_presents = cls.presents_over(RATE_SECONDS)

        # The turret starts unturned on the level ground, which it keeps
        # through these moves (D about 28 frames right at speed 2, A about
        # 14 left), so the unturned turret's picture finds it.
        before = page.canvas_image()
        cls.hold("KeyD", 0.4)
        page.pump(0.1)
        cls.driven = (before, page.canvas_image())
        # A pressed, then Ctrl, A let go with Ctrl still held: the turret stops.
        left, ctrl = browser.KEYS["KeyA"], browser.KEYS["ControlLeft"]
        page.key("keyDown", *left)
        page.pump(0.2)
        page.key("rawKeyDown", *ctrl, modifiers=2)
        page.key("keyUp", *left, modifiers=2)
        page.pump(0.1)
        page.key("keyUp", *ctrl)
        page.pump(0.1)
        cls.released = page.canvas_image()
        page.pump(0.5)
        cls.released_later = page.canvas_image()
        cls.azerty = []
        for code, key, keycode, _ in AZERTY_KEYS:
            before = page.canvas_image()
            page.hold(code, key, keycode, LAYOUT_HOLD)
            page.pump(0.1)
            cls.azerty.append((before, page.canvas_image()))

        cls.hold("ArrowRight", 0.3)
        page.pump(0.1)
        cls.aimed = page.canvas_image()
        cls.hold("ArrowLeft", 0.3)

        page.pump(0.5)
        cls.space = page.evaluate(webhelper.AUDIO_TIME)
        cls.hold("Space", 0.1)
        page.pump(1.5)
        cls.sound = webhelper.tapped_sound(page)

        other = cls.browser.new_page()
        other.send("Page.bringToFront")
        page.pump(0.5)
        cls.hidden_state = page.evaluate("document.visibilityState")
        cls.hidden_start = page.canvas_image()
        page.pump(HIDDEN_SECONDS)
        cls.hidden_end = page.canvas_image()
        page.send("Page.bringToFront")
        page.pump(1.0)
        cls.back = page.canvas_image()
        other.send("Page.close")
        other.close()

        # Headless chromium moves no focus between its windows: the page's
        # own blur and focus events stand in for the window manager's.
        page.evaluate("window.dispatchEvent(new FocusEvent('blur'))")
        page.pump(0.5)
        cls.blurred_start = page.canvas_image()
        page.pump(HIDDEN_SECONDS)
        cls.blurred_end = page.canvas_image()
        page.evaluate("window.dispatchEvent(new FocusEvent('focus'))")
        page.pump(1.0)
        cls.refocused = page.canvas_image()

        cls.hold("Escape")
        cls.ended = bool(page.wait_for("earthguardPage.ended()", 15))
        cls.hold("Enter")
        cls.again = wait_for_image(page, title, TITLE_TIMEOUT)

    def test_title_canvas_matches_the_linux_build(self):
        self.assertIsNotNone(self.reference, "the Linux build showed no title screen")
        self.assertIsNotNone(self.title, "the page never showed the title screen")
        self.assertEqual(harness.differing_pixels(self.title, self.reference), 0)

    def test_enter_shows_the_level_1_banner_then_play(self):
        self.assertIsNotNone(self.banner, "no title screen to press Enter on")
        background = harness.pcx_image("images/background.pcx")
        difference = numpy.any(numpy.asarray(self.banner) != numpy.asarray(background), axis=2)
        x0, y0, x1, y1 = BANNER_BOX
        inside = numpy.count_nonzero(difference[y0:y1, x0:x1])
        self.assertGreater(inside, 20, "no text in the banner's place")
        self.assertEqual(numpy.count_nonzero(difference) - inside, 0, "more than the banner on the background")
        title = harness.pcx_image("images/instructions.pcx")
        self.assertGreater(harness.differing_pixels(self.play, title), 640 * 592 // 2)
        self.assertGreater(harness.differing_pixels(self.play, self.banner), 0, "still the banner")

    def test_keys_drive_and_aim_the_turret(self):
        self.assertIsNotNone(self.driven, "the game never reached play")
        (x0, wrong0), (x1, wrong1) = (find_turret(image) for image in self.driven)
        self.assertLess(wrong0, 0.05, "no turret found in play")
        self.assertGreater(x1, x0 + 10, "D did not drive the turret right")
        x2, wrong2 = find_turret(self.aimed)
        self.assertGreater(wrong2, wrong0 + 0.05, "the arrow key did not turn the turret")

    def test_a_key_let_go_with_ctrl_held_is_up(self):
        self.assertIsNotNone(self.driven, "the game never reached play")
        x0, wrong0 = find_turret(self.released)
        x1, wrong1 = find_turret(self.released_later)
        self.assertLess(max(wrong0, wrong1), 0.05, "the turret left the level ground: A stuck down?")
        self.assertEqual(x1, x0, "the turret still drives: A is stuck down")

    def test_letters_count_by_their_labels_and_digits_by_their_places(self):
        self.assertIsNotNone(self.driven, "the game never reached play")
        for (code, key, _, way), images in zip(AZERTY_KEYS, self.azerty):
            with self.subTest(code=code, key=key):
                (x0, wrong0), (x1, wrong1) = (find_turret(image) for image in images)
                self.assertLess(max(wrong0, wrong1), 0.05, "no turret on the level ground")
                moved = x1 - x0
                if way == STILL:
                    self.assertLess(abs(moved), TURRET_STEP, "the key labelled %s moved the turret" % key)
                else:
                    self.assertGreater(moved * way, TURRET_STEP, "the key labelled %s at %s did not drive %s (moved %d)"
                                       % (key, code, "left" if way == LEFT else "right", moved))

    def test_space_fires_and_the_shot_is_heard(self):
        self.assertIsNotNone(self.driven, "the game never reached play")
        self.assertEqual(self.rate, harness.CAPTURE_RATE)
        start, sound = self.sound
        title_end = self.title_sound_end - start
        self.assertGreater(harness.rms(sound, title_end - 2.0, title_end), SOUND_LEVEL,
                           "silence on the title screen: no intro music")
        at = self.space - start
        shot = harness.wav("sounds/gun/shot.wav")
        before = harness.best_match(sound, at - 1.5, at - 0.5, shot)
        after = harness.best_match(sound, at - 0.5, at + 1.0, shot)
        print("\nshot's match before Space %.2f, after %.2f" % (before, after))
        self.assertGreater(after, MATCH, "the shot is not in the page's sound")
        self.assertLess(before, after - CLEARER, "a shot before Space was pressed")

    def test_70_frames_a_second(self):
        """The loop's pace is held here. The mean rate, which counts the
        machine's stalls too, and how evenly the frames come (the p99
        interval) are the machine's to decide as much as the game's: they
        are printed for BENCHMARKS.md."""
        self.assertIsNotNone(self.play, "the game never reached play")
        for phase, presents in (("title", self.title_presents), ("play", self.play_presents)):
            with self.subTest(phase=phase):
                gaps, fps = webhelper.intervals(presents)
                pace = webhelper.pace(presents)
                p99 = float(numpy.percentile(gaps, 99))
                print("\n%s: %d frames, pace %.2f fps, mean %.2f fps, interval median %.2f ms, p99 %.2f ms, "
                      "longest %s ms" % (phase, len(presents), pace, fps, float(numpy.median(gaps)), p99,
                                         ", ".join("%.1f" % g for g in sorted(gaps)[-3:])))
                self.assertAlmostEqual(pace, TARGET_FPS, delta=FPS_TOLERANCE)

    def test_a_hidden_tab_holds_play(self):
        self.assertIsNotNone(self.driven, "the game never reached play")
        self.assertEqual(self.hidden_state, "hidden")
        self.assertEqual(harness.differing_pixels(self.hidden_start, self.hidden_end), 0,
                         "the game went on while its tab was hidden")
        self.assertGreater(harness.differing_pixels(self.hidden_end, self.back), 0,
                           "the game did not go on once its tab was shown again")

    def test_losing_the_focus_holds_play(self):
        self.assertIsNotNone(self.driven, "the game never reached play")
        self.assertEqual(harness.differing_pixels(self.blurred_start, self.blurred_end), 0,
                         "the game went on without the focus")
        self.assertGreater(harness.differing_pixels(self.blurred_end, self.refocused), 0,
                           "the game did not go on with the focus back")

    def test_esc_ends_the_game_and_the_page_starts_a_new_one(self):
        self.assertIsNotNone(self.driven, "the game never reached play")
        self.assertTrue(self.ended, "the page offered no new game after Esc")
        self.assertTrue(self.again, "Enter on the page did not bring a new game's title screen")

    def test_no_error_in_the_console(self):
        self.assertEqual(self.errors, [])


class PageAroundTheGame(unittest.TestCase):
    """The page itself, in a browser without the autoplay permission and on
    a slow connection: the loading progress, the autoplay rule and the keys
    kept from scrolling the page (test_fit.py has the canvas's scale)."""

    @classmethod
    def setUpClass(cls):
        cls.server = browser.Server(webhelper.SITE)
        cls.addClassCleanup(cls.server.close)
        cls.browser = browser.Browser(autoplay=False)
        cls.addClassCleanup(cls.browser.close)
        cls.load_slowly()

    @classmethod
    def load_slowly(cls):
        """The page over the slow connection, with the texts its loading line
        showed until the title came up."""
        cls.page = cls.browser.first_page()
        cls.addClassCleanup(cls.page.close)
        page = cls.page
        page.send("Network.enable")
        page.send("Network.setCacheDisabled", cacheDisabled=True)
        page.send("Network.emulateNetworkConditions", offline=False, latency=0,
                  downloadThroughput=LOADING_BYTES_PER_SECOND, uploadThroughput=-1)
        page.send("Page.enable")  # without it, chromium runs no script added for new documents
        page.send("Page.addScriptToEvaluateOnNewDocument", source=NOTE_PROGRESS)
        page.send("Page.navigate", url=cls.server.url)
        page.wait_for("!!window.earthguardPage && !document.getElementById('screen').hidden", TITLE_TIMEOUT)
        cls.progress = page.evaluate("window.earthguardProgressSeen") or []
        page.send("Network.emulateNetworkConditions", offline=False, latency=0,
                  downloadThroughput=-1, uploadThroughput=-1)

    def resize(self, width, height):
        self.page.send("Emulation.setDeviceMetricsOverride", width=width, height=height,
                       deviceScaleFactor=1, mobile=False)
        self.page.pump(0.3)

    def test_loading_shows_progress_with_the_size(self):
        import os
        total = sum(os.path.getsize(os.path.join(webhelper.SITE, name))
                    for name in ("earthguard.wasm", "earthguard.data"))
        wanted = " of %.1f MB" % (total / 1e6)
        sizes = [t for t in self.progress if t.startswith("Loading ") and t.endswith(wanted)]
        self.assertGreater(len(sizes), 2, "progress seen: %s" % self.progress)
        self.assertNotEqual(sizes[0], sizes[-1], "the progress did not move")

    def test_the_page_is_titled_earthguard(self):
        self.assertEqual(self.page.evaluate("document.title"), "Earthguard")
        self.assertEqual(self.page.evaluate("document.querySelector('h1').textContent"), "Earthguard")

    def test_sound_starts_with_the_first_key_press(self):
        state = "earthguardPage.current().audioContext.state"
        page = self.page
        self.assertTrue(page.wait_for("!!(earthguardPage.current() && earthguardPage.current().audioContext)", 30))
        self.assertEqual(page.evaluate(state), "suspended")
        self.assertFalse(page.evaluate("document.getElementById('sound').hidden"), "no line on how to turn sound on")
        page.hold(*browser.KEYS["KeyA"], KEY_SECONDS)
        self.assertEqual(page.wait_for(state + " === 'running' && " + state, 10), "running")
        self.assertTrue(page.wait_for("document.getElementById('sound').hidden", 5), "the line stays")

    def test_space_and_the_arrows_do_not_scroll_the_page(self):
        self.addCleanup(self.page.send, "Emulation.clearDeviceMetricsOverride")
        self.resize(800, 400)
        # The page fits the window by itself: more below it would scroll.
        self.page.evaluate("document.body.appendChild(Object.assign(document.createElement('div'),"
                           " {id: 'below', style: 'flex: none; height: 1000px'}))")
        self.addCleanup(self.page.evaluate, "document.getElementById('below').remove()")
        self.assertGreater(self.page.evaluate("document.documentElement.scrollHeight"), 400)
        for name in ("Space", "ArrowDown", "ArrowRight"):
            with self.subTest(key=name):
                self.page.hold(*browser.KEYS[name], KEY_SECONDS)
                self.page.pump(0.2)
                self.assertEqual(self.page.evaluate("[window.scrollX, window.scrollY]"), [0, 0])


if __name__ == "__main__":
    unittest.main()
