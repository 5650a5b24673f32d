# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The page before and after the first key, in a browser that keeps the
sound until a gesture, as a player's does (no autoplay permission): the
game waits for the gesture instead of taking the held sound for a failure,
so from load to the first key the sound is opened once, the console stays
clean and the title keeps its frames coming; the key starts the sound and
the music. When the sound really goes (its context closed), the sound watch
opens it again."""
import unittest

import browser
import webhelper

TITLE_TIMEOUT = 60
# Longer than the sound watch's stall (1 s) and its retry (1.5 s) together.
IDLE_SECONDS = 4.0
KEY_SECONDS = 0.2
COUNT_CONTEXTS = """
window.contextsMade = 0;
(function () {
  const Made = window.AudioContext;
  window.AudioContext = function (options) { window.contextsMade++; return new Made(options); };
  window.AudioContext.prototype = Made.prototype;
})();
"""
MIXES = """
(function () {
  const game = earthguardPage.current();
  const mix = game._web_mix;
  window.mixes = 0;
  // The runtime puts its own export in place of its first wrapper at the
  // first call: the count goes back in place after each.
  const counted = function () { window.mixes++; const at = mix(); game._web_mix = counted; return at; };
  game._web_mix = counted;
})()
"""
STATE = "earthguardPage.current().audioContext.state"
SOUND_BACK = "the sound had stopped; it plays again"


def console_lines(page):
    lines = []
    for e in page.events("Runtime.consoleAPICalled"):
        lines.append((e["params"]["type"], " ".join(str(a.get("value", a.get("description")))
                                                   for a in e["params"]["args"])))
    for e in page.events("Runtime.exceptionThrown"):
        lines.append(("exception", e["params"]["exceptionDetails"].get("exception", {}).get("description", "")))
    for e in page.events("Log.entryAdded"):
        if e["params"]["entry"]["level"] in ("error", "warning"):
            lines.append((e["params"]["entry"]["level"], e["params"]["entry"]["text"]))
    return lines


class QuietUntilTheFirstKey(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.server = browser.Server(webhelper.SITE)
        cls.addClassCleanup(cls.server.close)
        cls.browser = browser.Browser(autoplay=False)
        cls.addClassCleanup(cls.browser.close)
        cls.page = page = cls.browser.first_page()
        cls.addClassCleanup(page.close)
        for domain in ("Runtime", "Log", "Page"):
            page.send(domain + ".enable")
        page.send("Page.addScriptToEvaluateOnNewDocument", source=webhelper.FRAME_PROBE + COUNT_CONTEXTS)
        page.send("Page.navigate", url=cls.server.url)
        cls.titled = page.wait_for("window.shown.length > 0 && !!earthguardPage.current().audioContext",
                                   TITLE_TIMEOUT)
        page.evaluate(MIXES)
        page.evaluate("window.shown = []")
        page.pump(IDLE_SECONDS)
        cls.idle = page.evaluate("[window.contextsMade, %s, window.mixes, window.shown.length]" % STATE)
        cls.before_key = console_lines(page)
        page.hold(*browser.KEYS["KeyA"], KEY_SECONDS)
        cls.running = page.wait_for("%s === 'running' && window.mixes > 10" % STATE, 10)
        cls.after_key = page.evaluate("[window.contextsMade, document.getElementById('sound').hidden]")
        # The sound gone for real: its context closed under the game.
        page.evaluate("earthguardPage.current().audioContext.close()")
        cls.back = page.wait_for("window.contextsMade === 2 && %s === 'running'" % STATE, 15)
        page.pump(0.5)
        cls.after_loss = console_lines(page)

    def test_the_sound_is_opened_once_and_waits(self):
        self.assertTrue(self.titled, "no title screen")
        made, state, mixes, frames = self.idle
        self.assertEqual(made, 1, "the sound was opened again before the first key")
        self.assertEqual(state, "suspended")
        self.assertEqual(mixes, 0, "something was mixed with the sound held")
        self.assertGreater(frames, IDLE_SECONDS * 60, "the title's frames stalled")

    def test_the_console_is_clean_until_the_first_key(self):
        self.assertTrue(self.titled, "no title screen")
        self.assertEqual(self.before_key, [])

    def test_the_first_key_starts_the_sound(self):
        self.assertTrue(self.running, "the sound did not start with the key")
        self.assertEqual(self.after_key, [1, True])

    def test_a_closed_sound_is_opened_again(self):
        self.assertTrue(self.running, "the sound did not start with the key")
        self.assertTrue(self.back, "the sound did not come back after its context was closed")
        self.assertIn(SOUND_BACK, " ".join(text for _, text in self.after_loss))


if __name__ == "__main__":
    unittest.main()
