# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Figures of the page on touch devices, in Debian's headless chromium with
touch emulation.

    EARTHGUARD_BUILD_DIR=build EARTHGUARD_WEB_BUILD=build-web \\
        /usr/bin/python3 bench/measure-web-touch.py [touches]

From a touch to the game seeing it: on a 390 x 844 phone (device pixel
ratio 3) in play, TOUCHES touches (100 by default) of Aim left and Aim
right in turn, each held 60 ms, 80 to 160 ms apart (drawn at random, so
that they fall anywhere in a frame). Measured in the page, by its own
clock: from the touch event's time (event.timeStamp, when the browser got
the touch) to the first picture the game shows after the page has handled it
(window.shown, put on the canvas or not). The game reads its keys once a
frame, right after it shows a picture: that picture starts the frame that
reads the touch. The next picture is the first that shows it, also given. The handling itself (from
the event's time to the touch controls' handler) is the third figure, and
the same TOUCHES presses of the Left and Right arrow keys in the same page
the last, for comparison.

The share of the viewport the picture fills, at the phone's and the
tablet's sizes in both orientations and a laptop's window, at device pixel
ratios 1, 1.25, 1.5 and 2, on the title screen.

CPU: all of chromium's processes over 10 s of play (nobody playing; the
picture changes every frame) at a laptop's window, a large desktop window
and the phone, as a share of one core. With --cpu only that, for any web
build (one from before the fit too, for comparison):

    EARTHGUARD_BUILD_DIR=build EARTHGUARD_WEB_BUILD=OTHER_BUILD \
        /usr/bin/python3 bench/measure-web-touch.py --cpu
