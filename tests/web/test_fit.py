# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The picture on the page at phone, tablet and laptop sizes and at device
pixel ratios 1, 1.25, 1.5 and 2, in headless chromium: wholly on the
screen with the touch controls beside or under it, as large as fits, and
with even pixels as the screenshot shows them (a whole multiple of its
pixels in device pixels where twice its size fits; elsewhere drawn at the
whole multiple of its size just over the room and only scaled down); the
laptop without touch controls and with
the picture over 80 % of its height; the fullscreen button, F11, Alt+Enter
and the touch controls' button filling the screen. The shares of the
viewport the picture fills are printed for BENCHMARKS.md. One browser on
the title screen, which stands still."""
import unittest

import numpy
from PIL import Image

import browser
import touchpage
import webhelper
from harness import differing_pixels, pcx_image
from touchpage import PICTURE_H, PICTURE_W, boxes, emulate, screenshot, wait_for_layout

LAPTOP_SHARE = 0.8      # of the window's height, at the least
# A picture scaled down from a whole multiple keeps its pixels even: it comes
# nearer to the picture with every pixel the same size (each averaged over
# the device pixels it covers) than the picture scaled up by whole device
# pixels, some one wide and some two, does: 0.17 to 0.66 of that one's
# distance here (the browser's smoothing is not quite an average).
EVEN_SHARE = 0.75
AREA_STEPS = 4          # the even picture is worked out from this many times the picture
FULL_SCREEN = (1920, 1080)
FULLSCREEN_TIMEOUT = 10

VIEW_IMAGE = "document.getElementById('view').toDataURL('image/png')"


def data_url_image(url):
    import base64
    import io
    return Image.open(io.BytesIO(base64.b64decode(url.split(",", 1)[1]))).convert("RGB")


def region(shot, box, ratio):
    """The screenshot's pixels under a box given in CSS pixels."""
    left, top, right, bottom = (round(v * ratio) for v in box)
    return numpy.asarray(shot, dtype=numpy.int32)[top:bottom, left:right]


def mean_error(a, b):
    return float(numpy.abs(a.astype(numpy.int32) - b.astype(numpy.int32)).mean())


def even_errors(picture, shown):
    """How far the shown picture is from the picture with every pixel the
    same size, and how far the picture scaled up by whole device pixels
    (uneven) is from it."""
    h, w = shown.shape[:2]
    even = numpy.asarray(picture.resize((PICTURE_W * AREA_STEPS, PICTURE_H * AREA_STEPS), Image.NEAREST)
                         .resize((w, h), Image.BOX))
    uneven = numpy.asarray(picture.resize((w, h), Image.NEAREST))
    return mean_error(shown, even), mean_error(uneven, even)


def fullscreen_on(page):
    return page.evaluate("document.fullscreenElement ? document.fullscreenElement.id : ''")


