# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Checks of the generated asset tree: paths, formats, sprite geometry against the
game's drawing numbers, sound levels, and MIDI files the software synth can play.

Run:  /usr/bin/python3 -m unittest discover -s tests/assets -v
"""
import filecmp
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import wave

import numpy as np
from PIL import Image
import mido

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
GENERATOR = os.path.join(ROOT, "tools", "assets", "makeassets.py")
FREEPATS_CFG = "/etc/timidity/freepats.cfg"
PINK = (255, 0, 255)

IMAGES = ["instructions", "background", "ship", "fire", "asteroid_l", "asteriod_m", "asteriod_s",
          "explosion", "green", "yellow", "pink", "won", "gameover"]
SPRITES = [n for n in IMAGES if n not in ("instructions", "background")]
MIDIS = ["background/intro.mid"] + ["background/level%d.mid" % i for i in range(1, 7)] + ["won/wongame.mid"]
WAVS = ["won/praise.wav", "gun/shot.wav", "gun/fastshot.wav", "asteroids/fall.wav",
        "explosion/explode1.wav", "explosion/explode2.wav", "explosion/explode3.wav",
        "explosion/hit1.wav", "explosion/hit2.wav", "health/green.wav", "health/yellow.wav",
        "health/pink.wav", "over/end.wav", "levelup/levelup.wav"]
PATCHES = ["drums/kick35.pat", "drums/kick36.pat"]
EXPECTED = (["images/%s.pcx" % n for n in IMAGES] + ["sounds/" + m for m in MIDIS] +
            ["sounds/" + w for w in WAVS] + ["sounds/" + p for p in PATCHES])
ICON_SIZES = (16, 32, 48, 64, 128, 256)

# The game's drawing numbers.
AST_BOX = (-5, 40, 30, 70)                   # x0, y0, x1, y1 on the asteroid's (x, y)
AST_OFFSETS = {"asteroid_l": 0, "asteriod_m": 20, "asteriod_s": 30}
LAND_Y, BAR_TOP = 490, 552
BANNER = (275, 246, 275 + 8 * len("Final Level"), 246 + 8)
WON_AT, GAMEOVER_AT = (200, 200), (220, 200)

OUT = None
ICONS = None


def run_generator(out, icons):
    subprocess.run([sys.executable, GENERATOR, "--out", out, "--icons", icons], check=True)


def setUpModule():
    global OUT, ICONS, _TMP
    _TMP = tempfile.mkdtemp(prefix="eg-assets-")
    OUT = os.path.join(_TMP, "out")
    ICONS = os.path.join(_TMP, "icons")
    run_generator(OUT, ICONS)


def tearDownModule():
    shutil.rmtree(_TMP, ignore_errors=True)


def load(name):
    return np.asarray(Image.open(os.path.join(OUT, "images", name + ".pcx")).convert("RGB")).astype(int)


def opaque_mask(arr):
    return ~np.all(arr == PINK, axis=-1)


def simulate_track():
    """(shipx, shipy) pairs the turret passes through when driven out at speed 2 from
    the start, following the game's movement rules for the left and right keys."""
    seen = {}
    for direction in (-1, 1):
        x, y = 260, 300
        seen[x] = y
        while (x > -48) if direction < 0 else (x < 592):
            if direction < 0:
                x -= 2
                if x <= 180:
                    y += 1
                if y > 300 and x > 340:
                    y -= 1
            else:
                if x > 340:
                    y += 1
                if y > 300 and x < 200:
                    y -= 1
                x += 2
            seen[x] = y
    return seen


