# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Where the web tests find things, and the page-side probes they install.

  EARTHGUARD_WEB_BUILD   the web build's folder (tools/build-web.sh)
  EARTHGUARD_BUILD_DIR   the Linux build, for the reference screenshots and samples
"""
import base64
import glob
import os

import numpy

import harness

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = harness.TOP

WEB_BUILD = os.path.abspath(os.environ.get("EARTHGUARD_WEB_BUILD", os.path.join(TOP, "build-web")))
SITE = os.path.join(WEB_BUILD, "site")


def the_zip(build=WEB_BUILD):
    found = sorted(glob.glob(os.path.join(build, "earthguard-*-web.zip")))
    if len(found) != 1:
        raise RuntimeError("expected one zip in %s, found %s" % (build, found))
    return found[0]


# Run in the page before its own scripts: the time of every picture put on
# a canvas (the game puts one for each frame that changes the picture), kept
# in window.presents, and of every frame's picture the game shows, put or
# not (the canvas driver tells window.earthguardShown), in window.shown.
FRAME_PROBE = """
window.presents = [];
window.shown = [];
window.earthguardShown = function () { window.shown.push(performance.now()); };
(function () {
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function () {
    window.presents.push(performance.now());
    return put.apply(this, arguments);
  };
})();
"""


class CompressingServer:
    """The site as tools/serve-web.sh serves it (precompressed copies, with
    their Content-Encoding), on a free port of 127.0.0.1, until close()."""

    def __init__(self, folder=None):
        import subprocess
        self.process = subprocess.Popen([os.path.join(TOP, "tools", "serve-web.sh"), folder or SITE, "0"],
                                        stdout=subprocess.PIPE, text=True, start_new_session=True)
        line = self.process.stdout.readline()
        self.url = next(word for word in line.split() if word.startswith("http://"))

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=10)
        self.process.stdout.close()


def open_probed(chromium, url, timeout=60):
    """The browser's first page at url with FRAME_PROBE in it, once the game
    has put its first picture on the canvas (or timeout seconds passed)."""
    page = chromium.first_page()
    page.send("Page.enable")
    page.send("Page.addScriptToEvaluateOnNewDocument", source=FRAME_PROBE)
    page.send("Page.navigate", url=url)
    page.wait_for("window.presents && window.presents.length > 0", timeout)
    return page


# A tap on the game's sound output (the gain node its mixer feeds): mono
# samples, with the audio clock's time of the first one.
START_TAP = """
(function () {
  const game = earthguardPage.current();
  const context = game.audioContext;
  const tap = context.createScriptProcessor(4096, 2, 1);
  window.tapped = {chunks: [], start: null, rate: context.sampleRate};
  tap.onaudioprocess = function (event) {
    const l = event.inputBuffer.getChannelData(0), r = event.inputBuffer.getChannelData(1);
    const mono = new Int16Array(l.length);
    for (let i = 0; i < l.length; i++) mono[i] = Math.max(-32768, Math.min(32767, (l[i] + r[i]) * 16384));
    if (window.tapped.start === null) window.tapped.start = event.playbackTime;
    window.tapped.chunks.push(mono);
    event.outputBuffer.getChannelData(0).fill(0);
  };
  game.audioOutput.connect(tap);
  tap.connect(context.destination);
  window.tapNode = tap;
  return context.sampleRate;
})()
"""

# The tap so far as base64 of 16-bit samples, and its start time.
READ_TAP = """
(function () {
  const chunks = window.tapped.chunks;
  let n = 0;
  for (const c of chunks) n += c.length;
  const all = new Int16Array(n);
  let at = 0;
  for (const c of chunks) { all.set(c, at); at += c.length; }
  const bytes = new Uint8Array(all.buffer);
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return [window.tapped.start, btoa(text)];
})()
"""

AUDIO_TIME = "earthguardPage.current().audioContext.currentTime"


def tapped_sound(page):
    """(start time on the audio clock, mono floats in -1..1)."""
    start, data = page.evaluate(READ_TAP)
    samples = numpy.frombuffer(base64.b64decode(data), dtype="<i2").astype(numpy.float64) / 32768.0
    return start, samples


def intervals(times):
    """Frame intervals (ms) of a list of present times, and frames per second."""
    times = numpy.asarray(times)
    gaps = numpy.diff(times)
    fps = (len(times) - 1) / ((times[-1] - times[0]) / 1000.0)
    return gaps, fps


PACE_FRAMES = 10


def pace(times):
    """The loop's own frames per second: the median span of PACE_FRAMES
    frames in a row. A stall of the machine's, which the loop does not catch
    up, lengthens only the spans it falls in, and a span of ten frames is
    long beside the page clock's 0.1 ms steps, which one interval is not."""
    times = numpy.asarray(times)
    spans = times[PACE_FRAMES:] - times[:-PACE_FRAMES]
    return PACE_FRAMES * 1000.0 / float(numpy.median(spans))
