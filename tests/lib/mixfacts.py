# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The mix as the player hears it: the game's own synthesiser and mixer,
recorded in real time from a private PulseAudio null sink, and measured.

  EARTHGUARD_BUILD_DIR=build PYTHONPATH=tests/lib /usr/bin/python3 tests/lib/mixfacts.py [--tracks [NAME...]]

records every track on its own (whole, its tune alone, the rest alone, the
kick alone; about its loop's restart and through its breakdown; only the
tracks named, if any) and, without --tracks, every level's play (shots, explosions,
pickups, the level-up call) from earthguard_scripted and prints the figures
docs/MUSIC.md quotes. tests/e2e/test_mix.py holds them to their limits.

Levels are in dBFS (sample peak), dBTP (true peak, 4x oversampled) and LUFS
(loudness, K-weighted as broadcast meters weigh it, summed over both
channels): short-term is over 3 s, momentary over 0.4 s."""

import math
import os
import queue
import shutil
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

import mido
import numpy

from harness import BUILD_DIR, CAPTURE_RATE, Display, PulseServer, start_parec, wav

PROGRAM = os.path.join(os.path.abspath(BUILD_DIR), "earthguard_scripted")
TRACKS = ["intro", "level1", "level2", "level3", "level4", "level5", "level6", "wongame"]
LEVELS = [1, 2, 3, 4, 5, 6, 7]  # 7: the won game, praise and the won track
LEVEL_NAMES = {n: ("won" if n == 7 else "level%d" % n) for n in LEVELS}
PLAY_SECONDS = 10.0

SAMPLES = {
    "shot": "sounds/gun/shot.wav", "fastshot": "sounds/gun/fastshot.wav", "fall": "sounds/asteroids/fall.wav",
    "explode1": "sounds/explosion/explode1.wav", "explode2": "sounds/explosion/explode2.wav",
    "explode3": "sounds/explosion/explode3.wav", "hit1": "sounds/explosion/hit1.wav",
    "hit2": "sounds/explosion/hit2.wav", "green": "sounds/health/green.wav",
    "yellow": "sounds/health/yellow.wav", "pink": "sounds/health/pink.wav",
    "praise": "sounds/won/praise.wav", "gameend": "sounds/over/end.wav",
    "levelup": "sounds/levelup/levelup.wav",
}
SHOTS = ("shot", "fastshot")
EXPLOSIONS = ("explode1", "explode2", "explode3")

FULL_SCALE = 32768.0
SHORT_TERM = 3.0
MOMENTARY = 0.4
SHOT_ONSET = 0.1       # a shot's onset: its first 100 ms
# How late after the program's clock a sample may start on the recording:
# the sound device's buffer (58 ms), the server's and the recorder's. Less
# than the time between two shots (0.29 s), which look alike.
SEARCH = 0.125
BLOCK = 256
FRAGMENT = 512         # frames the library mixes at a time (allegro.cfg's alsa_fragsize)
SETTLE_FRAGMENTS = 2   # how many the mixer may fill between two samples of one frame
ATTACK = 0.1           # s: the start of a sample, where it is loudest
DROPOUT = 441          # frames of exact silence (10 ms) that only a starved stream leaves
AUDIBLE = 2 / FULL_SCALE  # two bits of the mix: a sample this loud is not silence
RETRIES = 3
SAME_FRAME = 0.005
LOST = 0.2             # a frame's samples matching worse than this were not found
LATE = 3.0      # s: longer than the silence an underrun leaves
BREAK_SPAN = 1.5  # s either side of an underrun in which no sample is judged (half of SHORT_TERM)
FOUND_LATE = 0.5  # a late sample's match there: clearly itself, not another like it
WIDE = 0.35     # s: samples the program played this close together came from one frame
# Samples that end this close to the program's quit are left out: the game
# shuts its sound down then.
QUIT_MARGIN = 0.5
TITLE_MARGIN = 0.25
# How long the game may take from its start to its first sound.
MAX_SHIFT = 5.0
OVERSAMPLE = 4
SILENT = 0.001         # below this the output is silent (-60 dBFS)
FIT_RANGE = 20.0       # dB: the part of the samples their gains are fitted on
ABSOLUTE_GATE = -70.0  # LUFS
RELATIVE_GATE = 10.0   # LU
# Play as the player hears it: from this long after the level's start (the
# banner's pause, the level-up call) to the end of the run.
LEVEL_SETTLE = 2.5
HIGH_BAND = (3000.0, 6000.0)  # Hz: where ears tire first
LOW_BAND = (60.0, 250.0)      # Hz: the body small speakers still play


# Levels

def db(amplitude):
    return 20.0 * numpy.log10(max(amplitude, 1e-12))


def sample_peak(stereo):
    return db(float(numpy.max(numpy.abs(stereo)))) if stereo.size else -240.0


def true_peak(stereo):
    """The highest peak of the signal between its samples, found at four
    times the rate (band-limited, through the FFT)."""
    peak = 0.0
    for channel in stereo.T:
        padded = numpy.concatenate((channel, numpy.zeros(1024)))
        spectrum = numpy.fft.rfft(padded)
        fine = numpy.fft.irfft(spectrum, padded.size * OVERSAMPLE) * OVERSAMPLE
        peak = max(peak, float(numpy.max(numpy.abs(fine))))
    return db(peak)


def clipped(stereo):
    """Samples at either rail of the 16-bit output."""
    return int(numpy.count_nonzero(numpy.abs(stereo) >= (FULL_SCALE - 1) / FULL_SCALE))


def _biquad_response(b, a, w):
    z = numpy.exp(-1j * w)
    return (b[0] + b[1] * z + b[2] * z * z) / (a[0] + a[1] * z + a[2] * z * z)


def k_weighting(freqs):
    """The K-weighting filter's response (its high shelf and its high-pass,
    designed for this rate as for 48 kHz)."""
    w = 2 * numpy.pi * freqs / CAPTURE_RATE
    gain, q, fc = 3.99984385397, 0.7071752369554193, 1681.9744509555319
    big_a, w0 = 10 ** (gain / 40), 2 * numpy.pi * fc / CAPTURE_RATE
    alpha, cos = numpy.sin(w0) / (2 * q), numpy.cos(w0)
    root = 2 * numpy.sqrt(big_a) * alpha
    shelf_b = [big_a * ((big_a + 1) + (big_a - 1) * cos + root), -2 * big_a * ((big_a - 1) + (big_a + 1) * cos),
               big_a * ((big_a + 1) + (big_a - 1) * cos - root)]
    shelf_a = [(big_a + 1) - (big_a - 1) * cos + root, 2 * ((big_a - 1) - (big_a + 1) * cos),
               (big_a + 1) - (big_a - 1) * cos - root]
    q, fc = 0.5003270373253953, 38.13547087613982
    w0 = 2 * numpy.pi * fc / CAPTURE_RATE
    alpha, cos = numpy.sin(w0) / (2 * q), numpy.cos(w0)
    high_b = [(1 + cos) / 2, -(1 + cos), (1 + cos) / 2]
    high_a = [1 + alpha, -2 * cos, 1 - alpha]
    return _biquad_response(shelf_b, shelf_a, w) * _biquad_response(high_b, high_a, w)


def weighted(stereo):
    """Both channels through the K-weighting filter."""
    pad = CAPTURE_RATE // 2
    size = stereo.shape[0] + pad
    response = k_weighting(numpy.fft.rfftfreq(size, 1.0 / CAPTURE_RATE))
    out = numpy.empty_like(stereo)
    for c in range(stereo.shape[1]):
        out[:, c] = numpy.fft.irfft(numpy.fft.rfft(stereo[:, c], size) * response, size)[:stereo.shape[0]]
    return out


def loudness(weighted_part):
    """LUFS of a stretch already K-weighted: the channels' mean squares summed."""
    if weighted_part.shape[0] == 0:
        return -240.0
    power = float(numpy.sum(numpy.mean(weighted_part ** 2, axis=0)))
    return -0.691 + 10 * numpy.log10(max(power, 1e-24))


