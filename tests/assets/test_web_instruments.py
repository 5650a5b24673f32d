# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The web page's instruments, cut to the samples the tracks play
(tools/build/trimpatches.py), sound as the whole patches do: every track,
once through and into its loop, rendered through the library's own
synthesiser and mixer (tests/support/synthrender.cpp) with the whole patches
and with the cut ones gives the same samples, bit for bit."""
import concurrent.futures
import glob
import os
import runpy
import shutil
import subprocess
import sys
import tempfile
import types
import unittest

import mido

TOP = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
BUILD = os.path.abspath(os.environ.get("EARTHGUARD_BUILD_DIR", os.path.join(TOP, "build")))
sys.path.insert(0, os.path.join(TOP, "tools", "build"))
import trimpatches  # noqa: E402

package_windows = types.SimpleNamespace(**runpy.run_path(os.path.join(TOP, "tools", "build", "package-windows.py")))
RENDER = os.path.join(BUILD, "tests", "synthrender")
# Past the end of the track, into its loop: the second time round starts
# with what the first left (programs, bends).
LOOP_SECONDS = 4.0
FRAME_BYTES = 4
# The quietest a track's render may be (mean absolute sample of 16 bits).
AUDIBLE = 30


def tracks():
    return sorted(glob.glob(os.path.join(BUILD, "sounds", "*", "*.mid")))


def patch_folder(folder, index, files):
    """A folder with the index and its patches under their relative names,
    and the game's sounds/ beside them (its own kicks are there)."""
    os.makedirs(folder)
    with open(os.path.join(folder, "patches.cfg"), "w") as f:
        f.write(index)
    for name, data in files.items():
        if name.startswith("sounds/"):
            continue
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    os.symlink(os.path.join(BUILD, "sounds"), os.path.join(folder, "sounds"))
    return os.path.join(folder, "patches.cfg")


def render(index, track, seconds, out):
    subprocess.run([RENDER, os.path.join(BUILD, "allegro.cfg"), index, track, "%.2f" % seconds, out],
                   check=True, capture_output=True, timeout=120)
    with open(out, "rb") as f:
        return f.read()


@unittest.skipUnless(os.path.exists(RENDER) and os.path.exists(package_windows.FREEPATS_INDEX),
                     "needs the build's synthrender and freepats")
class CutInstruments(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="earthguard-instruments-")
        cls.addClassCleanup(shutil.rmtree, cls.folder, True)
        index, paths = package_windows.bundled_patches(package_windows.FREEPATS_INDEX, tracks())
        whole = {}
        for name, path in paths.items():
            with open(path, "rb") as f:
                whole[name] = f.read()
        cls.whole_bytes = sum(len(d) for d in whole.values())
        cls.whole = patch_folder(os.path.join(cls.folder, "whole"), index, whole)
        cut = trimpatches.cut_patches(index, os.path.dirname(cls.whole), tracks())
        cls.cut_bytes = sum(len(d) for d in cut.values())
        cls.cut = patch_folder(os.path.join(cls.folder, "cut"), index, cut)

    def renders(self, track):
        seconds = mido.MidiFile(track).length + LOOP_SECONDS
        name = os.path.basename(track)
        with concurrent.futures.ThreadPoolExecutor(2) as pool:
            whole, cut = pool.map(lambda pair: render(pair[0], track, seconds, os.path.join(self.folder, pair[1])),
                                  [(self.whole, name + ".whole.raw"), (self.cut, name + ".cut.raw")])
        return whole, cut

    def test_every_track_sounds_the_same_with_the_cut_patches(self):
        for track in tracks():
            with self.subTest(track=os.path.basename(track)):
                whole, cut = self.renders(track)
                self.assertGreater(len(whole), 10 * 44100 * FRAME_BYTES)
                level = sum(abs(int.from_bytes(whole[i:i + 2], "little", signed=True))
                            for i in range(0, len(whole), 4000)) / (len(whole) / 4000)
                self.assertGreater(level, AUDIBLE, "the render is silent: no instrument played")
                if whole != cut:
                    first = next(i for i in range(len(whole)) if whole[i] != cut[i])
                    self.fail("the renders part %.3f s in" % (first / FRAME_BYTES / 44100))

    def test_the_cut_set_is_smaller(self):
        print("\ninstruments: %d bytes whole, %d cut" % (self.whole_bytes, self.cut_bytes))
        self.assertLess(self.cut_bytes, 0.7 * self.whole_bytes)


class ChosenSamples(unittest.TestCase):
    """The synthesiser's choice of samples for a note, on made-up patches."""

    @staticmethod
    def patch(ranges):
        header = bytearray(trimpatches.HEADER_BYTES)
        header[:len(trimpatches.MAGIC)] = trimpatches.MAGIC
        header[trimpatches.SAMPLES_AT] = len(ranges)
        body = b""
        for low, high in ranges:
            sample = bytearray(trimpatches.SAMPLE_HEADER_BYTES)
            sample[8:12] = (4).to_bytes(4, "little")
            sample[22:26] = low.to_bytes(4, "little")
            sample[26:30] = high.to_bytes(4, "little")
            body += bytes(sample) + b"\1\2\3\4"
        return bytes(header) + body

    def test_choices(self):
        f = trimpatches.FREQUENCIES
        a4 = f[69]
        cases = [
            ("one sample serves every note", [(1, 2)], 100, [0]),
            ("the ranges holding the pitch", [(0, a4), (a4, 2 * a4), (3 * a4, 4 * a4)], 69, [0, 1]),
            ("none holds it: the nearest", [(0, 10), (2 * a4, 3 * a4), (a4 // 2, a4 - 1000)], 69, [2]),
            ("at most five", [(0, 10 ** 9)] * 7, 60, [0, 1, 2, 3, 4]),
        ]
        for what, ranges, note, chosen in cases:
            with self.subTest(what):
                self.assertEqual(trimpatches.Patch(self.patch(ranges)).chosen(note), chosen)

    def test_a_cut_patch_keeps_the_chosen_samples_in_order(self):
        a4 = trimpatches.FREQUENCIES[69]
        data = self.patch([(0, a4 // 2), (a4 // 2 + 1, a4 + 1), (a4 + 2, 10 ** 9)])
        cut = trimpatches.Patch(trimpatches.cut_patch(data, {69, 100}))
        self.assertEqual(cut.ranges(), [(a4 // 2 + 1, a4 + 1), (a4 + 2, 10 ** 9)])
        self.assertEqual(len(trimpatches.cut_patch(data, {69})), len(data) - 2 * (trimpatches.SAMPLE_HEADER_BYTES + 4))

    def test_the_frequency_table_is_the_synthesisers(self):
        # A4 = 440 Hz, in mHz, as the synthesiser's single precision gives it.
        self.assertAlmostEqual(trimpatches.FREQUENCIES[69], 440000, delta=50)
        self.assertEqual(trimpatches.FREQUENCIES[129], 14080000)


if __name__ == "__main__":
    unittest.main()