class PictureFits(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.server = browser.Server(webhelper.SITE)
        cls.addClassCleanup(cls.server.close)
        cls.browser = browser.Browser()
        cls.addClassCleanup(cls.browser.close)
        cls.page = cls.browser.first_page()
        cls.addClassCleanup(cls.page.close)
        page = cls.page
        page.send("Page.enable")
        page.send("Page.addScriptToEvaluateOnNewDocument", source=webhelper.FRAME_PROBE)
        touchpage.navigate(page, cls.server.url)
        title = pcx_image("images/instructions.pcx")
        picture, cls.on_title = touchpage.wait_for_picture(page, lambda i: differing_pixels(i, title) == 0,
                                                           touchpage.TITLE_TIMEOUT)
        cls.seen = {}
        if not cls.on_title:
            return
        for name, width, height, touch in touchpage.SIZES:
            for ratio in touchpage.RATIOS:
                cls.seen[name, ratio] = cls.look(picture, width, height, ratio, touch)
        cls.fullscreen = cls.go_fullscreen()

    @classmethod
    def look(cls, picture, width, height, ratio, touch):
        page = cls.page
        emulate(page, width, height, ratio, touch)
        seen = {"layout": wait_for_layout(page, width, height, ratio, touch)}
        if not seen["layout"]:
            return seen
        seen["boxes"] = boxes(page)
        seen["keys shown"] = page.evaluate("getComputedStyle(document.getElementById('keys')).display !== 'none'")
        shot = screenshot(page)
        seen["shot size"] = shot.size
        shown = region(shot, seen["boxes"]["picture"], ratio)
        kind = seen["layout"]["picture"]["kind"]
        if kind == "whole":
            k = seen["layout"]["picture"]["scale"]
            blown_up = numpy.asarray(picture).repeat(k, axis=0).repeat(k, axis=1)
            seen["uneven pixels"] = (int(numpy.count_nonzero(numpy.any(shown != blown_up, axis=2)))
                                     if shown.shape == blown_up.shape else shown.shape)
        else:
            seen["even errors"] = even_errors(picture, shown)
            if kind == "mirror":
                drawn = data_url_image(page.evaluate(VIEW_IMAGE))
                k = seen["layout"]["picture"]["drawnAt"]
                blown_up = picture.resize((PICTURE_W * k, PICTURE_H * k), Image.NEAREST)
                seen["drawn whole"] = drawn.size == blown_up.size and differing_pixels(drawn, blown_up) == 0
        seen["rendering"] = page.evaluate("[getComputedStyle(document.getElementById('screen')).imageRendering,"
                                          " getComputedStyle(document.getElementById('view')).imageRendering]")
        return seen

    @classmethod
    def go_fullscreen(cls):
        """The fullscreen button, F11 and Alt+Enter on a laptop with a
        1920 x 1080 screen, then the touch controls' button on the phone:
        (what is fullscreen, the picture's box, the viewport) after each."""
        page = cls.page
        width, height = FULL_SCREEN
        emulate(page, width, height, 1, False, screen=FULL_SCREEN)
        wait_for_layout(page, width, height, 1, False)
        steps = []

        def after(name, want):
            page.wait_for("(document.fullscreenElement ? 'stage' : '') === %r" % want, FULLSCREEN_TIMEOUT)
            page.wait_for("(function () { const l = earthguardFit.layout(); return !!l &&"
                          " (!!document.fullscreenElement) === (l.fullscreen || false); })()", FULLSCREEN_TIMEOUT)
            steps.append((name, fullscreen_on(page), boxes(page)["picture"], page.evaluate("[innerWidth, innerHeight]")))

        button = boxes(page)["controls"]["Fullscreen"]
        x, y = touchpage.centre(button)
        for kind in ("mousePressed", "mouseReleased"):
            page.send("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=1)
        after("button", "stage")
        page.hold("F11", "F11", 122, 0.1)
        after("F11 again", "")
        page.hold("F11", "F11", 122, 0.1)
        after("F11", "stage")
        enter = browser.KEYS["Enter"]
        page.key("rawKeyDown", "AltLeft", "Alt", 18, modifiers=1)
        page.key("rawKeyDown", *enter, modifiers=1)
        page.key("keyUp", *enter, modifiers=1)
        page.key("keyUp", "AltLeft", "Alt", 18)
        after("Alt+Enter", "")

        name, width, height, touch = touchpage.PHONE
        emulate(page, width, height, 2, touch)
        wait_for_layout(page, width, height, 2, touch)
        touchpage.Fingers(page).tap("Fullscreen")
        after("touch", "stage")
        steps[-1] += (boxes(page)["controls"],)
        page.evaluate("document.exitFullscreen()")
        return steps

    def each(self):
        for name, width, height, touch in touchpage.SIZES:
            for ratio in touchpage.RATIOS:
                yield name, width, height, touch, ratio, self.seen.get((name, ratio), {})

    def test_the_picture_and_the_controls_are_wholly_on_the_screen(self):
        self.assertTrue(self.on_title, "the page never showed the title screen")
        for name, width, height, touch, ratio, seen in self.each():
            with self.subTest(size=name, ratio=ratio):
                self.assertIsNotNone(seen.get("layout"), "the page did not fit itself to the device")
                self.assertEqual(seen["shot size"], (round(width * ratio), round(height * ratio)))
                picture = seen["boxes"]["picture"]
                self.assertTrue(touchpage.inside(picture, width, height), "the picture runs off: %s" % picture)
                for control, box in list(seen["boxes"]["controls"].items()) + list(seen["boxes"]["others"].items()):
                    self.assertTrue(touchpage.inside(box, width, height), "%s runs off" % control)
                    self.assertFalse(touchpage.overlap(box, picture), "%s covers the picture" % control)
                shown = set(seen["boxes"]["controls"])
                if touch:
                    self.assertTrue(set(touchpage.CONTROLS) <= shown, "touch controls missing: %s" % shown)
                else:
                    self.assertEqual(shown, {"Fullscreen"}, "touch controls on a device without touch")
                    self.assertTrue(seen["keys shown"], "no keys listed on a device without touch")

    def test_the_picture_takes_the_largest_size_that_fits(self):
        for name, width, height, touch, ratio, seen in self.each():
            with self.subTest(size=name, ratio=ratio):
                self.assertIn("layout", seen, "the page never showed the title screen")
                area, picture = seen["layout"]["area"], seen["layout"]["picture"]
                room = min(area["w"] / PICTURE_W, area["h"] / PICTURE_H)
                w, h = picture["device"]["w"], picture["device"]["h"]
                if room >= 2:
                    self.assertEqual(picture["kind"], "whole")
                    k = picture["scale"]
                    self.assertEqual((w, h), (PICTURE_W * k, PICTURE_H * k))
                    self.assertLess(room * ratio, k + 1, "a larger whole multiple fits")
                else:
                    self.assertNotEqual(picture["kind"], "whole")
                    # the exact fit: as wide or as high as the room
                    self.assertLessEqual(min(area["w"] * ratio - w, area["h"] * ratio - h), 1)

    def test_the_pixels_are_even(self):
        for name, width, height, touch, ratio, seen in self.each():
            with self.subTest(size=name, ratio=ratio):
                self.assertIn("layout", seen, "the page never showed the title screen")
                kind = seen["layout"]["picture"]["kind"]
                screen_rendering, view_rendering = seen["rendering"]
                if kind == "whole":
                    self.assertEqual(seen["uneven pixels"], 0, "the screenshot is not the picture blown up "
                                     "%d times" % seen["layout"]["picture"]["scale"])
                    self.assertEqual(screen_rendering, "pixelated")
                    continue
                shown, uneven = seen["even errors"]
                self.assertLess(shown, EVEN_SHARE * uneven, "pixels of uneven sizes")
                device = seen["layout"]["picture"]["device"]
                if kind == "mirror":
                    k = seen["layout"]["picture"]["drawnAt"]
                    self.assertTrue(seen["drawn whole"], "#view is not the picture blown up %d times" % k)
                    self.assertLessEqual(device["w"], k * PICTURE_W, "#view is scaled up")
                    self.assertGreater(device["w"], (k - 1) * PICTURE_W, "#view is larger than it need be")
                    self.assertEqual(view_rendering, "auto", "#view is not smoothed as it is scaled down")
                else:
                    self.assertLess(device["w"], PICTURE_W, "the picture is scaled up")
                    self.assertEqual(screen_rendering, "auto")

    def test_a_laptop_window_gives_the_picture_most_of_its_height(self):
        name, width, height, touch = touchpage.LAPTOP
        for ratio in touchpage.RATIOS:
            with self.subTest(ratio=ratio):
                seen = self.seen.get((name, ratio), {})
                self.assertIn("boxes", seen, "the page never showed the title screen")
                box = seen["boxes"]["picture"]
                self.assertGreaterEqual(box[3] - box[1], LAPTOP_SHARE * height)

    def test_shares_of_the_viewport(self):
        """The figures for BENCHMARKS.md; the checks are the tests above."""
        print()
        for name, width, height, touch, ratio, seen in self.each():
            if "boxes" not in seen:
                continue
            left, top, right, bottom = seen["boxes"]["picture"]
            picture = seen["layout"]["picture"]
            print("%-16s %4d x %-4d at %.2f: picture %7.1f x %-6.1f CSS px (%s%s), %4.1f %% of the viewport, "
                  "%4.1f %% of its height, %4.1f %% of its width"
                  % (name, width, height, ratio, right - left, bottom - top, picture["kind"],
                     " %d" % picture["scale"] if picture["kind"] == "whole" else "",
                     100 * (right - left) * (bottom - top) / (width * height),
                     100 * (bottom - top) / height, 100 * (right - left) / width))

    def test_fullscreen_fills_the_screen(self):
        self.assertTrue(self.on_title, "the page never showed the title screen")
        wants = {"button": "stage", "F11 again": "", "F11": "stage", "Alt+Enter": "", "touch": "stage"}
        for step in self.fullscreen:
            name, on, picture, viewport = step[:4]
            with self.subTest(step=name):
                self.assertEqual(on, wants[name], "fullscreen is not as it should be")
                if not on:
                    continue
                width, height = viewport
                self.assertTrue(touchpage.inside(picture, width, height))
                # As tall or as wide as the screen (within a device pixel).
                self.assertLessEqual(min(width - (picture[2] - picture[0]), height - (picture[3] - picture[1])), 1)
                if name == "touch":
                    controls = step[4]
                    self.assertTrue(set(touchpage.CONTROLS) <= set(controls), "touch controls gone in fullscreen")
                    for control, box in controls.items():
                        self.assertFalse(touchpage.overlap(box, picture), "%s covers the picture" % control)
        self.assertEqual([s[0] for s in self.fullscreen], list(wants))


if __name__ == "__main__":
    unittest.main()