def loudness_at(weighted_signal, centre, span):
    """LUFS of the span seconds centred on `centre` seconds."""
    start = max(0, int((centre - span / 2) * CAPTURE_RATE))
    end = min(weighted_signal.shape[0], int((centre + span / 2) * CAPTURE_RATE))
    return loudness(weighted_signal[start:end])


def short_term_range(weighted_signal, start, end, hop=0.1):
    """The lowest and highest short-term loudness over a stretch."""
    values = [loudness_at(weighted_signal, t + SHORT_TERM / 2, SHORT_TERM)
              for t in numpy.arange(start, max(start, end - SHORT_TERM) + 1e-9, hop)]
    return min(values), max(values)


def gated_loudness(stereo):
    """Integrated loudness (LUFS) as BS.1770 gates it: 0.4 s blocks every
    0.1 s, those under -70 LUFS left out, then those 10 LU under the mean of
    the rest."""
    k = weighted(stereo)
    size, step = int(MOMENTARY * CAPTURE_RATE), int(0.1 * CAPTURE_RATE)
    power = numpy.array([float(numpy.sum(numpy.mean(k[i:i + size] ** 2, axis=0)))
                         for i in range(0, max(1, k.shape[0] - size), step)])
    power = power[-0.691 + 10 * numpy.log10(numpy.maximum(power, 1e-24)) > ABSOLUTE_GATE]
    if power.size == 0:
        return -240.0
    relative = -0.691 + 10 * numpy.log10(power.mean()) - RELATIVE_GATE
    power = power[-0.691 + 10 * numpy.log10(power) > relative]
    return -0.691 + 10 * numpy.log10(power.mean())


def band_only(mono, lo, hi):
    """The signal with only its energy in [lo, hi) Hz."""
    spectrum = numpy.fft.rfft(mono)
    freqs = numpy.fft.rfftfreq(mono.size, 1.0 / CAPTURE_RATE)
    spectrum[(freqs < lo) | (freqs >= hi)] = 0
    return numpy.fft.irfft(spectrum, mono.size)


def louder_in_band(a, b, lo, hi):
    """The share of the moments (0.4 s, every 0.1 s) in which stereo `a` has
    more energy than `b` between lo and hi Hz."""
    x, y = band_only(a.mean(axis=1), lo, hi), band_only(b.mean(axis=1), lo, hi)
    size, step = int(MOMENTARY * CAPTURE_RATE), int(MOMENTARY_HOP * CAPTURE_RATE)
    moments = [(numpy.mean(x[i:i + size] ** 2), numpy.mean(y[i:i + size] ** 2))
               for i in range(0, max(1, x.size - size), step)]
    return float(numpy.mean([m > e for m, e in moments])) if moments else 0.0


# Recording

class Run:
    """One run of the scripted game with its sound recorded from the null
    sink's monitor in real time, in stereo. Each line the program prints is
    kept with its time on the recording's clock (the program's own clock,
    shifted by when it started after the recorder)."""

    def __init__(self, display, pulse, folder, *args, timeout=120, settings=None, data=None):
        self.file = os.path.join(folder, "run.raw")
        env = pulse.env(display.env())
        if settings is not None:
            # The player's settings file, read by the game's own start-up.
            config = os.path.join(folder, "config")
            os.makedirs(os.path.join(config, "earthguard"))
            with open(os.path.join(config, "earthguard", "earthguard.cfg"), "w") as f:
                f.write(settings)
            env["XDG_CONFIG_HOME"] = config
        # Nothing plays on the server yet: a recorder that does not record is
        # given up with the server it talked to.
        recorder = start_parec(pulse, self.file, 2, restart_server=True)
        try:
            recorded_from = time.monotonic()
            program_from = time.monotonic()
            game = subprocess.run([PROGRAM] + [str(a) for a in args], cwd=data or os.path.abspath(BUILD_DIR),
                                  env=env, stdin=subprocess.DEVNULL,
                                  capture_output=True, text=True, timeout=timeout)
            time.sleep(0.3)
        finally:
            recorder.terminate()
            recorder.wait()
        self.status = game.returncode
        self.output = game.stdout + game.stderr
        shift = program_from - recorded_from
        self.lines = []
        for line in game.stdout.splitlines():
            words = line.split()
            self.lines.append((float(words[0]) + shift, words[1:]))
        raw = numpy.fromfile(self.file, dtype="<i2")
        raw = raw[: raw.size - raw.size % 2]
        self.stereo = raw.reshape(-1, 2).astype(numpy.float64) / FULL_SCALE
        self.mono = self.stereo.mean(axis=1)
        # (from, shift): from each moment of the program's clock on, how late
        # the recording holds it (once place_samples knows); a new one after
        # each time the sound device ran dry
        self.shifts = [(0.0, 0.0)]

    @property
    def shift(self):
        return self.shifts[0][1]

    def shift_at(self, at):
        """How late the recording holds what the program did at `at`."""
        return [shift for since, shift in self.shifts if since <= at][-1]

    def moment(self, *words):
        """When the program said `words`, on the recording's clock (once the
        shift between the two is known)."""
        for at, said in self.lines:
            if tuple(said) == words:
                return at + self.shift_at(at)
        raise AssertionError("the program never said %r: %s" % (" ".join(words), self.output))

    def moments(self, *words):
        """Every time the program said `words`, on the recording's clock."""
        return [at + self.shift_at(at) for at, said in self.lines if tuple(said) == words]

    def has(self, *words):
        return any(tuple(said) == words for _, said in self.lines)

    def samples(self):
        """(time on the program's clock, name) of every sample it played."""
        return [(at, said[1]) for at, said in self.lines if said[:1] == ["sample"]]

    def volume_of(self, at, name):
        """The volume (0-255) the voice of the sample started at `at` played
        at, told at its frame's retrace; None if the program never told it."""
        for when, said in self.lines:
            if said[:2] == ["volume", name] and at - SAME_FRAME <= when:
                return int(said[2])
        return None


