# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""How the mix measure (mixfacts.py) finds the game's samples in a
recording, on recordings made here from the samples themselves at known
places over a tune: every one is found where it starts, at its gain, also
where a busy machine let the mixer fill buffers between two samples of one
frame or moved the latency of one, and where the sound device ran dry and
all that followed came late."""

import unittest

import numpy

import mixfacts
from harness import CAPTURE_RATE

GAIN = 0.45              # the mixer's gain for effects, about what the game's is
MUSIC_LEVEL = 0.03       # the tune's amplitude, about the level-one track's RMS
SHOT_EVERY = 0.29        # s, as the game fires
PLAY_FROM = 1.0          # s on the program's clock
SHOTS = 30
LATENCY = 0.08           # s from the program's clock to the recording's
SILENCE = 1.9            # s an underrun leaves here
FOUND_WITHIN = mixfacts.BLOCK // 4  # frames


def tune(seconds, seed):
    """Notes of a minor scale, one every quarter second, as the music the
    samples sound over."""
    rng = numpy.random.default_rng(seed)
    t = numpy.arange(int(seconds * CAPTURE_RATE)) / CAPTURE_RATE
    notes = 220.0 * 2 ** (numpy.array([0, 2, 3, 5, 7, 8, 10]) / 12)
    pitch = rng.choice(notes, size=int(seconds * 4) + 1)[(t * 4).astype(int)]
    return MUSIC_LEVEL * numpy.sin(2 * numpy.pi * pitch * t)


class Recording(mixfacts.Run):
    """A run as the recorder would keep it: each sample of `plan` (program
    time, name, frames late in its frame) mixed in at its gain, everything
    LATENCY late, and SILENCE more from `underrun_at` on, when the program
    says the device ran dry."""

    def __init__(self, plan, underrun_at=None, seed=1):
        seconds = PLAY_FROM + SHOTS * SHOT_EVERY + SILENCE + 2.0
        self.mono = tune(seconds, seed)
        self.truth = []
        for at, name, late in plan:
            delay = LATENCY + (SILENCE if underrun_at is not None and at >= underrun_at else 0.0)
            start = int(round((at + delay) * CAPTURE_RATE)) + late
            t = mixfacts.template(name)
            self.mono[start:start + t.size] += GAIN * t
            self.truth.append((name, start))
        if underrun_at is not None:
            # nothing at all reached the server for as long as the silence
            cut = int((underrun_at + LATENCY) * CAPTURE_RATE)
            self.mono[cut:cut + int(SILENCE * CAPTURE_RATE)] = 0.0
        self.stereo = numpy.stack((self.mono, self.mono), axis=1)
        self.output = ""
        self.shifts = [(0.0, 0.0)]
        self.lines = [(at, ["sample", name]) for at, name, _ in plan]
        if underrun_at is not None:
            # told at the next frame
            self.lines.append((underrun_at + 0.02, ["underrun"]))
        self.lines.append((PLAY_FROM + SHOTS * SHOT_EVERY + 0.5, ["quit"]))
        self.lines.sort(key=lambda line: line[0])


def firing(late_pickups=0):
    """A shot every SHOT_EVERY, an explosion with every third and a pickup
    with every fifth, the pickup `late_pickups` buffers after its shot."""
    plan = []
    for i in range(SHOTS):
        at = PLAY_FROM + i * SHOT_EVERY
        plan.append((at, "shot", 0))
        if i % 3 == 0:
            plan.append((at, "explode%d" % (1 + i % 2), 0))
        if i % 5 == 2:
            plan.append((at, "yellow", late_pickups * mixfacts.FRAGMENT))
    return plan


def one_shot_late(plan, seconds):
    """`plan` with its fourteenth shot reaching the recording `seconds` late:
    the stream's buffer, fuller or emptier on a busy machine, moves the
    latency by up to its length without running dry."""
    shots = [i for i, (_, name, _) in enumerate(plan) if name == "shot"]
    at, name, _ = plan[shots[13]]
    plan[shots[13]] = (at, name, int(seconds * CAPTURE_RATE))
    return plan


class FindingSamples(unittest.TestCase):

    def test_each_sample_where_it_starts_at_its_gain(self):
        cases = {
            "steady": dict(plan=firing()),
            "a pickup one buffer after its shot": dict(plan=firing(late_pickups=1)),
            "a pickup two buffers after its shot": dict(plan=firing(late_pickups=2)),
            "the device ran dry in play": dict(plan=firing(), underrun_at=PLAY_FROM + 12.5 * SHOT_EVERY),
            # past where a group is first looked for, and nearer its own
            # place than the next shot's
            "a shot 30 ms late": dict(plan=one_shot_late(firing(), 0.03)),
            "a shot 100 ms late": dict(plan=one_shot_late(firing(), 0.1)),
        }
        for case, args in cases.items():
            with self.subTest(case):
                run = Recording(**args)
                placed = mixfacts.place_samples(run)
                self.assertEqual(len(placed), len(run.truth))
                judged = [p for p in placed if p.whole]
                truth = sorted(run.truth, key=lambda t: (t[1], t[0]))
                for p, (name, start) in zip(sorted(placed, key=lambda p: (p.start, p.name)), truth):
                    if not p.whole:
                        continue
                    self.assertEqual(p.name, name)
                    self.assertLessEqual(abs(p.start - start), FOUND_WITHIN, "%s at %.3f s" % (name, p.seconds))
                    self.assertAlmostEqual(p.gain, GAIN, delta=GAIN * 0.06, msg="%s at %.3f s" % (name, p.seconds))
                # the samples a break lies about are all that is left out
                self.assertGreater(len(judged), len(placed) * 0.6)

    def test_nothing_judged_about_a_break(self):
        underrun_at = PLAY_FROM + 12.5 * SHOT_EVERY
        run = Recording(firing(), underrun_at=underrun_at)
        placed = mixfacts.place_samples(run)
        self.assertEqual(len(run.shifts), 2)
        self.assertAlmostEqual(run.shifts[1][1] - run.shifts[0][1], SILENCE, delta=mixfacts.BLOCK / CAPTURE_RATE)
        quit_at = run.moment("quit") - mixfacts.QUIT_MARGIN
        for p in placed:
            near = underrun_at + LATENCY - mixfacts.BREAK_SPAN <= p.seconds <= \
                underrun_at + LATENCY + SILENCE + mixfacts.BREAK_SPAN
            cut = p.seconds + mixfacts.template(p.name).size / CAPTURE_RATE > quit_at
            self.assertEqual(p.whole, not (near or cut), "%s at %.3f s" % (p.name, p.seconds))
        self.assertEqual(mixfacts.underruns_in_play(run), [underrun_at + 0.02])


if __name__ == "__main__":
    unittest.main()
