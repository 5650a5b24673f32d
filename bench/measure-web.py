# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Figures of the web build in Debian's headless chromium, against the
desktop game in the same run.

    EARTHGUARD_BUILD_DIR=build EARTHGUARD_WEB_BUILD=build-web \\
        /usr/bin/python3 bench/measure-web.py [runs] [--script-processor]

--script-processor takes the AudioWorklet away from the page, which then
plays its sound through the ScriptProcessorNode (the fallback).

Download: what the browser transfers (compressed, as tools/serve-web.sh
serves the site) before the title's first picture and in all, by the
DevTools protocol's Network events.

Time to the title: a fresh browser profile each run (nothing cached), the
page opened from tools/serve-web.sh, until the first picture is put on the
canvas (it is the title screen), by the page's own clock from the start of
the navigation.

Screens: a browser without the autoplay permission, as a player's: 10 s of
the title before any key (the sound held back), a key, 10 s of the title
with the sound, Enter, 10 s of play, P, 10 s of the pause, then 10 s with
the tab hidden behind another. For each: the CPU time of all of
chromium's processes as a share of one core, the frames' pictures shown
(p99 of their intervals; put on the canvas or not) and the mixes of the
sound (the spacing of the calls that fill the audio's buffers). The
desktop game (BUILD_DIR/earthguard in its own Xvfb, sound to ALSA's null
device) runs the same title, play and pause right after, and its CPU is
printed beside.

Frame cost: bench/frame_cost_probe.cpp, the busiest frame with the standard
clock only, as WebAssembly in a page (built here in the web build's game
folder) and natively (the Linux build's frame_cost_probe), one after the other.
"""
import os
import statistics
import subprocess
import sys
import time

import numpy

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "lib"))
import browser  # noqa: E402
import harness  # noqa: E402
import webhelper  # noqa: E402

SPAN = 10.0
SETTLE = 2.0
KEY = 0.2
# The times of the calls that fill the sound's buffers.
MIX_PROBE = """
(function () {
  const game = earthguardPage.current();
  const mix = game._web_mix;
  window.mixes = [];
  // The runtime puts its own export in place of its first wrapper at the
  // first call: the probe goes back in place after each.
  const timed = function () { window.mixes.push(performance.now()); const at = mix(); game._web_mix = timed; return at; };
  game._web_mix = timed;
})()
"""
TICKS = os.sysconf("SC_CLK_TCK")

# Times each timer callback of the page: the game's loop resumes in one.
WAKE_PROBE = webhelper.FRAME_PROBE + """
window.wakes = [];
(function () {
  const later = window.setTimeout;
  window.setTimeout = function (callback, ms) {
    const rest = Array.prototype.slice.call(arguments, 2);
    return later(function () {
      const t = performance.now();
      callback.apply(null, rest);
      window.wakes.push(performance.now() - t);
    }, ms);
  };
})();
"""


def tree_cpu(root):
    """CPU seconds of a process and all its descendants, now."""
    parents, cpu = {}, {}
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        parents[int(pid)] = int(fields[1])
        cpu[int(pid)] = (int(fields[11]) + int(fields[12])) / TICKS
    total, todo = 0.0, [root]
    while todo:
        pid = todo.pop()
        total += cpu.get(pid, 0.0)
        todo += [child for child, parent in parents.items() if parent == pid]
    return total


def transferred(server):
    """(bytes before the title's first picture, bytes in all), compressed."""
    chromium = browser.Browser(autoplay=False)
    try:
        page = chromium.first_page()
        page.send("Network.enable")
        page.send("Page.enable")
        page.send("Page.addScriptToEvaluateOnNewDocument", source=webhelper.FRAME_PROBE)
        page.send("Page.navigate", url=server.url)
        page.wait_for("window.presents && window.presents.length > 0", 60)
        page.wait_for("earthguardPage.current().instrumentsReady", 60)
        title = page.evaluate("performance.timeOrigin + window.presents[0]") / 1000.0
        page.pump(1.0)
        sent = {e["params"]["requestId"]: e["params"]["wallTime"] for e in page.events("Network.requestWillBeSent")}
        before = whole = 0
        for e in page.events("Network.loadingFinished"):
            n = e["params"]["encodedDataLength"]
            whole += n
            if sent.get(e["params"]["requestId"], 0) < title:
                before += n
        page.close()
        return before, whole
    finally:
        chromium.close()


def time_to_title(server):
    chromium = browser.Browser(autoplay=False)
    try:
        page = webhelper.open_probed(chromium, server.url)
        first = page.evaluate("window.presents[0]")
        page.close()
        return first
    finally:
        chromium.close()


def spacing(times):
    gaps = numpy.diff(numpy.asarray(times)) if len(times) > 1 else numpy.zeros(1)
    return float(numpy.median(gaps)), float(numpy.percentile(gaps, 95)), float(gaps.max())


def screen_figures(page, process):
    page.pump(SETTLE)
    page.evaluate("window.shown = []; window.mixes = []")
    cpu = tree_cpu(process.pid)
    start = time.monotonic()
    page.pump(SPAN)
    cpu = tree_cpu(process.pid) - cpu
    elapsed = time.monotonic() - start
    shown = page.evaluate("window.shown")
    mixes = page.evaluate("window.mixes")
    figures = {"cpu": 100.0 * cpu / elapsed, "frames": len(shown), "mixes": len(mixes)}
    if len(shown) > 1:
        gaps = numpy.diff(numpy.asarray(shown))
        figures["p99"] = float(numpy.percentile(gaps, 99))
    if len(mixes) > 1:
        figures["mix"] = spacing(mixes)
    return figures


NO_WORKLET = "delete window.AudioWorkletNode;"


def web_screens(server, worklet=True):
    chromium = browser.Browser(autoplay=False)
    screens = []
    try:
        # A script added in a connection of its own, kept open meanwhile.
        taker = chromium.first_page()
        if not worklet:
            taker.send("Page.enable")
            taker.send("Page.addScriptToEvaluateOnNewDocument", source=NO_WORKLET)
        page = webhelper.open_probed(chromium, server.url)
        page.wait_for("!!earthguardPage.current().audioContext", 30)
        page.evaluate(MIX_PROBE)
        screens.append(("title, sound held back", screen_figures(page, chromium.process)))
        page.hold(*browser.KEYS["KeyA"], KEY)
        screens.append(("title, sound on", screen_figures(page, chromium.process)))
        page.hold(*browser.KEYS["Enter"], KEY)
        page.pump(3.0)
        screens.append(("play", screen_figures(page, chromium.process)))
        page.hold("KeyP", "p", 80, KEY)
        screens.append(("paused", screen_figures(page, chromium.process)))
        page.hold("KeyP", "p", 80, KEY)
        other = chromium.new_page()
        other.send("Page.bringToFront")
        screens.append(("tab hidden", screen_figures(page, chromium.process)))
        other.close()
        page.close()
        taker.close()
    finally:
        chromium.close()
    return screens


def process_cpu(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def native_screens():
    """The desktop game's CPU on its title, in play and paused."""
    import tempfile
    folder = tempfile.mkdtemp(prefix="earthguard-bench-")
    display = harness.Display()
    env = display.env(HOME=folder, XDG_CONFIG_HOME=folder, **harness.silent_alsa_env(folder))
    game = harness.Game(env)
    screens = []

    def over_a_span(name):
        time.sleep(SETTLE)
        cpu, start = process_cpu(game.process.pid), time.monotonic()
        time.sleep(SPAN)
        screens.append((name, 100.0 * (process_cpu(game.process.pid) - cpu) / (time.monotonic() - start)))

    try:
        harness.wait_until(lambda: harness.differing_pixels(display.screenshot(),
                                                            harness.pcx_image("images/instructions.pcx")) == 0, 20)
        over_a_span("title")
        display.hold("Return", KEY)
        time.sleep(3.0)
        over_a_span("play")
        display.hold("p", KEY)
        over_a_span("paused")
    finally:
        game.kill()
        display.close()
    return screens


def main():
    numbers = [a for a in sys.argv[1:] if a.isdigit()]
    runs = int(numbers[0]) if numbers else 5
    worklet = "--script-processor" not in sys.argv
    print("machine: %d cores, load average %s" % (os.cpu_count(), " ".join(open("/proc/loadavg").read().split()[:3])))
    server = webhelper.CompressingServer()
    try:
        before, whole = transferred(server)
        print("transferred before the title: %d bytes (%.2f MB); in all: %d bytes (%.2f MB)"
              % (before, before / 1e6, whole, whole / 1e6))
        times = sorted(time_to_title(server) for _ in range(runs))
        print("time to the title: %d runs, fastest %.0f ms, median %.0f ms, slowest %.0f ms"
              % (runs, times[0], statistics.median(times), times[-1]))
        web = web_screens(server, worklet)
    finally:
        server.close()
    native = dict(native_screens())
    print("sound through the %s" % ("AudioWorklet" if worklet else "ScriptProcessorNode"))
    for name, f in web:
        line = "page, %s: chromium CPU %.1f %% of one core, %d frames" % (name, f["cpu"], f["frames"])
        if "p99" in f:
            line += ", frame interval p99 %.1f ms" % f["p99"]
        if "mix" in f:
            line += ", %d mixes %.1f ms apart (median), p95 %.1f ms, longest %.1f ms" % ((f["mixes"],) + f["mix"])
        print(line)
    for name, cpu in native.items():
        print("desktop game, %s: CPU %.1f %% of one core" % (name, cpu))
    web_cpu = dict(web)
    for name in ("title", "play", "paused"):
        page = web_cpu["title, sound on" if name == "title" else name]["cpu"]
        print("%s: page %.1f %% against the desktop's %.1f %%: %.1f x" % (name, page, native[name],
                                                                       page / max(native[name], 0.01)))
    build = os.environ.get("EARTHGUARD_BUILD_DIR", os.path.join(HERE, "..", "build"))
    print("the busiest frame as WebAssembly in chromium:")
    print(wasm_frame_cost().strip().splitlines()[-1])
    print("natively (%s/frame_cost_probe):" % build)
    sys.stdout.flush()
    subprocess.run([os.path.join(build, "frame_cost_probe")], check=True)


def wasm_frame_cost():
    game = os.path.join(webhelper.WEB_BUILD, "game")
    subprocess.run(["cmake", "--build", game, "--target", "frame_cost_probe"], check=True,
                   stdout=subprocess.DEVNULL, env=dict(os.environ, NODE_PATH="/usr/share/nodejs"))
    server = browser.Server(game)
    chromium = browser.Browser()
    try:
        page = chromium.first_page()
        page.send("Page.navigate", url=server.url + "frame_cost_probe.html")
        page.wait_for("!!window.frameCostDone", 300)
        text = page.evaluate("document.getElementById('out').textContent")
        page.close()
        return text
    finally:
        chromium.close()
        server.close()




if __name__ == "__main__":
    main()