class FileTreeTest(unittest.TestCase):
    def test_every_file_at_its_path_and_nothing_else(self):
        found = sorted(os.path.relpath(os.path.join(d, f), OUT) for d, _, fs in os.walk(OUT) for f in fs)
        self.assertEqual(found, sorted(EXPECTED))

    def test_medium_and_small_asteroids_keep_the_iod_spelling(self):
        for name in ("asteriod_m.pcx", "asteriod_s.pcx", "asteroid_l.pcx"):
            self.assertTrue(os.path.isfile(os.path.join(OUT, "images", name)), name)
        for name in ("asteroid_m.pcx", "asteroid_s.pcx"):
            self.assertFalse(os.path.exists(os.path.join(OUT, "images", name)), name)

    def test_two_runs_write_identical_bytes(self):
        tmp = tempfile.mkdtemp(prefix="eg-assets-again-")
        try:
            run_generator(os.path.join(tmp, "out"), os.path.join(tmp, "icons"))
            for a_root, b_root in ((OUT, os.path.join(tmp, "out")), (ICONS, os.path.join(tmp, "icons"))):
                for d, _, fs in os.walk(a_root):
                    for f in fs:
                        a = os.path.join(d, f)
                        b = os.path.join(b_root, os.path.relpath(a, a_root))
                        with self.subTest(file=os.path.relpath(a, a_root)):
                            self.assertTrue(filecmp.cmp(a, b, shallow=False))
        finally:
            shutil.rmtree(tmp, ignore_errors=True)


class ImageTest(unittest.TestCase):
    def test_pcx_24_bit_at_expected_sizes(self):
        cases = {"instructions": (640, 592), "background": (640, 592), "green": (24, 24),
                 "yellow": (24, 24), "pink": (24, 24)}
        for name in IMAGES:
            with self.subTest(image=name):
                with Image.open(os.path.join(OUT, "images", name + ".pcx")) as im:
                    self.assertEqual(im.format, "PCX")
                    self.assertEqual(im.mode, "RGB")
                    if name in cases:
                        self.assertEqual(im.size, cases[name])

    def test_sprites_have_pink_background_and_no_near_pink_fringe(self):
        for name in SPRITES:
            with self.subTest(sprite=name):
                a = load(name)
                mask = opaque_mask(a)
                self.assertTrue((~mask).any(), "no transparent pixel")
                self.assertTrue(mask.any(), "nothing visible")
                dist = np.abs(a[mask] - np.array(PINK)).max(axis=-1)
                self.assertGreaterEqual(dist.min(), 40, "opaque colour too close to magic pink")

    def test_full_pictures_hold_no_magic_pink(self):
        for name in ("instructions", "background"):
            with self.subTest(image=name):
                a = load(name)
                self.assertFalse(np.all(a == PINK, axis=-1).any())

    def test_end_pictures_fit_the_window_where_drawn(self):
        for name, (x, y) in (("won", WON_AT), ("gameover", GAMEOVER_AT)):
            with self.subTest(image=name):
                h, w = load(name).shape[:2]
                self.assertLessEqual(x + w, 640)
                self.assertLessEqual(y + h, 552)
                self.assertGreaterEqual(w, 150)
                self.assertGreaterEqual(h, 100)

    def test_bullet_is_a_small_upright_bolt(self):
        a = load("fire")
        h, w = a.shape[:2]
        self.assertLessEqual(w, 5)
        self.assertTrue(12 <= h <= 15, h)
        self.assertGreater(opaque_mask(a).mean(), 0.6)

    def test_pickups_are_told_apart_by_colour(self):
        means = {}
        for name in ("green", "yellow", "pink"):
            a = load(name)
            means[name] = a[opaque_mask(a)].mean(axis=0)
        r, g, b = means["green"]
        self.assertTrue(g > r + 40 and g > b + 40, means["green"])
        r, g, b = means["yellow"]
        self.assertTrue(r > b + 60 and g > b + 60, means["yellow"])
        r, g, b = means["pink"]
        self.assertTrue(r > g + 40 and b > g + 20, means["pink"])
        names = list(means)
        for i in range(3):
            for j in range(i + 1, 3):
                self.assertGreater(np.abs(means[names[i]] - means[names[j]]).max(), 60)


