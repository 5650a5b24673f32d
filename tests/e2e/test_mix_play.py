# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Rocks that come in together, as the player hears them: three land in one
frame every 0.8 s while the shots go on (earthguard_scripted --stack), at
level 4 and at the last, loudest level, each recorded in real time on a
sound server of its own, side by side. The same explosion started two or
three times in one frame added +9.5 dB and clipped a mix that was safe for
one; the mixer's voice rule (src/voices.cpp) now holds every stack under
its ceiling."""

import tempfile
import unittest

import mixfacts

PEAK_LIMIT = -1.0         # dBFS, sample peak
TRUE_PEAK_LIMIT = -1.0    # dBTP, 4x oversampled
# Three landings in 12 s at the least; the explosion each rock picks is
# random, and one picked twice in a frame (7 chances in 9 a landing) is what
# stacked worst.
LEAST_LANDINGS = 10
LEAST_REPEATED = 3


class RocksLandingTogether(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.addClassCleanup(cls.folder.cleanup)
        with mixfacts.Stations(cls.folder.name, count=len(mixfacts.STACK_LEVELS)) as stations:
            cls.runs = stations.record(mixfacts.stack_jobs(cls.folder.name))
        cls.figures = {n: mixfacts.stack_figures(run) for n, run in cls.runs.items()}

    def test_every_run_ends_cleanly(self):
        for n, run in self.runs.items():
            with self.subTest(level=n):
                self.assertEqual(run.status, 0, run.output[-2000:])

    def test_the_scene_stacks_explosions(self):
        for n, f in self.figures.items():
            with self.subTest(level=n):
                self.assertGreaterEqual(f["landings"], LEAST_LANDINGS)
                self.assertGreaterEqual(f["repeated"], LEAST_REPEATED, "landings with one explosion twice")

    def test_nothing_clips(self):
        for n, f in self.figures.items():
            with self.subTest(level=n):
                self.assertEqual(f["clipped"], 0, "samples at full scale")
                self.assertLessEqual(f["peak"], PEAK_LIMIT, "sample peak (dBFS)")
                self.assertLessEqual(f["true_peak"], TRUE_PEAK_LIMIT, "true peak (dBTP)")

    def test_every_landing_is_heard(self):
        """The voice rule turns a stack down, never out: each landing frame's
        explosions play at a volume of their own."""
        for n, run in self.runs.items():
            landings = [at for at, said in run.lines if said == ["landing"]]
            with self.subTest(level=n):
                for at in landings:
                    names = {name for when, name in run.samples() if 0 <= when - at < mixfacts.SAME_FRAME}
                    for name in names & set(mixfacts.EXPLOSIONS):
                        self.assertGreater(run.volume_of(at, name) or 0, 0, "%s at %.2f s" % (name, at))


if __name__ == "__main__":
    unittest.main()
