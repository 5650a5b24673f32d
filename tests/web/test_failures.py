# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""A download that fails says so in the page, with a button that tries
again: the title's package answered with 404, the music's package cut off
by the network, and a browser without WebAssembly. The bar is never left
standing, and the retry brings the game."""
import time
import unittest

import browser
import webhelper

TIMEOUT = 30
MESSAGE = "document.getElementById('failure') && document.getElementById('failure').textContent"
BAR_SHOWN = "!document.getElementById('loading').hidden"
RETRY = "document.querySelector('#failure button').click()"


class FailedDownloads(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.browser = browser.Browser(autoplay=False)
        cls.addClassCleanup(cls.browser.close)

    def open(self, failing, how, script=None):
        """A fresh tab in which the first request for each file named in
        failing gets `how` (an HTTP status or a network error's name). Each
        from a server of its own: another origin, which no earlier test's
        service worker serves from its cache."""
        server = browser.Server(webhelper.SITE)
        self.addCleanup(server.close)
        page = self.browser.new_page()
        self.addCleanup(page.close)
        page.send("Page.enable")
        page.send("Network.enable")
        page.send("Network.setCacheDisabled", cacheDisabled=True)
        if script:
            page.send("Page.addScriptToEvaluateOnNewDocument", source=script)
        page.send("Fetch.enable", patterns=[{"urlPattern": "*" + name} for name in failing])
        page.send("Page.navigate", url=server.url)
        left = set(failing)
        end = time.monotonic() + TIMEOUT
        while left and time.monotonic() < end:
            page.pump(0.05)
            for e in page.events("Fetch.requestPaused"):
                name = e["params"]["request"]["url"].rsplit("/", 1)[1]
                if name in left:
                    left.discard(name)
                    if isinstance(how, int):
                        page.send("Fetch.fulfillRequest", requestId=e["params"]["requestId"], responseCode=how,
                                  body="")
                    else:
                        page.send("Fetch.failRequest", requestId=e["params"]["requestId"], errorReason=how)
                else:
                    page.send("Fetch.continueRequest", requestId=e["params"]["requestId"])
        page.send("Fetch.disable")
        return page

    def test_a_missing_data_file_says_so_and_the_retry_brings_the_title(self):
        page = self.open(["earthguard.data"], 404)
        message = page.wait_for(MESSAGE, TIMEOUT)
        self.assertIn("earthguard.data", message or "")
        self.assertIn("404", message)
        self.assertFalse(page.evaluate(BAR_SHOWN), "the loading bar is still up")
        self.assertEqual(page.evaluate("document.querySelector('#failure button').textContent"), "Try again")
        page.evaluate(RETRY)
        self.assertTrue(page.wait_for("!!earthguardPage.current() && earthguardPage.current().calledRun && "
                                      "!document.getElementById('screen').hidden", TIMEOUT))
        self.assertFalse(page.evaluate("!!document.getElementById('failure')"))

    def test_the_music_cut_off_says_so_and_the_retry_brings_it(self):
        page = self.open(["earthguard-music.data"], "InternetDisconnected")
        message = page.wait_for(MESSAGE, TIMEOUT)
        self.assertIn("earthguard-music.data", message or "")
        self.assertFalse(page.evaluate("earthguardPage.current().instrumentsReady"))
        page.evaluate(RETRY)
        self.assertTrue(page.wait_for("earthguardPage.current().instrumentsReady", TIMEOUT))

    def test_a_browser_without_webassembly_says_so(self):
        page = self.open([], 0, script="delete window.WebAssembly;")
        message = page.wait_for(MESSAGE, TIMEOUT)
        self.assertIn("WebAssembly", message or "")
        self.assertFalse(page.evaluate(BAR_SHOWN), "the loading bar is still up")
        self.assertTrue(page.evaluate("!!document.querySelector('#failure button')"))


if __name__ == "__main__":
    unittest.main()
