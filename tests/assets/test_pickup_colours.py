# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The three pickups told apart without colour: the mean colours of their
opaque pixels are at least CIEDE2000 15 apart for every pair, to normal eyes
and under simulated protanopia, deuteranopia and tritanopia."""
import itertools
import unittest

import numpy as np

from assetgen import colourvision as C
from assetgen import images

KINDS = ("green", "yellow", "pink")
VISIONS = ("normal", "protanopia", "deuteranopia", "tritanopia")
LEAST_DIFFERENCE = 15.0

# Sharma, Wu and Dalal's test data for CIEDE2000: two CIELAB colours and
# their difference.
CIEDE2000_REFERENCE = [
    ((50.0, 2.6772, -79.7751), (50.0, 0.0, -82.7485), 2.0425),
    ((50.0, 0.0, 0.0), (50.0, -1.0, 2.0), 2.3669),
    ((50.0, 2.5, 0.0), (73.0, 25.0, -18.0), 27.1492),
    ((60.2574, -34.0099, 36.2677), (60.4626, -34.1751, 39.4387), 1.2644),
    ((2.0776, 0.0795, -1.1350), (0.9033, -0.0636, -0.5514), 0.9082),
    ((50.0, 2.5, 0.0), (50.0, 0.0, -2.5), 4.3065),
]


def mean_in_linear_light(rgb):
    """The mean of the opaque pixels taken in linear light, back to sRGB."""
    arr = np.asarray(rgb, dtype=np.float64)
    opaque = ~np.all(arr == (255, 0, 255), axis=-1)
    return C.to_srgb8(C.to_linear(arr[opaque]).mean(axis=0))


class Measure(unittest.TestCase):
    def test_ciede2000_gives_the_reference_differences(self):
        for lab1, lab2, expected in CIEDE2000_REFERENCE:
            with self.subTest(lab1=lab1, lab2=lab2):
                self.assertAlmostEqual(C.ciede2000(lab1, lab2), expected, places=4)
                self.assertAlmostEqual(C.ciede2000(lab2, lab1), expected, places=4)

    def test_simulations_keep_greys_and_take_what_each_viewer_lacks(self):
        for vision in VISIONS:
            grey = C.simulate((128, 128, 128), vision)
            self.assertLess(np.abs(grey - 128).max(), 1.0, vision)
        # Red and green fall together without red or green cones, blue and
        # green without blue ones.
        red, green, blue = (220, 40, 40), (40, 160, 40), (40, 60, 220)
        self.assertGreater(C.difference(red, green, "normal"), 60)
        for vision in ("protanopia", "deuteranopia"):
            self.assertLess(C.difference(red, green, vision), C.difference(red, green, "normal") / 2, vision)
        self.assertLess(C.difference(blue, green, "tritanopia"), C.difference(blue, green, "normal") / 2)


class PickupColours(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.sprites = {kind: images.make_pickup(kind).convert("RGB") for kind in KINDS}

    def test_every_pair_stays_apart_for_every_viewer(self):
        for average in (C.mean_opaque, mean_in_linear_light):
            means = {kind: average(self.sprites[kind]) for kind in KINDS}
            for vision in VISIONS:
                for a, b in itertools.combinations(KINDS, 2):
                    with self.subTest(average=average.__name__, vision=vision, pair=(a, b)):
                        self.assertGreaterEqual(C.difference(means[a], means[b], vision), LEAST_DIFFERENCE)

    def test_lightness_alone_tells_them_apart(self):
        lightness = {kind: C.lab(C.mean_opaque(self.sprites[kind]))[0] for kind in KINDS}
        self.assertGreater(lightness["yellow"] - lightness["pink"], 10, lightness)
        self.assertGreater(lightness["pink"] - lightness["green"], 5, lightness)

    def test_each_keeps_its_hue(self):
        for kind, channel in (("green", 1), ("pink", 0)):
            mean = C.mean_opaque(self.sprites[kind])
            self.assertEqual(int(np.argmax(mean)), channel, (kind, mean))
        yellow = C.mean_opaque(self.sprites["yellow"])
        self.assertGreater(min(yellow[0], yellow[1]), 1.5 * yellow[2], yellow)


if __name__ == "__main__":
    unittest.main()
