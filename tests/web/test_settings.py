# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The page's volume control and mute button: the volumes go to the game
and into its settings file, whose text the browser keeps in local storage
under the file's name with the file's keys; after a reload the game plays
with them, the controls show them, and the mute holds."""
import unittest

import browser
import webhelper

TIMEOUT = 60
GAME = "earthguardPage.current()"
RUNNING = "!!(window.earthguardPage && %s && %s.calledRun)" % (GAME, GAME)
KEPT = "localStorage.getItem('earthguard.cfg')"


def set_slider(page, element, value):
    page.evaluate("(function () { const s = document.getElementById('%s'); s.value = '%d';"
                  " s.dispatchEvent(new Event('input')); })()" % (element, value))


class KeptInTheBrowser(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.server = browser.Server(webhelper.SITE)
        cls.addClassCleanup(cls.server.close)
        cls.browser = browser.Browser(autoplay=False)
        cls.addClassCleanup(cls.browser.close)
        cls.page = page = cls.browser.first_page()
        cls.addClassCleanup(page.close)
        page.send("Page.enable")
        page.send("Page.navigate", url=cls.server.url)
        cls.started = page.wait_for(RUNNING, TIMEOUT)
        cls.first = page.evaluate(KEPT)
        set_slider(page, "music-volume", 90)
        set_slider(page, "effects-volume", 170)
        page.evaluate("document.getElementById('mute').click()")
        cls.kept = page.evaluate(KEPT)
        page.send("Page.reload")
        page.pump(0.5)
        cls.restarted = page.wait_for(RUNNING + " && !!%s.audioOutput" % GAME, TIMEOUT)
        cls.after = page.evaluate(
            "[%s._web_music_volume(), %s._web_effects_volume(), document.getElementById('music-volume').value,"
            " document.getElementById('effects-volume').value, %s.audioOutput.gain.value,"
            " document.getElementById('mute').getAttribute('aria-pressed')]" % (GAME, GAME, GAME))

    def test_nothing_is_kept_before_a_change(self):
        self.assertTrue(self.started, "the game did not start")
        self.assertIsNone(self.first)

    def test_the_settings_text_holds_the_files_keys(self):
        self.assertTrue(self.started, "the game did not start")
        lines = [l.replace(" ", "") for l in (self.kept or "").splitlines()]
        self.assertIn("music_volume=90", lines)
        self.assertIn("effects_volume=170", lines)
        self.assertIn("sound=on", lines)

    def test_the_volumes_and_the_mute_survive_a_reload(self):
        self.assertTrue(self.restarted, "the game did not start again")
        self.assertEqual(self.after, [90, 170, "90", "170", 0, "true"])


if __name__ == "__main__":
    unittest.main()