class AsteroidTest(unittest.TestCase):
    def rock_rows(self, name):
        """Opaque mask of the image in coordinates relative to the asteroid's (x, y)."""
        a = load(name)
        return opaque_mask(a), AST_OFFSETS[name]

    def test_body_fills_the_hit_box_and_stays_inside_it(self):
        x0, y0, x1, y1 = AST_BOX
        coverage = {}
        for name in AST_OFFSETS:
            with self.subTest(image=name):
                mask, dy = self.rock_rows(name)
                h, w = mask.shape
                ys, xs = np.nonzero(mask)
                sy = ys + dy
                # nothing hangs below the box or off to its right
                self.assertLessEqual(sy.max(), y1 + 1)
                self.assertLessEqual(xs.max(), x1 + 1)
                # the part within the box rows is the rock: it fills the box sensibly
                in_rows = (sy >= y0) & (sy <= y1)
                box_area = (min(x1, w - 1) - max(x0, 0) + 1) * (y1 - y0 + 1)
                cov = in_rows.sum() / box_area
                coverage[name] = cov
                self.assertGreater(cov, 0.25)
                # and is centred on the box
                cx, cy = xs[in_rows].mean(), sy[in_rows].mean()
                self.assertTrue(max(x0, 0) + 8 <= cx <= x1 - 8, cx)
                self.assertTrue(y0 + 8 <= cy <= y1 - 6, cy)
                # the rock's widest rows (its middle; the trail above is narrower) sit
                # in the middle of the box and reach well across it
                widths = mask.sum(axis=1)
                middle = np.nonzero(widths >= 0.9 * widths.max())[0].mean() + dy
                self.assertLessEqual(abs(middle - (y0 + y1) / 2.0), 6, middle)
                self.assertGreater(widths.max(), 0.55 * (x1 - max(x0, 0) + 1))
        self.assertGreater(coverage["asteroid_l"], coverage["asteriod_m"])
        self.assertGreater(coverage["asteriod_m"], coverage["asteriod_s"])

    def test_size_changes_keep_the_rock_in_place(self):
        # the rock's lowest row moves by at most a few pixels when the image changes
        lows = {}
        for name in AST_OFFSETS:
            mask, dy = self.rock_rows(name)
            lows[name] = np.nonzero(mask)[0].max() + dy
        self.assertLessEqual(abs(lows["asteroid_l"] - lows["asteriod_m"]), 6)
        self.assertLessEqual(abs(lows["asteriod_m"] - lows["asteriod_s"]), 6)

    def test_explosion_reads_as_an_impact_just_above_the_bar(self):
        mask = opaque_mask(load("explosion"))
        ys, xs = np.nonzero(mask)
        bottom = LAND_Y + ys.max()
        self.assertLess(bottom, BAR_TOP)
        self.assertGreaterEqual(bottom, BAR_TOP - 4)
        self.assertTrue(0 <= xs.mean() <= 30, xs.mean())
        self.assertGreater(mask.sum(), 600)


