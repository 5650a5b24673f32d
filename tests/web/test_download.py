# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""What a new player's browser downloads, as tools/serve-web.sh serves the
site (each file's precompressed copy with its Content-Encoding): at most
3 MB before the title screen shows, at most 8 MB for the whole game, the
music's package only behind the title; the game's types and encodings as
served; and the two packages holding the title's instruments and the rest."""
import json
import os
import struct
import sys
import unittest

import browser
import webhelper

FIRST_BYTES = 3e6
WHOLE_BYTES = 8e6
TIMEOUT = 60
sys.path.insert(0, os.path.join(webhelper.TOP, "tools", "build"))
import trimpatches  # noqa: E402


def unpack(path):
    with open(path, "rb") as f:
        data = f.read()
    length = struct.unpack_from("<I", data)[0]
    return [name for name, _ in json.loads(data[4:4 + length])["files"]]


class FirstVisit(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.server = webhelper.CompressingServer()
        cls.addClassCleanup(cls.server.close)
        cls.browser = browser.Browser(autoplay=False)
        cls.addClassCleanup(cls.browser.close)
        page = cls.browser.first_page()
        cls.addClassCleanup(page.close)
        page.send("Network.enable")
        page.send("Page.enable")
        page.send("Page.addScriptToEvaluateOnNewDocument", source=webhelper.FRAME_PROBE)
        page.send("Page.navigate", url=cls.server.url)
        cls.titled = page.wait_for("window.presents && window.presents.length > 0", TIMEOUT)
        cls.music = bool(page.wait_for("earthguardPage.current().instrumentsReady", TIMEOUT))
        cls.title_time = page.evaluate("performance.timeOrigin + window.presents[0]") / 1000.0
        page.pump(0.5)
        sent = {e["params"]["requestId"]: e["params"] for e in page.events("Network.requestWillBeSent")}
        cls.responses = {}
        cls.bytes = {}
        cls.sent_at = {}
        for e in page.events("Network.responseReceived"):
            name = e["params"]["response"]["url"].rsplit("/", 1)[1]
            cls.responses[name] = e["params"]["response"]
            cls.sent_at[name] = sent[e["params"]["requestId"]]["wallTime"]
            cls.bytes[e["params"]["requestId"]] = name
        cls.sizes = {}
        for e in page.events("Network.loadingFinished"):
            name = cls.bytes.get(e["params"]["requestId"])
            cls.sizes[name] = cls.sizes.get(name, 0) + e["params"]["encodedDataLength"]
        cls.whole = sum(cls.sizes.values())
        cls.before_title = sum(n for name, n in cls.sizes.items() if cls.sent_at.get(name, 0) < cls.title_time)

    def test_the_title_comes_within_3_mb(self):
        self.assertTrue(self.titled, "no title screen")
        print("\nbefore the title: %d bytes" % self.before_title)
        self.assertIn("earthguard.data", self.sizes)
        self.assertLessEqual(self.before_title, FIRST_BYTES)

    def test_the_whole_game_within_8_mb(self):
        self.assertTrue(self.music, "the music's package never came")
        print("\nthe whole game: %d bytes" % self.whole)
        self.assertLessEqual(self.whole, WHOLE_BYTES)

    def test_the_music_comes_behind_the_title(self):
        self.assertTrue(self.music, "the music's package never came")
        self.assertGreater(self.sent_at["earthguard-music.data"], self.title_time)
        self.assertLess(self.sent_at["earthguard.data"], self.title_time)

    def test_sent_compressed_with_their_types(self):
        for name, kind in (("earthguard.wasm", "application/wasm"), ("earthguard.data", "application/octet-stream"),
                           ("earthguard.js", "text/javascript"), ("earthguard-music.data", "application/octet-stream")):
            with self.subTest(file=name):
                headers = {k.lower(): v for k, v in self.responses[name]["headers"].items()}
                self.assertEqual(headers["content-type"], kind)
                self.assertIn(headers.get("content-encoding"), ("br", "gzip"))


class Packages(unittest.TestCase):
    """The title's package holds the title's instruments with an index of
    those, the music's package the rest and the whole index."""

    def test_the_title_track_finds_its_instruments_in_the_first_package(self):
        title = unpack(os.path.join(webhelper.SITE, "earthguard.data"))
        music = unpack(os.path.join(webhelper.SITE, "earthguard-music.data"))
        self.assertFalse(set(title) & set(music) - {"patches.cfg"})
        data = os.path.join(webhelper.WEB_BUILD, "data")
        with open(os.path.join(data, "patches.cfg")) as f:
            index = trimpatches.read_index(f.read())
        played = trimpatches.notes_played([os.path.join(data, "sounds", "background", "intro.mid")])
        for instrument in played:
            self.assertIn(index[instrument], title)
        for name in index.values():
            self.assertIn(name, set(title) | set(music))
        self.assertTrue(any(n.startswith("freepats/") for n in music), "nothing left for behind the title")


if __name__ == "__main__":
    unittest.main()
