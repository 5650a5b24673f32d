# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Figures of the web build in Debian's headless chromium.

    EARTHGUARD_BUILD_DIR=build EARTHGUARD_WEB_BUILD=build-web \\
        /usr/bin/python3 bench/measure_web.py [runs]

Download: the site's files, as served (the local server does not compress).

Time to the title: a fresh browser profile each run (nothing cached), the
page opened from a local http.server, until the first picture is put on the
canvas (it is the title screen), by the page's own clock from the start of
the navigation.

Frame cost: bench/frame_cost_probe.cpp, the busiest frame with the standard
clock only, as WebAssembly in a page (built here in the web build's game
folder) and natively (the Linux build's frame_cost_probe), one after the other.

Frame wake-up: the time of each wake-up of the game's loop in the page (the
timer callback that resumes the WebAssembly, runs one frame and presents
it, until the loop sleeps again), over 10 s of the title and 10 s of play.

CPU: the CPU time of all of chromium's processes over the same 10 s of each
screen, against the desktop game's (bench/framerate_probe through
bench/measure-framerate.sh, sound to ALSA's null device), as a share of one
core.
"""
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "lib"))
import browser  # noqa: E402
import webhelper  # noqa: E402

SPAN = 10.0
SETTLE = 2.0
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


def download_sizes():
    sizes = {}
    for dirpath, _, names in os.walk(webhelper.SITE):
        for name in names:
            path = os.path.join(dirpath, name)
            sizes[os.path.relpath(path, webhelper.SITE)] = os.path.getsize(path)
    return sizes


def time_to_title(server):
    chromium = browser.Browser()
    try:
        page = webhelper.open_probed(chromium, server.url)
        first = page.evaluate("window.presents[0]")
        page.close()
        return first
    finally:
        chromium.close()


def screen_figures(page, process):
    page.pump(SETTLE)
    page.evaluate("window.wakes = []; window.presents = []")
    cpu = tree_cpu(process.pid)
    start = time.monotonic()
    page.pump(SPAN)
    cpu = tree_cpu(process.pid) - cpu
    elapsed = time.monotonic() - start
    wakes = sorted(page.evaluate("window.wakes"))
    presents = page.evaluate("window.presents")
    gaps, fps = webhelper.intervals(presents)
    return {"fps": fps, "wake median": statistics.median(wakes),
            "wake p99": wakes[int(0.99 * (len(wakes) - 1))], "cpu": 100.0 * cpu / elapsed}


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


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    sizes = download_sizes()
    for name in sorted(sizes):
        print("%-32s %10d bytes" % (name, sizes[name]))
    played = sum(sizes[n] for n in ("index.html", "earthguard.css", "page.js", "earthguard.png",
                                    "earthguard.js", "earthguard.wasm", "earthguard.data"))
    print("what the page loads: %d bytes (%.1f MB)" % (played, played / 1e6))

    server = browser.Server(webhelper.SITE)
    try:
        times = sorted(time_to_title(server) for _ in range(runs))
        print("time to the title: %d runs, fastest %.0f ms, median %.0f ms, slowest %.0f ms"
              % (runs, times[0], statistics.median(times), times[-1]))
        chromium = browser.Browser()
        try:
            page = chromium.first_page()
            page.send("Page.enable")
            page.send("Page.addScriptToEvaluateOnNewDocument", source=WAKE_PROBE)
            page.send("Page.navigate", url=server.url)
            page.wait_for("window.presents && window.presents.length > 0", 60)
            title = screen_figures(page, chromium.process)
            page.hold(*browser.KEYS["Enter"], 0.2)
            page.pump(3.0)
            play = screen_figures(page, chromium.process)
            page.close()
        finally:
            chromium.close()
    finally:
        server.close()
    for name, f in (("title", title), ("play", play)):
        print("%s: %.2f fps, frame wake-up median %.2f ms, p99 %.2f ms, chromium CPU %.1f %% of one core"
              % (name, f["fps"], f["wake median"], f["wake p99"], f["cpu"]))
    build = os.environ.get("EARTHGUARD_BUILD_DIR", os.path.join(HERE, "..", "build"))
    print("the busiest frame as WebAssembly in chromium:")
    print(wasm_frame_cost().strip().splitlines()[-1])
    print("natively (%s/frame_cost_probe):" % build)
    sys.stdout.flush()
    subprocess.run([os.path.join(build, "frame_cost_probe")], check=True)
    print("the desktop game (bench/measure-framerate.sh %s null):" % build)
    sys.stdout.flush()
    subprocess.run([os.path.join(HERE, "measure-framerate.sh"), build, "null"], check=True)


if __name__ == "__main__":
    main()