"""
import os
import random
import runpy
import sys
import time

import numpy

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "lib"))
import browser  # noqa: E402
import touchpage  # noqa: E402
import webhelper  # noqa: E402
from banners import banner_pixels  # noqa: E402
from harness import differing_pixels, pcx_image  # noqa: E402

HOLD = 0.06
GAPS = (0.08, 0.16)
RATIO = 3

# The time of each touch on a control as the browser got it, and when the
# page handled it.
TOUCH_PROBE = webhelper.FRAME_PROBE + """
window.touches = [];
window.keys = [];
window.addEventListener('pointerdown', function (event) {
  if (event.target.closest && event.target.closest('#touch [data-action]'))
    window.touches.push([event.timeStamp, performance.now()]);
}, true);
window.addEventListener('keydown', function (event) {
  window.keys.push([event.timeStamp, performance.now()]);
}, true);
"""

tree_cpu = runpy.run_path(os.path.join(HERE, "measure-web.py"))["tree_cpu"]
CPU_SPAN = 10.0
PLAY_SETTLE = 3.0  # the "Level 1" banner's pause and a second
CPU_SIZES = (("laptop", 1280, 800, 1, False), ("desktop", 2560, 1440, 1, False), ("phone", 390, 844, 3, True))

SIZES = (touchpage.PHONE, touchpage.PHONE_LANDSCAPE, touchpage.TABLET,
         ("tablet landscape", 1180, 820, True), touchpage.LAPTOP)


def percentile(values, p):
    return float(numpy.percentile(numpy.asarray(values), p))


def latencies(page, count):
    fingers = touchpage.Fingers(page)
    name, width, height, touch = touchpage.PHONE
    touchpage.emulate(page, width, height, RATIO, touch)
    touchpage.wait_for_layout(page, width, height, RATIO, touch)
    fingers.tap("Start / pause")
    touchpage.wait_for_picture(page, lambda i: banner_pixels(i) > 20, 10)
    touchpage.wait_for_picture(page, lambda i: banner_pixels(i) == 0, 10)
    page.evaluate("window.touches = []; window.keys = []; window.shown = []")
    draw = random.Random(36)
    for n in range(count):
        fingers.hold("Aim left" if n % 2 else "Aim right", HOLD)
        page.pump(draw.uniform(*GAPS))
    for n in range(count):
        page.hold(*browser.KEYS["ArrowLeft" if n % 2 else "ArrowRight"], HOLD)
        page.pump(draw.uniform(*GAPS))
    page.pump(0.2)
    shown = numpy.asarray(page.evaluate("window.shown"))
    reads, shows, handled, keys = [], [], [], []
    for at, seen in page.evaluate("window.touches"):
        later = shown[shown > seen]
        if len(later) < 2:
            continue
        reads.append(later[0] - at)
        shows.append(later[1] - at)
        handled.append(seen - at)
    for at, seen in page.evaluate("window.keys"):
        later = shown[shown > seen]
        if len(later):
            keys.append(later[0] - at)
    return reads, shows, handled, keys


def shares(page):
    rows = []
    for name, width, height, touch in SIZES:
        for ratio in touchpage.RATIOS:
            touchpage.emulate(page, width, height, ratio, touch)
            layout = touchpage.wait_for_layout(page, width, height, ratio, touch)
            left, top, right, bottom = touchpage.boxes(page)["picture"]
            picture = layout["picture"]
            how = "%d device px a pixel" % picture["scale"] if picture["kind"] == "whole" else \
                "exact fit, drawn at %dx" % picture["drawnAt"] if picture["kind"] == "mirror" else "exact fit, below 1x"
            rows.append((name, width, height, ratio, right - left, bottom - top, how,
                         (right - left) * (bottom - top) / (width * height), (bottom - top) / height,
                         (right - left) / width))
    return rows


def cpu(page, process):
    """(size, fps, share of one core) in play at each of CPU_SIZES."""
    page.hold(*browser.KEYS["Enter"], 0.2)
    page.pump(PLAY_SETTLE)
    rows = []
    for name, width, height, ratio, touch in CPU_SIZES:
        touchpage.emulate(page, width, height, ratio, touch)
        page.pump(1.0)
        page.evaluate("window.shown = []; window.presents = []")
        used = tree_cpu(process.pid)
        start = time.monotonic()
        page.pump(CPU_SPAN)
        used = tree_cpu(process.pid) - used
        elapsed = time.monotonic() - start
        # A build from before window.shown has its puts, one a frame.
        fps = webhelper.intervals(page.evaluate("window.shown.length ? window.shown : window.presents"))[1]
        shown = page.evaluate("window.earthguardFit ? earthguardFit.layout().picture.kind : '1x'")
        rows.append(("%s %d x %d at %g (%s)" % (name, width, height, ratio, shown), fps, 100 * used / elapsed))
    page.hold(*browser.KEYS["Escape"], 0.2)
    page.wait_for("window.earthguardPage.ended ? earthguardPage.ended() : !earthguardPage.current()", 10)
    return rows


def main():
    only_cpu = sys.argv[1:] == ["--cpu"]
    count = int(sys.argv[1]) if len(sys.argv) > 1 and not only_cpu else 100
    server = browser.Server(webhelper.SITE)
    chromium = browser.Browser()
    try:
        page = chromium.first_page()
        page.send("Page.enable")
        name, width, height, touch = touchpage.PHONE
        touchpage.emulate(page, width, height, RATIO, touch)
        page.send("Page.addScriptToEvaluateOnNewDocument", source=TOUCH_PROBE)
        touchpage.navigate(page, server.url)
        title = pcx_image("images/instructions.pcx")
        touchpage.wait_for_picture(page, lambda i: differing_pixels(i, title) == 0, touchpage.TITLE_TIMEOUT)
        for size, fps, share in cpu(page, chromium.process):
            print("%-44s %.2f fps, chromium CPU %.1f %% of one core" % (size, fps, share))
        print()
        if only_cpu:
            return
        page.evaluate("earthguardPage.newGame()")
        touchpage.wait_for_picture(page, lambda i: differing_pixels(i, title) == 0, touchpage.TITLE_TIMEOUT)
        # The shares first: once touched, the page shows the touch
        # controls on the laptop too.
        print("| device | viewport (CSS px) | ratio | picture (CSS px) | drawn | share of the viewport | of its height | of its width |")
        print("|---|---|---|---|---|---|---|---|")
        for name, width, height, ratio, w, h, how, area, tall, wide in shares(page):
            print("| %s | %d × %d | %g | %.0f × %.0f | %s | %.1f %% | %.1f %% | %.1f %% |"
                  % (name, width, height, ratio, w, h, how, 100 * area, 100 * tall, 100 * wide))
        print()
        reads, shows, handled, keys = latencies(page, count)
        print("touches: %d of %d measured, keys: %d" % (len(reads), count, len(keys)))
        for what, values in (("touch to the frame that reads it", reads), ("touch to the picture that shows it", shows),
                             ("touch to the page's handler", handled), ("key to the frame that reads it", keys)):
            print("%-36s median %5.1f ms, p99 %5.1f ms, longest %5.1f ms"
                  % (what, percentile(values, 50), percentile(values, 99), max(values)))
        page.close()
    finally:
        chromium.close()
        server.close()


if __name__ == "__main__":
    main()