_templates = {}


def template(name):
    if name not in _templates:
        _templates[name] = wav(SAMPLES[name]) / FULL_SCALE
    return _templates[name]


def correlate(signal, tmpl, start, end):
    """Normalised correlation of the template with the signal at every start
    position in [start, end) (samples)."""
    start = max(0, start)
    part = signal[start:end + tmpl.size]
    n = tmpl.size
    if part.size < n:
        return numpy.zeros(1)
    size = 1 << int(numpy.ceil(numpy.log2(part.size + n)))
    dots = numpy.fft.irfft(numpy.fft.rfft(part, size) * numpy.conj(numpy.fft.rfft(tmpl, size)), size)
    dots = dots[:part.size - n + 1]
    energy = numpy.concatenate(([0.0], numpy.cumsum(part ** 2)))
    norms = numpy.sqrt(numpy.maximum(energy[n:] - energy[:-n], 1e-18)) * numpy.linalg.norm(tmpl)
    return dots / norms


class Placed:
    """A sample found in the recording: where it starts, how loud the mixer
    played it (its gain against the file) and how well it matched."""

    def __init__(self, name, start, gain, match, volume=None):
        self.name, self.start, self.gain, self.match = name, start, gain, match
        self.volume = volume
        self.whole = True

    @property
    def seconds(self):
        return self.start / CAPTURE_RATE

    def signal(self):
        return self.gain * template(self.name)


def place_samples(run):
    """Finds every sample the program played in the recording. The program's
    clock puts them all at their places but one shift: the recording starts
    when the game's stream first reaches the server, the sound device and the
    server delay every sample alike (until the device runs dry, when a new
    shift begins). That shift is the one at which all the samples together
    match best (shots alone repeat too regularly to tell); each start is then
    found to the sample. The gains are fitted together, as
    a shot and an explosion often start in the same frame."""
    played = run.samples()
    names = sorted({name for _, name in played})
    curves = {name: correlate(run.mono, template(name), 0, run.mono.size) for name in names}
    # The mixer starts a sample at its next buffer, so their places jitter by
    # a few milliseconds: the shift is searched in blocks, each sample's match
    # the best within two blocks.
    block = BLOCK
    coarse = {}
    for name, curve in curves.items():
        blocks = curve[: curve.size - curve.size % block].reshape(-1, block).max(axis=1)
        spread = blocks.copy()
        for k in (1, 2):
            spread[k:] = numpy.maximum(spread[k:], blocks[:-k])
            spread[:-k] = numpy.maximum(spread[:-k], blocks[k:])
        coarse[name] = spread
    # After each time the device ran dry everything plays later by the
    # silence left: each stretch between two has its own shift, searched from
    # the one before.
    cuts = underruns_in_play(run)
    lowest, highest = -MAX_SHIFT, SEARCH
    run.shifts = []
    for since, until in zip([0.0] + cuts, cuts + [float("inf")]):
        stretch = [(at, name) for at, name in played if since <= at < until]
        shift = best_shift(stretch, coarse, lowest, highest)
        if shift is None:
            # nothing heard (the effects volume at 0): no shift to be found,
            # and the recording starts before the program, late only by the
            # latency
            shift = run.shifts[-1][1] if run.shifts else 0.0
        run.shifts.append((since, shift))
        lowest, highest = shift - SEARCH, shift + LATE
    # Samples started in the same frame start in the same buffer of the
    # mixer, together: each such group is placed as one, by the sum of its
    # templates, within a few blocks of where the clock puts it.
    fine = 3 * block
    groups = []
    for at, name in sorted(played):
        if groups and at - groups[-1][0] < SAME_FRAME:
            groups[-1][1].append(name)
        else:
            groups.append((at, [name]))
    # Groups found where the clock puts them are placed first; a group the
    # latency moved is then looked for within about one shot either side,
    # passing over the places its neighbours took: two of one sample at
    # one start would share that one sample's gain.
    found, taken, lost = [], {}, []
    for at, group in groups:
        start = place_group(run, group, at, fine, block, (), LOST)
        if start is None:
            lost.append((at, group))
        elif start >= 0:
            found.extend(settled(run, group, start, taken, at))
    for at, group in lost:
        claimed = [a for name in group for a in taken.get(name, ())]
        start = place_group(run, group, at, int(WIDE * CAPTURE_RATE), block, claimed, -numpy.inf)
        if start >= 0:
            found.extend(settled(run, group, start, taken, at))
    # the sounds stop as the program quits: a sample started just before is
    # cut, and is taken out of the music but not judged
    quit_at = (run.moment("quit") if run.has("quit") else run.mono.size / CAPTURE_RATE) - QUIT_MARGIN
    found = [p for p in found if p.start + template(p.name).size <= run.mono.size]
    fit_gains(run.mono, found)
    # each break on the recording: from where the silence began to where the
    # sound came back
    breaks = [(at + before - BREAK_SPAN, at + after + BREAK_SPAN)
              for at, (_, before), (_, after) in zip(cuts, run.shifts, run.shifts[1:])]
    for p in found:
        # nor is one close to a break: the silence it left lies about it
        p.whole = p.start + template(p.name).size <= quit_at * CAPTURE_RATE and \
            not any(lo <= p.seconds <= hi for lo, hi in breaks)
    return found


