# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The game's own frame loop under wine, through the frame-rate probe
(bench/framerate_probe.cpp, cross-built beside the game): on Windows the loop
paces itself to 70 Hz, whatever the display's refresh does. The pace is
the median interval between frames: a frame that a busy machine makes late
starts a new series one period later rather than catching up, so the mean
rate counts the machine's stalls too. The mean rate and how evenly the
frames come (the p99 interval) are printed for BENCHMARKS.md."""
import re
import time
import unittest

import winehelper
from winehelper import Display

RETRACE_HZ = 70.0
# The median interval of a 69 to 71 Hz pace.
INTERVAL_TOLERANCE_MS = 1000.0 / 69.0 - 1000.0 / RETRACE_HZ
# As bench/measure-framerate.sh: the probe reports 10 s of each screen after
# its first second, so one short stall weighs as little as in the Linux figures.
TITLE_SECONDS = 12.0
PLAY_SECONDS = 13.0
FIGURES = re.compile(r"^(title|play)\s+(\d+) frames in\s+([\d.]+) s:\s+([\d.]+) fps, "
                     r"interval median\s+([\d.]+) ms, p99\s+([\d.]+) ms", re.M)


class FrameRateUnderWine(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        winehelper.prepare_prefix()
        cls.display = Display()
        cls.pulse = winehelper.Pulse()  # so the mixer and the synthesiser run as in a game
        probe = winehelper.WineProgram("framerate_probe.exe", display=cls.display, pulse=cls.pulse)
        try:
            window = winehelper.find_window(cls.display, "framerate_probe")
            if window:
                cls.display.xdotool("windowfocus", "--sync", window[0])
            time.sleep(TITLE_SECONDS)
            cls.display.hold("Return", 0.2)
            time.sleep(PLAY_SECONDS)
            cls.display.hold("Escape", 0.2)
            probe.wait(30)
            cls.output = probe.text()
        finally:
            probe.kill()
            cls.pulse.close()
            cls.display.close()
        print("\n" + cls.output.strip())
        cls.medians = {m.group(1): float(m.group(5)) for m in FIGURES.finditer(cls.output)}

    def test_70_frames_a_second(self):
        for phase in ("title", "play"):
            with self.subTest(phase=phase):
                self.assertIn(phase, self.medians, self.output)
                self.assertAlmostEqual(self.medians[phase], 1000.0 / RETRACE_HZ, delta=INTERVAL_TOLERANCE_MS)


if __name__ == "__main__":
    unittest.main()
