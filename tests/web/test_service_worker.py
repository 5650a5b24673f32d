# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The service worker: after one visit the site comes up with the network
off, from a cache named with the build's version and id; a new build served
takes over once the page has all its files, keeps its files in a cache of
its own, drops the old one, and the next visit shows the new build."""
import json
import os
import shutil
import tempfile
import time
import unittest

import browser
import webhelper

TIMEOUT = 30
PLAYING = "!!(window.earthguardPage && earthguardPage.current() && earthguardPage.current().calledRun)"
ALL_IN = PLAYING + " && earthguardPage.current().instrumentsReady"
CACHES = "caches.keys()"
NEW_MARK = "<!-- the next build -->"


def build_id(site):
    with open(os.path.join(site, "build.js")) as f:
        return json.loads(f.read().split("=", 1)[1].strip().rstrip(";"))["id"]


class KeptForLater(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="earthguard-site-")
        cls.addClassCleanup(shutil.rmtree, cls.folder, True)
        cls.site = os.path.join(cls.folder, "site")
        shutil.copytree(webhelper.SITE, cls.site)
        cls.server = browser.Server(cls.site)
        cls.addClassCleanup(cls.server.close)
        cls.browser = browser.Browser(autoplay=False)
        cls.addClassCleanup(cls.browser.close)
        cls.page = cls.browser.first_page()
        cls.addClassCleanup(cls.page.close)
        cls.page.send("Page.enable")
        cls.page.send("Network.enable")

    def caches(self):
        return self.page.send("Runtime.evaluate", expression=CACHES, awaitPromise=True,
                              returnByValue=True)["result"].get("value")

    def caches_become(self, wanted):
        """Whether the origin's caches come to be these names (polled)."""
        end = time.monotonic() + TIMEOUT
        while time.monotonic() < end:
            if self.caches() == wanted:
                return True
            self.page.pump(0.1)
        return False

    def controlled(self):
        return self.page.wait_for("!!navigator.serviceWorker.controller", TIMEOUT)

    def network(self, on):
        self.page.send("Network.emulateNetworkConditions", offline=not on, latency=0, downloadThroughput=-1,
                       uploadThroughput=-1)

    def test_offline_then_a_new_build(self):
        page = self.page
        first = "earthguard-1.0.0-%s" % build_id(self.site)
        self.assertTrue(first.startswith("earthguard-"))
        page.send("Page.navigate", url=self.server.url)
        self.assertTrue(page.wait_for(ALL_IN, TIMEOUT), "the game did not load")
        self.assertTrue(self.controlled(), "no service worker took the page")
        self.assertTrue(self.caches_become([first]), "caches: %s" % self.caches())

        with self.subTest("a visit without a network"):
            self.network(False)
            page.send("Page.reload")
            page.pump(0.5)
            self.assertTrue(page.wait_for(ALL_IN + " && !document.getElementById('screen').hidden", TIMEOUT),
                            "the site did not come up offline")
            self.network(True)

        # The next build: another id in its worker, a mark in its page.
        worker = os.path.join(self.site, "sw.js")
        with open(worker) as f:
            text = f.read()
        second = first + "-next"
        with open(worker, "w") as f:
            f.write(text.replace(first, second))
        index = os.path.join(self.site, "index.html")
        with open(index) as f:
            html = f.read()
        with open(index, "w") as f:
            f.write(html.replace("</body>", NEW_MARK + "\n</body>"))
        for compressed in (worker, index):
            for suffix in (".gz", ".br"):
                if os.path.exists(compressed + suffix):
                    os.remove(compressed + suffix)

        with self.subTest("the new build takes over"):
            page.send("Page.reload")
            page.pump(0.5)
            self.assertTrue(page.wait_for(ALL_IN, TIMEOUT))
            self.assertTrue(self.caches_become([second]), "caches: %s" % self.caches())
            page.send("Page.reload")
            page.pump(0.5)
            self.assertTrue(page.wait_for(PLAYING, TIMEOUT))
            self.assertIn(NEW_MARK, page.evaluate("document.documentElement.outerHTML"))


if __name__ == "__main__":
    unittest.main()