def place_group(run, group, at, within, apart, claimed, least):
    """Where a frame's samples, together, match the recording best within
    `within` frames of where the clock puts them, no nearer than `apart` to
    a start in `claimed`; None where that best match is under `least`, -1
    where the recording is too short to look."""
    guess = int((at + run.shift_at(at)) * CAPTURE_RATE)
    size = max(template(name).size for name in group)
    combined = numpy.zeros(size)
    for name in group:
        combined[:template(name).size] += template(name)
    lo = max(0, guess - within)
    scores = correlate(run.mono, combined, lo, guess + within)
    if scores.size < 2:
        return -1
    for a in claimed:
        scores[max(0, a - apart - lo):max(0, a + apart + 1 - lo)] = -numpy.inf
    best = int(numpy.argmax(scores))
    return lo + best if scores[best] >= least else None


def settled(run, group, start, taken, at):
    """The group's samples placed about `start`, each start noted as taken,
    with the volume the program told for it (the group started at `at`)."""
    out = []
    for name, at_ in zip(group, settle(run.mono, group, start)):
        out.append(Placed(name, at_, 0.0, float(correlate(run.mono, template(name), at_, at_ + 1)[0]),
                          run.volume_of(at, name)))
        taken.setdefault(name, []).append(at_)
    return out


