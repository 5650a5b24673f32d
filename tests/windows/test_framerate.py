# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The game's own frame loop under wine, through the frame-rate probe
(bench/framerate.cpp, cross-built beside the game): on Windows the loop
paces itself to 70 Hz, whatever the display's refresh does. How evenly
(the p99 interval) is the machine's to decide as much as the game's: the
figures are printed for BENCHMARKS.md, and only the pace is held here."""
import re
import time
import unittest

import winehelper
from winehelper import Display

TARGET_FPS = 70.0
FPS_TOLERANCE = 1.0
# As tools/measure-framerate.sh: the probe reports 10 s of each screen after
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
        probe = winehelper.WineProgram("framerate.exe", display=cls.display, pulse=cls.pulse)
        try:
            window = winehelper.find_window(cls.display, "framerate")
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
        cls.figures = {m.group(1): float(m.group(4)) for m in FIGURES.finditer(cls.output)}

    def test_70_frames_a_second(self):
        for phase in ("title", "play"):
            with self.subTest(phase=phase):
                self.assertIn(phase, self.figures, self.output)
                self.assertAlmostEqual(self.figures[phase], TARGET_FPS, delta=FPS_TOLERANCE)


if __name__ == "__main__":
    unittest.main()
