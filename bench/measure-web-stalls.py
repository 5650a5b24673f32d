# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Where the web page's long frame intervals go, on Linux.

    EARTHGUARD_BUILD_DIR=build EARTHGUARD_WEB_BUILD=build-web \\
        /usr/bin/python3 bench/web_stalls.py [seconds] [group niceness]

Opens the site in the tests' chromium (tests/web/browser.py; the second
argument overrides the niceness its scheduling group gets), waits on the
title screen for a few seconds, then records every picture put on the
canvas for the given time (10 s by default) while it reads, every
millisecond, how long each of chromium's threads has run and has waited on
the run queue (/proc/PID/task/TID/schedstat). For the five longest frame
intervals it prints the threads that ran or waited more than 1 ms within
it: a gap in which the page's main thread ("main" of the renderer with
the game) waited most of the time is the machine's other work, one in
which it ran is the page's. Run it beside a load, pinned to two cores:

    stress-ng --cpu 6 --taskset 0,1 --timeout 60 &
    taskset -c 0,1 /usr/bin/python3 bench/web_stalls.py
"""
import glob
import os
import sys
import threading
import time

import numpy

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "lib"))
import browser  # noqa: E402
import webhelper  # noqa: E402

SAMPLE_SECONDS = 0.001
TITLE_SECONDS = 3.0
SHOWN = 5


def parent_of(pid):
    return int(open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()[1])


def descends_from(pid, ancestor):
    while pid > 1:
        if pid == ancestor:
            return True
        pid = parent_of(pid)
    return False


def chromium_threads(browser_pid):
    """(label, pid, tid) of every thread of this browser's processes."""
    threads = []
    for folder in glob.glob("/proc/[0-9]*"):
        pid = int(folder.rsplit("/", 1)[1])
        try:
            if not descends_from(pid, browser_pid):
                continue
            words = open(folder + "/cmdline", "rb").read().replace(b"\0", b" ").split()
            kind = next((w[7:].decode() for w in words if w.startswith(b"--type=")), "browser")
            for tid in os.listdir(folder + "/task"):
                name = open("%s/task/%s/comm" % (folder, tid)).read().strip()
                label = "main" if tid == str(pid) else "%s %s" % (name, tid)
                threads.append(("%s %d:%s" % (kind, pid, label), pid, tid))
        except (OSError, IndexError, ValueError):
            continue
    return threads


class Sampler:
    """Reads the threads' run and wait times every millisecond, in a thread."""

    def __init__(self, threads):
        self.files = []
        for label, pid, tid in threads:
            try:
                self.files.append((label, os.open("/proc/%d/task/%s/schedstat" % (pid, tid), os.O_RDONLY)))
            except OSError:
                pass
        self.samples = {label: [] for label, _ in self.files}
        self.running = True
        self.thread = threading.Thread(target=self._run)
        self.thread.start()

    def _run(self):
        while self.running:
            now = time.time()
            for label, fd in self.files:
                try:
                    run, wait, _ = map(int, os.pread(fd, 100, 0).split())
                except OSError:
                    continue
                self.samples[label].append((now, run, wait))
            time.sleep(SAMPLE_SECONDS)

    def stop(self):
        self.running = False
        self.thread.join()
        for _, fd in self.files:
            os.close(fd)

    def within(self, label, start, end):
        """Run and wait (ms) of one thread from before start to after end,
        and the span that covers (ms)."""
        series = self.samples[label]
        before = [s for s in series if s[0] <= start]
        after = [s for s in series if s[0] >= end]
        if not before or not after:
            return None
        a, b = before[-1], after[0]
        return (b[1] - a[1]) / 1e6, (b[2] - a[2]) / 1e6, (b[0] - a[0]) * 1000


def main():
    seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 10.0
    if len(sys.argv) > 2:
        browser.GROUP_NICENESS = int(sys.argv[2])
    server = browser.Server(webhelper.SITE)
    chromium = browser.Browser()
    try:
        page = webhelper.open_probed(chromium, server.url)
        page.pump(TITLE_SECONDS)
        sampler = Sampler(chromium_threads(chromium.process.pid))
        page.evaluate("window.presents = []")
        origin = page.evaluate("performance.timeOrigin")
        page.pump(seconds)
        presents = page.evaluate("window.presents")
        sampler.stop()
    finally:
        chromium.close()
        server.close()
    times = [(origin + p) / 1000.0 for p in presents]
    gaps = numpy.diff(times) * 1000
    print("load average %s" % " ".join(open("/proc/loadavg").read().split()[:3]))
    print("%d frames, %.2f fps, interval median %.2f ms, p99 %.2f ms"
          % (len(times), (len(times) - 1) / (times[-1] - times[0]), numpy.median(gaps), numpy.percentile(gaps, 99)))
    for i in numpy.argsort(gaps)[::-1][:SHOWN]:
        print("interval of %.1f ms, %.2f s in" % (gaps[i], times[i] - times[0]))
        rows = []
        for label in sampler.samples:
            figures = sampler.within(label, times[i], times[i + 1])
            if figures and (figures[0] > 1 or figures[1] > 1):
                rows.append((figures[0] + figures[1], label, figures))
        for _, label, (run, wait, span) in sorted(rows, reverse=True)[:8]:
            print("    %-40s ran %5.1f ms, waited for a CPU %5.1f ms (of %.1f ms)" % (label, run, wait, span))


if __name__ == "__main__":
    main()