def best_shift(played, coarse, lowest, highest):
    """The shift in [lowest, highest) s at which the samples played match the
    recording best together, or None where nothing matches."""
    block = BLOCK
    shifts = numpy.arange(int(numpy.floor(lowest * CAPTURE_RATE / block)), int(highest * CAPTURE_RATE) // block)
    score = numpy.zeros(shifts.size)
    for at, name in played:
        where = int(at * CAPTURE_RATE) // block + shifts
        inside = (where >= 0) & (where < coarse[name].size)
        score[inside] += coarse[name][where[inside]]
    if not played or score.max() < LOST * len(played):
        return None
    return int(shifts[int(numpy.argmax(score))]) * block / CAPTURE_RATE


def group_residual(signal, group, starts, lo, hi):
    """What a least-squares fit of the group's samples at these starts
    leaves of the signal over [lo, hi): the same span for every try, so
    that the tries compare."""
    hi = min(signal.size, hi)
    columns = numpy.zeros((hi - lo, len(group)))
    for i, (n, a) in enumerate(zip(group, starts)):
        t = template(n)[:max(0, hi - a)]
        columns[a - lo:a - lo + t.size, i] = t
    part = signal[lo:hi]
    gains = numpy.linalg.lstsq(columns, part, rcond=None)[0]
    return float(numpy.sum((part - columns @ gains) ** 2))


def settle(signal, group, start):
    """The starts of a frame's samples: together, unless the mixer filled a
    buffer or two between two of them (a busy machine lets it run between
    the game's calls), when one starts that much later (or earlier)."""
    starts = [start] * len(group)
    if len(group) < 2:
        return starts
    moves = [k * FRAGMENT for k in range(-SETTLE_FRAGMENTS, SETTLE_FRAGMENTS + 1)]
    # judged on the samples' attacks, where they stand over the music
    lo = max(0, start - SETTLE_FRAGMENTS * FRAGMENT)
    hi = start + SETTLE_FRAGMENTS * FRAGMENT + int(ATTACK * CAPTURE_RATE)
    for i, name in enumerate(group):
        # where the sample alone matches best is tried too: the group's start
        # follows its loudest sample, and a long even tone places it loosely
        alone = correlate(signal, template(name), lo, hi)
        candidates = [start + d for d in moves if start + d >= lo] + [lo + int(numpy.argmax(alone))]
        tries = [starts[:i] + [at] + starts[i + 1:] for at in candidates]
        starts = min(tries, key=lambda s: group_residual(signal, group, s, lo, hi))
    return starts


def fit_gains(signal, placed):
    """Least-squares gains of all the placed samples at once, in overlapping
    groups; the music is what is left over. Only where the samples together
    are loud (within FIT_RANGE of their loudest) are they fitted: in their
    quiet tails the music, which can share their notes, would pull the
    gains."""
    placed.sort(key=lambda p: p.start)
    group, end = [], -1
    for p in placed + [None]:
        if group and (p is None or p.start > end):
            lo = group[0].start
            hi = min(signal.size, max(q.start + template(q.name).size for q in group))
            columns = numpy.zeros((hi - lo, len(group)))
            for i, q in enumerate(group):
                t = template(q.name)[:hi - q.start]
                columns[q.start - lo:q.start - lo + t.size, i] = t
            loud = loud_rows(columns)
            gains = numpy.linalg.lstsq(columns[loud], signal[lo:hi][loud], rcond=None)[0]
            for q, g in zip(group, gains):
                q.gain = float(g)
            group = []
        if p is not None:
            group.append(p)
            end = max(end, p.start + template(p.name).size)


def loud_rows(columns):
    """The rows in which the samples' summed envelope (over 256 frames) is
    within FIT_RANGE of its peak."""
    level = numpy.convolve(numpy.abs(columns).sum(axis=1), numpy.ones(BLOCK) / BLOCK, "same")
    return level >= level.max() * 10 ** (-FIT_RANGE / 20)


def music_alone(run, placed):
    """The recording with every placed sample taken out again: the music."""
    rest = run.stereo.copy()
    for p in placed:
        s = p.signal()[: max(0, rest.shape[0] - p.start)]
        rest[p.start:p.start + s.size] -= s[:, None]
    return rest


def sample_loudness(p, span):
    """LUFS of a placed sample alone, as mixed, over its first `span` s, on
    both channels (the game plays its samples centred)."""
    s = p.signal()[:int(span * CAPTURE_RATE)]
    return loudness(weighted(numpy.stack((s, s), axis=1)))


# Figures

def play_figures(run):
    """Peaks of the whole run (title, level-up, play); for each shot and explosion its own
    loudness against the music's short-term loudness at that moment."""
    placed = place_samples(run)
    start, end = run.moment("play"), run.moment("quit")
    part = run.stereo
    music = weighted(music_alone(run, placed))
    shots, explosions = [], []
    for p in placed:
        if not (p.whole and start + SHORT_TERM / 2 <= p.seconds <= end - SHORT_TERM / 2):
            continue
        around = loudness_at(music, p.seconds, SHORT_TERM)
        if p.name in SHOTS:
            shots.append((p, sample_loudness(p, SHOT_ONSET) - around))
        elif p.name in EXPLOSIONS:
            explosions.append((p, sample_loudness(p, MOMENTARY) - around))
    alone = music_alone(run, placed)
    effects = run.stereo - alone
    f = {"peak": sample_peak(part), "true_peak": true_peak(part), "clipped": clipped(part),
         "effects_peak": sample_peak(effects), "placed": placed, "shots": shots, "explosions": explosions,
         "played": sorted({p.name for p in placed})}
    # play as heard once the level has begun: its loudness, the share of its
    # energy where ears tire, and the music against the effects in the
    # tune's octaves
    level = [w for w in run.lines if w[1][:1] == ["level"]]
    since = (level[0][0] + run.shift_at(level[0][0]) if level else start) + LEVEL_SETTLE
    a, b = int(since * CAPTURE_RATE), int((end - QUIT_MARGIN) * CAPTURE_RATE)
    f["play"] = run.stereo[a:b]
    f["play_loudness"] = gated_loudness(f["play"])
    f["music_loudness"] = loudness(weighted(alone[a:b]))
    f["high_share"] = band_share(f["play"], *HIGH_BAND)
    if level:
        f["track"] = LEVEL_TRACKS[int(level[0][1][1])]
    else:
        f["track"] = LEVEL_TRACKS[1]
    f["tune_over_effects"] = louder_in_band(alone[a:b], effects[a:b], *tune_octaves(f["track"]))
    return f


# The track each run's level plays (7: the won game).
LEVEL_TRACKS = {n: "level%d" % n for n in range(1, 7)}
LEVEL_TRACKS[7] = "wongame"


def tune_octaves(name):
    """The band the track's tune plays in (Hz), a semitone beyond its lowest
    and its highest note."""
    midi = mido.MidiFile(os.path.join(os.path.abspath(BUILD_DIR), "sounds", TRACK_FILES[name]))
    keys = [m.note for t in midi.tracks for m in t
            if m.type == "note_on" and m.velocity and m.channel in TUNE_CHANNELS]

    def hz(k):
        return 440.0 * 2 ** ((k - 69) / 12.0)
    return hz(min(keys) - 1), hz(max(keys) + 1)


def whole_game(title, levels):
    """The loudness of a whole game: the title's music, then each level's
    play and the won game's, one after another."""
    return gated_loudness(numpy.concatenate([title] + [f["play"] for _, f in sorted(levels.items())]))


def volume_figures(run):
    """The music's loudness on the title (nothing else plays there) and
    through play (the samples taken out), and the effects' median gain, to
    compare runs at different player volumes."""
    placed = place_samples(run)
    start, end = run.moment("play"), run.moment("quit") - QUIT_MARGIN
    music = weighted(music_alone(run, placed))[int(start * CAPTURE_RATE):int(end * CAPTURE_RATE)]
    gains = sorted(p.gain for p in placed if p.whole)
    # The first shot follows the title at once: the stretch ends well before,
    # as the device's latency varies a little through a run.
    title = weighted(run.stereo[int(run.moment("title") * CAPTURE_RATE):
                                int((run.moment("play") - TITLE_MARGIN) * CAPTURE_RATE)])
    return {"music": loudness(music), "title": loudness(title), "gain": gains[len(gains) // 2] if gains else 0.0}


# The player's volumes tried (music, effects) on level 1's play, besides full.
VOLUME_RUNS = [(0, 255), (255, 0), (128, 64)]


def volume_jobs(folder):
    """Level 1's run at each of the player's volumes: {(music, effects): job}."""
    jobs = {}
    for music, effects in VOLUME_RUNS:
        settings = "music_volume = %d\neffects_volume = %d\n" % (music, effects)
        if music:
            jobs[music, effects] = steady_job(folder, "--level", 1, PLAY_SECONDS, settings=settings)
        else:
            # with the music silenced the effects leave exact silence between them
            jobs[music, effects] = run_job(folder, "--level", 1, PLAY_SECONDS, settings=settings)
    return jobs


def effects_alone_jobs(folder):
    """Each level's run with the music at 0: the samples alone, so that a fit
    finds each one's gain with nothing else there to pull it."""
    return {n: steady_job(folder, "--level", n, PLAY_SECONDS, settings="music_volume = 0\n",
                          broken=effects_dropouts)
            for n in LEVELS}


def effects_dropouts(run):
    """Samples broken by exact silence where they sound, or come late: with
    the music at 0 the recording is silent between the samples, but a sample
    itself only falls silent where the game's stream ran dry, and a stream
    that ran dry between two samples plays all that follows late by the
    silence it left (about 2 s here)."""
    broken = len(underruns_in_play(run))
    for p in place_samples(run):
        # one cut as the program quits is not judged
        broken += int(p.whole and (silenced(run, p) or came_late(run, p)))
    return broken


def underruns_in_play(run):
    """When the sound device ran dry (the program says so, on its clock) from
    the first sample on: all that followed plays late, whether or not the
    silence it left shows (between two samples with the music at 0 it
    cannot)."""
    played = run.samples()
    return [at for at, said in run.lines if said == ["underrun"] and played and at >= played[0][0]]


def silenced(run, p):
    """Whether the recording is exactly silent for longer than DROPOUT
    somewhere the sample, at its gain, would be heard (its quiet tail, a
    bit or two of the mix, may round to silence)."""
    t = template(p.name)
    part = run.stereo[p.start:p.start + t.size]
    silent = numpy.all(part == 0.0, axis=1).astype(numpy.int8)
    edges = numpy.diff(numpy.concatenate(([0], silent, [0])))
    for a, b in zip(numpy.nonzero(edges == 1)[0], numpy.nonzero(edges == -1)[0]):
        if b - a > DROPOUT and numpy.abs(t[a:b]).max() * abs(p.gain) > AUDIBLE:
            return True
    return False


def came_late(run, p):
    """Whether a sample that is not where the clock puts it plays clearly
    within LATE seconds after. One that plays nowhere is not a break but a
    fault of the game's, left for the tests to find."""
    if p.match >= LOST:
        return False
    later = correlate(run.mono, template(p.name), p.start, p.start + int(LATE * CAPTURE_RATE))
    return float(later.max()) > FOUND_LATE


def dropouts(run):
    """Stretches of exact silence inside a run with music: the game's stream
    ran dry (on a machine too busy to feed it) and the server played nothing.
    The music never falls to exact silence by itself; the game's own silence
    after Enter comes before the first sample of play."""
    sound = numpy.nonzero(numpy.any(run.stereo != 0.0, axis=1))[0]
    if sound.size < 2:
        return 0
    gaps = sound[:-1][numpy.diff(sound) > DROPOUT]
    if run.samples():
        place_samples(run)
        gaps = gaps[gaps >= (run.samples()[0][0] + run.shift) * CAPTURE_RATE]
    return int(gaps.size) + len(underruns_in_play(run))


def steady_run(display, pulse, folder, *args, settings=None, data=None, broken=None):
    """A run recorded whole: one that broke up under load (`broken`, by
    default `dropouts`, finds any break) is recorded again (what is measured
    is the mix, not the machine's load)."""
    broken = broken or dropouts
    for _ in range(RETRIES):
        run = Run(display, pulse, tempfile.mkdtemp(dir=folder), *args, settings=settings, data=data)
        if broken(run) == 0:
            return run
    return run


def steady_job(folder, *args, **options):
    """A steady_run to be recorded on whichever station is free."""
    return lambda display, pulse: steady_run(display, pulse, folder, *args, **options)


def run_job(folder, *args, **options):
    """One Run, recorded once, on whichever station is free."""
    return lambda display, pulse: Run(display, pulse, tempfile.mkdtemp(dir=folder), *args, **options)


class Stations:
    """Recording stations side by side, each an X server with a sound server
    of its own: a run takes a few percent of a core while it records in real
    time, so several record at once. EARTHGUARD_RECORDINGS sets how many;
    by default twice the cores, from 2 to MOST_STATIONS."""

    MOST_STATIONS = 8

    def __init__(self, folder, count=None):
        cores = len(os.sched_getaffinity(0))
        default = max(2, min(self.MOST_STATIONS, 2 * cores))
        self.count = count or int(os.environ.get("EARTHGUARD_RECORDINGS", default))
        self.stations = []
        self.free = queue.Queue()
        try:
            for i in range(self.count):
                sub = os.path.join(folder, "station%d" % i)
                os.mkdir(sub)
                display = Display()
                try:
                    pulse = PulseServer(sub)
                except BaseException:
                    display.close()
                    raise
                self.stations.append((display, pulse))
                self.free.put((display, pulse))
        except BaseException:
            self.close()
            raise

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        for display, pulse in self.stations:
            pulse.close()
            display.close()
        self.stations = []

    def record(self, jobs):
        """Runs every job(display, pulse) on a free station, as many at once
        as there are stations: {key: its result} for a dict of jobs."""
        def on_a_station(job):
            station = self.free.get()
            try:
                return job(*station)
            finally:
                self.free.put(station)
        keys = list(jobs)
        with ThreadPoolExecutor(self.count) as pool:
            return dict(zip(keys, pool.map(on_a_station, [jobs[k] for k in keys])))


# The parts of a track

TRACK_FILES = {"intro": "background/intro.mid", "wongame": "won/wongame.mid"}
TRACK_FILES.update({"level%d" % n: "background/level%d.mid" % n for n in range(1, 7)})
TUNE_CHANNELS = (3, 4)    # the lead, and the breakdown's counter-melody
DRUM_CHANNEL = 9
KICK_KEYS = (35, 36)
# Each part is the track with only some of its notes, played by the same
# synthesiser with the same patches, recorded the same way.
PARTS = {
    "whole": lambda channel, key: True,
    "tune": lambda channel, key: channel in TUNE_CHANNELS,
    "rest": lambda channel, key: channel not in TUNE_CHANNELS,
    "kick": lambda channel, key: channel == DRUM_CHANNEL and key in KICK_KEYS,
}
LEAD_IN = 2.0           # s at least of the track's end before its restart
THEME_SECONDS = 9.0     # of the theme after the restart
BREAKDOWN_SECONDS = 7.0
KICK_SECONDS = 4.0
EDGE = 0.2              # s left out at each end of a stretch
TUNE_SOUNDS = -50.0     # LUFS: momentary loudness at which the tune sounds
MOMENTARY_HOP = 0.1
LOOP_SPAN = 0.75        # s either side of the restart looked at for a dip
MAX_LATENCY = 0.3       # s from the program's start of a stretch to its sound
KICK_BAND = (60.0, 150.0)
LOW_RUMBLE = 40.0


class Layout:
    """Where a track's sections are: its bars, its tempo, the first bar of
    its breakdown, and the beats from which the runs start."""

    def __init__(self, name):
        self.name = name
        self.path = os.path.join(os.path.abspath(BUILD_DIR), "sounds", TRACK_FILES[name])
        self.midi = mido.MidiFile(self.path)
        tempo = next(m.tempo for t in self.midi.tracks for m in t if m.type == "set_tempo")
        self.bpm = mido.tempo2bpm(tempo)
        bar_ticks = 4 * self.midi.ticks_per_beat
        ticks, counter = 0, []
        for t in self.midi.tracks:
            now = 0
            for m in t:
                now += m.time
                if m.type == "note_on" and m.velocity and m.channel == TUNE_CHANNELS[1]:
                    counter.append(now // bar_ticks)
            ticks = max(ticks, now)
        self.bars = ticks // bar_ticks
        self.bar_seconds = 240.0 / self.bpm
        lead_bars = int(math.ceil(LEAD_IN / self.bar_seconds))
        self.loop_beat = 4 * (self.bars - lead_bars)
        self.lead_in = lead_bars * self.bar_seconds
        self.breakdown_beat = 4 * min(counter) if counter else None


def part_midi(midi, keep):
    """The track with only the notes `keep(channel, key)` holds; every
    controller, program and the track's length stay."""
    out = mido.MidiFile(type=midi.type, ticks_per_beat=midi.ticks_per_beat)
    for track in midi.tracks:
        kept, carried = mido.MidiTrack(), 0
        for m in track:
            if m.type in ("note_on", "note_off") and not keep(m.channel, m.note):
                carried += m.time
                continue
            kept.append(m.copy(time=m.time + carried))
            carried = 0
        out.tracks.append(kept)
    return out


def part_data(folder, layout, part):
    """A data folder for the game in which the track plays only that part:
    the build's images and sounds linked, the track written anew."""
    build = os.path.abspath(BUILD_DIR)
    root = tempfile.mkdtemp(dir=folder, prefix="%s-%s-" % (layout.name, part))
    os.symlink(os.path.join(build, "images"), os.path.join(root, "images"))
    shutil.copytree(os.path.join(build, "sounds"), os.path.join(root, "sounds"), copy_function=os.symlink)
    target = os.path.join(root, "sounds", TRACK_FILES[layout.name])
    os.unlink(target)
    part_midi(layout.midi, PARTS[part]).save(target)
    return root


def part_plan(layout, part):
    """The stretches a part's run plays: (stretch, from beat, seconds)."""
    if part == "kick":
        return [("loop", layout.loop_beat, layout.lead_in + KICK_SECONDS)]
    plan = [("loop", layout.loop_beat, layout.lead_in + THEME_SECONDS)]
    if layout.breakdown_beat is not None:
        plan.append(("breakdown", layout.breakdown_beat, BREAKDOWN_SECONDS))
    return plan


def part_job(folder, layout, part):
    """The run of one part of a track, recorded again if it did not play
    whole or (but for the tune and the kick, which fall silent between their
    notes) broke up."""
    plan = part_plan(layout, part)
    words = [w for _, beat, seconds in plan for w in ("%.2f" % seconds, beat)]

    def job(display, pulse):
        data = part_data(folder, layout, part)
        for _ in range(RETRIES):
            run = Run(display, pulse, tempfile.mkdtemp(dir=folder), "--track", layout.name, *words, data=data)
            run.stretches = [stretch for stretch, _, _ in plan]
            if played_whole(run, plan) and (part in ("tune", "kick") or not stretch_dropouts(run)):
                break
        return run
    return job


PART_NAMES = ("whole", "tune", "rest", "kick")


def part_jobs(folder, names=TRACKS):
    """For every track: the whole, the tune alone and the rest alone from
    just before the loop's restart into the theme and through the breakdown,
    and the kick alone. {(name, part): job}"""
    layouts = {name: Layout(name) for name in names}
    return {(name, part): part_job(folder, layouts[name], part) for name in names for part in PART_NAMES}


def tracks_of(runs):
    """{name: (layout, {part: run})} from the runs of part_jobs."""
    out = {}
    for (name, part), run in runs.items():
        out.setdefault(name, (Layout(name), {}))[1][part] = run
    return out


def played_whole(run, plan):
    """The run ended cleanly, each stretch played for its time, and the
    recording holds it all (a recorder that connected late holds less)."""
    if run.status != 0 or not run.has("quit") or run.stereo.shape[0] < run.moment("quit") * CAPTURE_RATE:
        return False
    starts = run.moments("track") + [run.moment("quit")]
    return len(starts) == len(plan) + 1 and all(
        b - a >= seconds - EDGE for a, b, (_, _, seconds) in zip(starts, starts[1:], plan))


def stretch_dropouts(run):
    """Stretches of exact silence inside a track's stretches once they sound:
    the stream ran dry."""
    starts = run.moments("track") + [run.moment("quit")]
    gaps = 0
    for i in range(len(run.stretches)):
        a = int((onset(run, starts[i]) + EDGE) * CAPTURE_RATE)
        b = int((starts[i + 1] - EDGE) * CAPTURE_RATE)
        sound = numpy.nonzero(numpy.any(run.stereo[a:b] != 0.0, axis=1))[0]
        gaps += int(numpy.count_nonzero(numpy.diff(sound) > DROPOUT)) if sound.size > 1 else 1
    return gaps


def onset(run, at):
    """Where the track's sound starts on the recording, after the program
    started it at `at`."""
    start = int(max(0.0, at - 0.05) * CAPTURE_RATE)
    loud = numpy.nonzero(numpy.abs(run.mono[start:]) > SILENT)[0]
    return (start + (loud[0] if loud.size else 0)) / CAPTURE_RATE


def latency(run, stretch):
    """How long after the program started a stretch its sound arrives: the
    whole track and the rest sound from their first beat on (the tune and
    the kick may rest there)."""
    starts = run.moments("track")
    i = run.stretches.index(stretch)
    return min(max(onset(run, starts[i]) - starts[i], 0.0), MAX_LATENCY)


def span_of(run, stretch, start, seconds, late):
    """Part of a run's stretch ("loop" or "breakdown"): from `start` s after
    the track's sound arrives (`late` s after the program starts it), for
    `seconds` at most."""
    starts = run.moments("track") + [run.moment("quit")]
    i = run.stretches.index(stretch)
    at = starts[i] + late + start
    end = min(at + seconds, starts[i + 1] - EDGE)
    return run.stereo[int(at * CAPTURE_RATE):int(end * CAPTURE_RATE)]


def momentary(stereo, hop=MOMENTARY_HOP):
    """The momentary loudness (0.4 s) every hop through a stretch."""
    k = weighted(stereo)
    size, step = int(MOMENTARY * CAPTURE_RATE), int(hop * CAPTURE_RATE)
    return numpy.array([loudness(k[i:i + size]) for i in range(0, max(1, k.shape[0] - size), step)])


def tune_over_rest(tune, rest):
    """The tune's loudness over the rest's, and the share of the moments in
    which the tune sounds that it is the louder."""
    over = loudness(weighted(tune)) - loudness(weighted(rest))
    a, b = momentary(tune), momentary(rest)
    n = min(a.size, b.size)
    sounding = a[:n] > TUNE_SOUNDS
    share = float(numpy.mean(a[:n][sounding] > b[:n][sounding])) if sounding.any() else 0.0
    return over, share


def band_share(stereo, lo, hi):
    if stereo.shape[0] == 0:
        return float("nan")
    mono = stereo.mean(axis=1)
    power = numpy.abs(numpy.fft.rfft(mono)) ** 2
    freqs = numpy.fft.rfftfreq(mono.size, 1.0 / CAPTURE_RATE)
    return float(power[(freqs >= lo) & (freqs < hi)].sum() / max(power[freqs >= 20].sum(), 1e-24))


def part_figures(layout, runs):
    """A track's figures as heard: the theme after the restart (peaks and
    loudness), the tune against the rest over the theme and the breakdown,
    the breakdown's loudness against the theme's, the loudness about the
    loop's restart, and where the kick's energy lies."""
    whole = runs["whole"]
    late = {stretch: latency(runs["rest"], stretch) for stretch in whole.stretches}

    def span(part, stretch, start, seconds):
        return span_of(runs[part], stretch, start, seconds, late[stretch])
    theme_span = ("loop", layout.lead_in + EDGE, THEME_SECONDS - 2 * EDGE)
    breakdown_span = ("breakdown", EDGE, BREAKDOWN_SECONDS - 2 * EDGE)
    theme = span("whole", *theme_span)
    k = weighted(theme)
    low, high = short_term_range(k, 0.0, theme.shape[0] / CAPTURE_RATE)
    f = {"peak": sample_peak(theme), "true_peak": true_peak(theme), "clipped": clipped(theme),
         "loudness": loudness(k), "short_low": low, "short_high": high, "bpm": layout.bpm,
         "theme": theme, "low_band": band_share(theme, *LOW_BAND)}
    f["tune_theme"], f["top_theme"] = tune_over_rest(span("tune", *theme_span), span("rest", *theme_span))
    if "breakdown" in whole.stretches:
        f["tune_breakdown"], f["top_breakdown"] = tune_over_rest(span("tune", *breakdown_span),
                                                                 span("rest", *breakdown_span))
        f["breakdown"] = loudness(weighted(span("whole", *breakdown_span)))
    # the restart: the quietest moment about it against the run's middling one
    around = span("whole", "loop", 0.0, layout.lead_in + THEME_SECONDS)
    levels = momentary(around, 0.05)
    times = numpy.arange(levels.size) * 0.05 + MOMENTARY / 2
    near = numpy.abs(times - layout.lead_in) <= LOOP_SPAN
    # a run cut short before the restart has no dip to show, and fails
    f["loop_dip"] = float(numpy.median(levels) - levels[near].min()) if near.any() else float("inf")
    kick = span("kick", "loop", 0.0, layout.lead_in + KICK_SECONDS)
    f["kick_band"] = band_share(kick, *KICK_BAND)
    f["kick_low"] = band_share(kick, 20.0, LOW_RUMBLE)
    f["kick_peak_hz"] = kick_peak(kick)
    return f


def kick_peak(stereo):
    if stereo.shape[0] < 2:
        return float("nan")
    mono = stereo.mean(axis=1)
    power = numpy.abs(numpy.fft.rfft(mono)) ** 2
    freqs = numpy.fft.rfftfreq(mono.size, 1.0 / CAPTURE_RATE)
    band = freqs >= 15
    return float(freqs[band][numpy.argmax(power[band])])


# Rocks landing together: three in one frame every 0.8 s while the shots go
# on (earthguard_scripted --stack), at level 4 and at the loudest level.
STACK_LEVELS = (4, 6)
STACK_SECONDS = 12.0


def stack_jobs(folder):
    """The stacked landings: {level: job}."""
    return {n: steady_job(folder, "--stack", n, STACK_SECONDS) for n in STACK_LEVELS}


def stack_figures(run):
    """Peaks of a run of stacked landings, how many landing frames it had,
    and in how many of them one sample started more than once."""
    landings = [at for at, said in run.lines if said == ["landing"]]
    repeated = 0
    for at in landings:
        names = [name for when, name in run.samples() if 0 <= when - at < SAME_FRAME]
        repeated += int(len(names) > len(set(names)))
    return {"peak": sample_peak(run.stereo), "true_peak": true_peak(run.stereo), "clipped": clipped(run.stereo),
            "landings": len(landings), "repeated": repeated}


def level_jobs(folder):
    """Each level's play: {level: job}."""
    return {n: steady_job(folder, "--level", n, PLAY_SECONDS) for n in LEVELS}


def record_all(stations, folder, names=TRACKS, levels=True, volumes=False, alone=False, stacks=False):
    """Every run asked for, recorded side by side on the stations: {"tracks":
    {name: (layout, {part: run})}, "levels": {level: run}, "volumes":
    {(music, effects): run}, "alone": {level: run}, "stacks": {level: run}};
    the track parts first, the longest runs."""
    groups = {"tracks": part_jobs(folder, names)}
    if levels:
        groups["levels"] = level_jobs(folder)
    if volumes:
        groups["volumes"] = volume_jobs(folder)
    if alone:
        groups["alone"] = effects_alone_jobs(folder)
    if stacks:
        groups["stacks"] = stack_jobs(folder)
    jobs = {(group, key): job for group, some in groups.items() for key, job in some.items()}
    runs = stations.record(jobs)
    out = {group: {key: runs[group, key] for key in some} for group, some in groups.items()}
    out["tracks"] = tracks_of(out["tracks"])
    return out


def print_tracks(tracks):
    print("track    BPM   dBFS    dBTP  clip   LUFS  short-term    tune/rest on top  breakdown tune/rest on top"
          "  loop dip  kick 60-150 Hz <40 Hz peak  60-250 Hz")
    for name, (layout, runs) in tracks.items():
        f = part_figures(layout, runs)
        line = "%-8s %3.0f %6.2f  %6.2f  %4d  %5.1f  %5.1f..%5.1f  %+5.1f LU %4.0f %%" % (
            name, f["bpm"], f["peak"], f["true_peak"], f["clipped"], f["loudness"], f["short_low"],
            f["short_high"], f["tune_theme"], 100 * f["top_theme"])
        if "breakdown" in f:
            line += "  %5.1f %+5.1f LU %4.0f %%" % (f["breakdown"], f["tune_breakdown"], 100 * f["top_breakdown"])
        else:
            line += "  %5s %8s %6s" % ("-", "-", "-")
        line += "   %5.1f LU   %5.0f %%   %4.1f %% %3.0f Hz   %4.1f %%" % (
            f["loop_dip"], 100 * f["kick_band"], 100 * f["kick_low"], f["kick_peak_hz"], 100 * f["low_band"])
        print(line)


def print_play(tracks, levels, stacks):
    print("play      dBFS    dBTP  clip   LUFS  music  shots over music  explosions over music"
          "  tune over effects  3-6 kHz")
    figures = {n: play_figures(run) for n, run in levels.items()}
    for n, f in figures.items():
        s = [d for _, d in f["shots"]]
        e = [d for _, d in f["explosions"]]
        print("%-8s %6.2f  %6.2f  %4d  %5.1f  %5.1f  %4.1f..%4.1f (%2d)    %4.1f..%4.1f (%2d)          %4.0f %%"
              "       %4.1f %%" % (
                  LEVEL_NAMES[n], f["peak"], f["true_peak"], f["clipped"], f["play_loudness"],
                  f["music_loudness"], min(s, default=0), max(s, default=0), len(s), min(e, default=0),
                  max(e, default=0), len(e), 100 * f["tune_over_effects"], 100 * f["high_share"]))
    if "intro" in tracks and 1 in figures:
        title = part_figures(*tracks["intro"])
        print("title %.1f LUFS, level 1's play %.1f LUFS; the whole game %.1f LUFS" % (
            title["loudness"], figures[1]["play_loudness"], whole_game(title["theme"], figures)))
    for n, run in stacks.items():
        f = stack_figures(run)
        print("level %d, three rocks landing together: %6.2f dBFS  %6.2f dBTP  %d clipped  "
              "(%d landings, %d with a sample started twice or more)" % (
                  n, f["peak"], f["true_peak"], f["clipped"], f["landings"], f["repeated"]))


def main(argv):
    tracks_only = "--tracks" in argv
    names = [a for a in argv if a in TRACKS] or TRACKS
    with tempfile.TemporaryDirectory() as folder:
        with Stations(folder) as stations:
            runs = record_all(stations, folder, names, levels=not tracks_only, stacks=not tracks_only)
        tracks, levels, stacks = runs["tracks"], runs.get("levels", {}), runs.get("stacks", {})
        print_tracks(tracks)
        if levels:
            print()
            print_play(tracks, levels, stacks)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
