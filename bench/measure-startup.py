# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Start-up time and peak memory of the real game in a real window.

    EARTHGUARD_BUILD_DIR=build /usr/bin/python3 bench/measure_startup.py [runs]

Start-up: startup_probe execs the game on a private Xvfb and watches one
pixel of the screen until it shows the instructions picture's colour there:
the first presented frame. The pixel is one where the picture differs from
black and from the background picture. Prints the fastest, median and slowest
of the runs.

Peak memory: the game's VmHWM (peak resident set) from /proc after the title
screen, Enter, ten seconds of play with shots and movement, just before Esc.
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "lib"))
from harness import BUILD_DIR, Display, Game, pcx_image, silent_alsa_env  # noqa: E402


def probe_pixel():
    title = pcx_image("images/instructions.pcx")
    bg = pcx_image("images/background.pcx")
    w, h = title.size
    for y in range(h // 2, h):
        for x in range(w // 2, w):
            c = title.getpixel((x, y))
            if sum(c) > 60 and c != bg.getpixel((x, y)):
                return x, y, "%02x%02x%02x" % c
    raise SystemExit("no usable pixel in the instructions picture")


def vmhwm(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return -1


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 20
    build = os.path.abspath(BUILD_DIR)
    x, y, colour = probe_pixel()
    times = []
    with tempfile.TemporaryDirectory() as tmp:
        env_extra = silent_alsa_env(tmp)
        for _ in range(runs):
            with Display() as display:
                out = subprocess.run([os.path.join(build, "startup_probe"), str(x), str(y), colour,
                                      os.path.join(build, "earthguard")],
                                     cwd=build, env=display.env(**env_extra), capture_output=True, text=True)
                value = out.stdout.strip()
                if out.returncode != 0:
                    raise SystemExit("probe failed: " + value + out.stderr)
                times.append(float(value))
        print("start-up to first presented frame, %d runs: fastest %.1f ms, median %.1f ms, slowest %.1f ms"
              % (runs, min(times), statistics.median(times), max(times)))

        with Display() as display:
            game = Game(display.env(**env_extra))
            try:
                time.sleep(1.0)
                display.hold("Return")
                time.sleep(2.5)
                for keys in (["space", "d", "Right"], ["space", "a", "Left"]) * 5:
                    for k in keys:
                        display.xdotool("keydown", k)
                    time.sleep(1.0)
                    for k in keys:
                        display.xdotool("keyup", k)
                peak = vmhwm(game.process.pid)
                display.hold("Escape")
                game.wait(10)
            finally:
                game.kill()
        print("peak resident memory (VmHWM) after ten seconds of play: %d kB" % peak)


if __name__ == "__main__":
    main()