class TurretTest(unittest.TestCase):
    ANGLES = (-60, -30, 0, 30, 60)

    @classmethod
    def setUpClass(cls):
        cls.ship = load("ship")
        cls.mask = opaque_mask(cls.ship)
        cls.h, cls.w = cls.mask.shape
        cls.fire_h, cls.fire_w = load("fire").shape[:2]

    def rotated_tip(self, angle):
        """Rotate the sprite like rotate_sprite (clockwise for positive angles, about its
        centre, 256 units a turn) and return the far end of the barrel, sprite-relative."""
        pad = 60
        rgba = np.zeros((self.h + 2 * pad, self.w + 2 * pad), dtype=np.uint8)
        rgba[pad:pad + self.h, pad:pad + self.w] = self.mask * 255
        im = Image.fromarray(rgba, "L")
        deg = angle * 360.0 / 256.0
        cx, cy = pad + self.w / 2.0, pad + self.h / 2.0
        rot = np.asarray(im.rotate(-deg, resample=Image.NEAREST, center=(cx, cy))) > 0
        ys, xs = np.nonzero(rot)
        th = math.radians(deg)
        ux, uy = math.sin(th), -math.cos(th)                # barrel direction on screen
        proj = (xs + 0.5 - cx) * ux + (ys + 0.5 - cy) * uy
        far = proj >= proj.max() - 0.5
        return (xs[far].mean() + 0.5 - pad, ys[far].mean() + 0.5 - pad, (ux, uy),
                (self.w / 2.0, self.h / 2.0))

    def test_barrel_points_at_the_muzzle_at_every_angle(self):
        for angle in self.ANGLES:
            with self.subTest(rotate=angle):
                tx, ty, (ux, uy), (cx, cy) = self.rotated_tip(angle)
                # the bullet's centre line starts at the muzzle point
                mx = angle + 41 + self.fire_w / 2.0
                my = abs(angle) - 15
                dx, dy = mx - cx, my - cy
                off_axis = abs(dx * uy - dy * ux)
                ahead = (mx - tx) * ux + (my - ty) * uy
                self.assertLessEqual(off_axis, 2.0, "muzzle off the barrel axis")
                # the bolt starts at the mouth: at most a few pixels inside it (the turret is
                # drawn over bullets) and no more than a bolt's length ahead of it
                self.assertGreaterEqual(ahead, -4.0, "bullet starts deep inside the barrel")
                self.assertLessEqual(ahead, self.fire_h + 4.0, "bullet starts far from the barrel")

    def test_tip_is_at_the_top_centre(self):
        ys, xs = np.nonzero(self.mask)
        top = ys.min()
        self.assertLessEqual(top, 4)
        self.assertLessEqual(abs(xs[ys == top].mean() + 0.5 - self.w / 2.0), 1.0)

    def test_turret_stands_on_the_ground_along_its_track(self):
        bg = load("background")
        green = bg[..., 1] > bg[..., 2] + 10               # the planet surface is green
        track = simulate_track()
        cols = np.nonzero(self.mask.any(axis=0))[0]
        feet = {c: np.nonzero(self.mask[:, c])[0].max() for c in cols}
        for shipx in (-48, -10, 60, 140, 180, 260, 340, 400, 480, 560, 592):
            shipy = track[shipx]
            with self.subTest(shipx=shipx, shipy=shipy):
                gaps = []
                for c, foot in feet.items():
                    col = shipx + c
                    if not 0 <= col < 640:
                        continue
                    # surface: first row below the sky objects from which it stays solid ground
                    run = np.convolve(green[250:, col].astype(int), np.ones(6, dtype=int), "valid")
                    top = 250 + int(np.argmax(run == 6))
                    gaps.append(top - (shipy + foot + 1))
                # touches somewhere (no air under it) and sinks in nowhere much
                self.assertLessEqual(min(gaps), 1, "turret floats above the ground")
                self.assertGreaterEqual(min(gaps), -4, "turret sunk into the ground")
                centre = shipx + self.w // 2
                if 0 <= centre < 640:
                    self.assertTrue(green[min(shipy + self.h, 591), centre], "image bottom not in the ground")


class FullPictureTest(unittest.TestCase):
    def luminance(self, a):
        return 0.299 * a[..., 0] + 0.587 * a[..., 1] + 0.114 * a[..., 2]

    def test_banner_spot_is_dark_for_white_text(self):
        x0, y0, x1, y1 = BANNER
        lum = self.luminance(load("background"))[y0 - 4:y1 + 4, x0 - 4:x1 + 4]
        self.assertLess(lum.mean(), 30)
        self.assertLess(lum.max(), 90)

    def test_sky_above_and_planet_below(self):
        a = load("background")
        lum = self.luminance(a)
        self.assertLess(lum[:200].mean(), 45)
        self.assertGreater(np.count_nonzero(lum[:300] > 150), 40, "stars")
        self.assertTrue((a[560:, :, 1] > a[560:, :, 2]).mean() > 0.8)

    def test_title_screen_is_busy_and_bright_enough(self):
        lum = self.luminance(load("instructions"))
        self.assertGreater(lum.std(), 25)
        self.assertGreater(np.count_nonzero(lum > 200), 3000, "text")


class SoundTest(unittest.TestCase):
    LIMITS = {"gun/": 0.4, "explosion/explode": 1.5, "explosion/hit": 0.6, "health/": 1.0,
              "won/": 3.0, "over/": 3.0, "levelup/": 3.0, "asteroids/": 2.5}

    @classmethod
    def setUpClass(cls):
        cls.data = {}
        for rel in WAVS:
            with wave.open(os.path.join(OUT, "sounds", rel), "rb") as w:
                cls.data[rel] = (w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getcomptype(),
                                 np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(int))

    def test_format_level_and_clean_ends(self):
        for rel, (ch, width, rate, comp, x) in self.data.items():
            with self.subTest(wav=rel):
                self.assertEqual((ch, width, comp), (1, 2, "NONE"))
                self.assertIn(rate, (22050, 44100))
                peak = np.abs(x).max()
                self.assertLessEqual(peak, 32767 * 10 ** (-0.9 / 20), "above about -1 dBFS")
                # the effects are balanced in their files: the pickups peak lowest
                self.assertGreater(peak, 32767 * 10 ** (-12 / 20), "too quiet")
                self.assertLess(np.abs(x[:4]).max(), 200)
                self.assertLess(np.abs(x[-4:]).max(), 200)
                limit = next(v for k, v in self.LIMITS.items() if rel.startswith(k))
                self.assertLess(len(x) / rate, limit)
                self.assertGreater(len(x) / rate, 0.08)

    def magnitudes(self, rel):
        x = self.data[rel][4].astype(float)
        s = np.abs(np.fft.rfft(x, 1 << 16))
        return s / np.linalg.norm(s)

    def centroid(self, rel):
        s = self.magnitudes(rel)
        f = np.fft.rfftfreq(1 << 16, 1.0 / self.data[rel][2])
        return (s * f).sum() / s.sum()

    def test_fast_shot_is_brighter_than_the_plain_shot(self):
        self.assertGreater(self.centroid("gun/fastshot.wav"), self.centroid("gun/shot.wav") * 1.2)

    def test_variants_sound_different(self):
        groups = [["explosion/explode1.wav", "explosion/explode2.wav", "explosion/explode3.wav"],
                  ["health/green.wav", "health/yellow.wav", "health/pink.wav"],
                  ["explosion/hit1.wav", "explosion/hit2.wav"],
                  ["gun/shot.wav", "gun/fastshot.wav"]]
        for group in groups:
            for i in range(len(group)):
                for j in range(i + 1, len(group)):
                    with self.subTest(a=group[i], b=group[j]):
                        sim = float(np.dot(self.magnitudes(group[i]), self.magnitudes(group[j])))
                        self.assertLess(sim, 0.9)


    EXPLOSIONS = ["explosion/explode1.wav", "explosion/explode2.wav", "explosion/explode3.wav"]

    def test_explosions_differ_in_texture_and_envelope(self):
        def bands(rel):
            # octave bands from 200 Hz up, relative to everything above 200 Hz
            x, rate = self.data[rel][4].astype(float), self.data[rel][2]
            s = np.abs(np.fft.rfft(x)) ** 2
            f = np.fft.rfftfreq(len(x), 1.0 / rate)
            edges = [200 * 2 ** k for k in range(7)]
            total = s[f >= 200].sum()
            return np.array([10 * np.log10(s[(f >= a) & (f < b)].sum() / total) for a, b in zip(edges, edges[1:])])

        def envelope(rel):
            x, rate = self.data[rel][4].astype(float), self.data[rel][2]
            n = int(0.01 * rate)
            x = np.pad(x, (0, max(0, 60 * n - len(x))))
            e = np.array([np.mean(x[i * n:(i + 1) * n] ** 2) for i in range(60)])
            return 10 * np.log10(np.maximum(e / e.max(), 1e-6))
        for a, b in [(a, b) for i, a in enumerate(self.EXPLOSIONS) for b in self.EXPLOSIONS[i + 1:]]:
            with self.subTest(a=a, b=b):
                self.assertGreaterEqual(np.abs(bands(a) - bands(b)).max(), 6.0, "same spectrum above 200 Hz")
                self.assertGreaterEqual(np.abs(envelope(a) - envelope(b)).mean(), 4.0, "same envelope")

    def test_the_heavy_explosion_has_a_body_small_speakers_play(self):
        # they play little under 250 Hz; it was four fifths of the heavy one
        x, rate = self.data["explosion/explode2.wav"][4].astype(float), self.data["explosion/explode2.wav"][2]
        s = np.abs(np.fft.rfft(x)) ** 2
        f = np.fft.rfftfreq(len(x), 1.0 / rate)
        self.assertGreaterEqual(s[f >= 250].sum() / s[f >= 20].sum(), 0.25)

    def test_explosions_keep_headroom(self):
        for rel in self.EXPLOSIONS:
            with self.subTest(wav=rel):
                x, rate = self.data[rel][4].astype(float), self.data[rel][2]
                attack = x[:int(0.25 * rate)]
                crest = 20 * np.log10(np.abs(attack).max() / np.sqrt(np.mean(attack ** 2)))
                self.assertGreaterEqual(crest, 10.0, "flat-topped: crest factor %.1f dB" % crest)

    def test_ringing_sounds_die_away_before_the_file_ends(self):
        ringing = [rel for rel in self.data if rel.startswith(("health/", "explosion/explode", "won/", "levelup/"))]
        for rel in ringing:
            with self.subTest(wav=rel):
                rate = self.data[rel][2]
                x = self.data[rel][4].astype(float)
                loudest = max(np.mean(x[i:i + rate // 20] ** 2) for i in range(0, len(x) - rate // 20, rate // 100))
                late = np.mean(x[-rate * 3 // 20:-rate // 10] ** 2)    # the 50 ms ending 100 ms before the end
                self.assertLessEqual(10 * np.log10(late / loudest), -30.0, "still ringing when the file ends")

    def test_praise_opens_strongly(self):
        x, rate = self.data["won/praise.wav"][4].astype(float), self.data["won/praise.wav"][2]
        n = int(0.4 * rate)
        levels = [np.sqrt(np.mean(x[i:i + n] ** 2)) for i in range(0, len(x) - n, n // 4)]
        self.assertGreaterEqual(20 * np.log10(levels[0] / max(levels)), -3.0)

    def test_praise_calls_without_silent_gaps(self):
        # every 25 ms of the call, up to the closing chord's fade, within 12 dB
        # of the loudest: one note runs into the next
        x, rate = self.data["won/praise.wav"][4].astype(float), self.data["won/praise.wav"][2]
        n = rate // 40
        levels = [np.sqrt(np.mean(x[i:i + n] ** 2)) for i in range(0, int(2.5 * rate) - n, n)]
        self.assertGreaterEqual(20 * np.log10(min(levels) / max(levels)), -12.0)


def drumset0():
    keys, inside = set(), False
    with open(FREEPATS_CFG) as f:
        for line in f:
            s = line.strip()
            if s.startswith("drumset") or s.startswith("bank"):
                inside = s.split()[:2] == ["drumset", "0"]
                continue
            m = re.match(r"^(\d+)\s", s)
            if inside and m:
                keys.add(int(m.group(1)))
    return keys


def bank0_programs():
    progs, inside = set(), False
    with open(FREEPATS_CFG) as f:
        for line in f:
            s = line.strip()
            if s.startswith("drumset") or s.startswith("bank"):
                inside = s.split()[:2] == ["bank", "0"]
                continue
            m = re.match(r"^(\d+)\s", s)
            if inside and m:
                progs.add(int(m.group(1)))
    return progs


class MidiTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.mids = {rel: mido.MidiFile(os.path.join(OUT, "sounds", rel)) for rel in MIDIS}

    @unittest.skipUnless(os.path.exists(FREEPATS_CFG), "freepats not installed")
    def test_only_instruments_and_drums_that_freepats_has(self):
        drums, progs = drumset0(), bank0_programs()
        self.assertTrue(drums and progs)
        for rel, mid in self.mids.items():
            with self.subTest(midi=rel):
                for tr in mid.tracks:
                    for msg in tr:
                        if msg.type == "program_change":
                            self.assertIn(msg.program, progs)
                        if msg.type == "note_on" and msg.channel == 9:
                            self.assertIn(msg.note, drums)

    def test_loops_end_on_a_bar_line_and_run_30_to_60_seconds(self):
        for rel, mid in self.mids.items():
            with self.subTest(midi=rel):
                sigs = [m for tr in mid.tracks for m in tr if m.type == "time_signature"]
                num, den = (sigs[0].numerator, sigs[0].denominator) if sigs else (4, 4)
                bar = mid.ticks_per_beat * num * 4 // den
                ends = {sum(m.time for m in tr) for tr in mid.tracks}
                self.assertEqual(len(ends), 1, "tracks end at different times")
                total = ends.pop()
                self.assertEqual(total % bar, 0)
                self.assertTrue(30 <= mid.length <= 60, mid.length)
                # something sounds on the first beat, so the loop has no gap
                # (a tick after it, once the channels' volumes are set)
                first = min(sum(m.time for m in tr[:i + 1]) for tr in mid.tracks
                            for i, m in enumerate(tr) if m.type == "note_on" and m.velocity > 0)
                self.assertLessEqual(first, 1)

    def test_polyphony_is_modest_and_notes_are_closed(self):
        for rel, mid in self.mids.items():
            with self.subTest(midi=rel):
                events = []
                for tr in mid.tracks:
                    t = 0
                    for m in tr:
                        t += m.time
                        if m.type in ("note_on", "note_off"):
                            on = m.type == "note_on" and m.velocity > 0
                            events.append((t, 1 if on else 0, (m.channel, m.note), on))
                events.sort()
                sounding, most = {}, 0
                for _, _, k, on in events:
                    sounding[k] = sounding.get(k, 0) + (1 if on else -1)
                    self.assertGreaterEqual(sounding[k], 0)
                    most = max(most, sum(sounding.values()))
                self.assertLessEqual(most, 12)
                self.assertTrue(all(v == 0 for v in sounding.values()), "note left hanging")

    def test_levels_rise_in_tempo_and_density(self):
        def tempo(mid):
            return next(m.tempo for tr in mid.tracks for m in tr if m.type == "set_tempo")

        def density(mid):
            n = sum(1 for tr in mid.tracks for m in tr if m.type == "note_on" and m.velocity > 0)
            return n / mid.length
        levels = [self.mids["background/level%d.mid" % i] for i in range(1, 7)]
        bpm = [mido.tempo2bpm(tempo(m)) for m in levels]
        self.assertEqual(bpm, sorted(bpm))
        self.assertEqual(len(set(bpm)), 6)
        self.assertGreater(density(levels[-1]), density(levels[0]) * 1.3)
        self.assertGreater(bpm[0], mido.tempo2bpm(tempo(self.mids["background/intro.mid"])))

    def test_tracks_are_all_different(self):
        notes = {}
        for rel, mid in self.mids.items():
            notes[rel] = tuple(m.note for tr in mid.tracks for m in tr if m.type == "note_on")[:200]
        self.assertEqual(len(set(notes.values())), len(MIDIS))


class IconTest(unittest.TestCase):
    def test_hicolor_pngs(self):
        for n in ICON_SIZES:
            with self.subTest(size=n):
                with Image.open(os.path.join(ICONS, "hicolor", "%dx%d" % (n, n), "apps", "earthguard.png")) as im:
                    self.assertEqual(im.format, "PNG")
                    self.assertEqual(im.size, (n, n))
                    a = np.asarray(im.convert("RGBA"))
                    self.assertGreater((a[..., 3] > 200).mean(), 0.7)

    def test_ico_holds_several_sizes(self):
        with Image.open(os.path.join(ICONS, "earthguard.ico")) as im:
            self.assertEqual(im.format, "ICO")
            sizes = set(im.info.get("sizes", []))
            self.assertTrue({(16, 16), (32, 32), (48, 48)} <= sizes, sizes)

    def test_xpm_is_a_c_array_with_consistent_rows(self):
        with open(os.path.join(ICONS, "earthguard.xpm")) as f:
            text = f.read()
        self.assertTrue(text.startswith("/* XPM */"))
        self.assertRegex(text, r"static (const )?char \*earthguard_xpm\[\] = \{")
        strings = re.findall(r'"([^"]*)"', text)
        w, h, ncol, cpp = map(int, strings[0].split())
        self.assertIn((w, h), ((32, 32), (48, 48)))
        colours = {}
        for s in strings[1:1 + ncol]:
            key, rest = s[:cpp], s[cpp:].split()
            self.assertEqual(rest[0], "c")
            self.assertRegex(rest[1], r"^(None|#[0-9A-Fa-f]{6})$")
            colours[key] = rest[1]
        rows = strings[1 + ncol:]
        self.assertEqual(len(rows), h)
        for row in rows:
            self.assertEqual(len(row), w * cpp)
            for i in range(0, len(row), cpp):
                self.assertIn(row[i:i + cpp], colours)
        self.assertTrue(text.rstrip().endswith("};"))


if __name__ == "__main__":
    unittest.main()
