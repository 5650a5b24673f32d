# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Checks of the generated music as composed (the MIDI data) and as heard (a
TiMidity++ render with freepats): every level has its own parts and rises
over the one before, the tune stays on top and clear, breakdowns keep a tune,
phrases and dynamics move, pads voice-lead, and the samples that start with a
track sit with its first bar.

Run:  /usr/bin/python3 -m unittest discover -s tests/assets -v
"""
import itertools
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import wave
from concurrent.futures import ThreadPoolExecutor

import numpy as np

import musicfacts as M

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
GENERATOR = os.path.join(ROOT, "tools", "assets", "makeassets.py")
LEVELS = ["background/level%d.mid" % i for i in range(1, 7)]
TRACKS = ["background/intro.mid"] + LEVELS + ["won/wongame.mid"]
# each sample that starts together with a track, and the tracks it starts with
STARTS_WITH = {"levelup/levelup.wav": LEVELS[1:], "won/praise.wav": ["won/wongame.mid"]}
PAD, BASS, ACC = 0, 1, 2
BREAKDOWN_WITHIN_S = 20.0   # s from a level's start
WIN_PAUSE_S = 10.0          # the won game's pause, after which the game ends

OUT = None
PIECES = {}
RENDERS = {}


def setUpModule():
    global OUT, _TMP
    _TMP = tempfile.mkdtemp(prefix="eg-music-")
    OUT = os.path.join(_TMP, "out")
    subprocess.run([sys.executable, GENERATOR, "--out", OUT], check=True)
    for rel in TRACKS:
        PIECES[rel] = M.Piece(os.path.join(OUT, "sounds", rel))
    if M.can_render():
        folder = os.path.join(_TMP, "renders")
        os.mkdir(folder)
        with ThreadPoolExecutor(4) as pool:
            for rel, r in zip(TRACKS, pool.map(lambda rel: M.Renders(PIECES[rel], folder), TRACKS)):
                RENDERS[rel] = r


def tearDownModule():
    shutil.rmtree(_TMP, ignore_errors=True)


def read_wav(rel):
    with wave.open(os.path.join(OUT, "sounds", rel), "rb") as w:
        x = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64) / 32768.0
        return x, w.getframerate()


def name(rel):
    return os.path.splitext(os.path.basename(rel))[0]


def chords(p):
    """The pitch classes the pad holds in the middle of each bar."""
    out = []
    for bar in range(p.bars):
        mid = bar * p.bar + p.bar // 2
        out.append(frozenset(n[3] % 12 for n in p.channel(PAD) if n[0] <= mid < n[1]))
    return out


def alike(a, b):
    """How many bars of two progressions hold the same chord, at the
    transposition that makes most of them alike."""
    return max(sum(1 for x, y in zip(a, b) if frozenset((pc + t) % 12 for pc in x) == y) for t in range(12))


def sections(p):
    """The progressions of a track's theme (bars 1-8) and breakdown."""
    progression = chords(p)
    out = {"theme": progression[:8]}
    bars = p.breakdown_bars()
    if bars:
        out["breakdown"] = progression[bars[0]:bars[0] + 8]
    return out


def held_notes(x, rate, frame=0.04, hold=2, lo=40, hi=115):
    """The notes (MIDI keys) a sample holds: the strongest semitone band of
    `hold` frames in a row (a glide moves on before then)."""
    n = int(frame * rate)
    keys = np.arange(lo, hi + 1)
    f = np.fft.rfftfreq(n, 1.0 / rate)
    bands = [(f >= c * 2 ** (-0.5 / 12)) & (f < c * 2 ** (0.5 / 12)) for c in 440.0 * 2 ** ((keys - 69) / 12.0)]
    strongest = []
    for i in range(0, x.size - n, n):
        part = x[i:i + n]
        if np.sqrt(np.mean(part ** 2)) < 1e-3:
            strongest.append(None)
            continue
        power = np.abs(np.fft.rfft(part * np.hanning(n))) ** 2
        strongest.append(int(keys[int(np.argmax([power[b].sum() for b in bands]))]))
    return sorted({run[0] for run in zip(*(strongest[k:] for k in range(hold)))
                   if run[0] is not None and len(set(run)) == 1})


class ArrangementTest(unittest.TestCase):
    """The MIDI data."""

    def test_every_track_has_its_own_drums_bass_and_accompaniment(self):
        # a bar's pattern: what each part plays in it, whatever the chord
        parts = {"drums": (M.DRUMS, False), "bass": (BASS, True), "accompaniment": (ACC, True)}
        own = [rel for rel in TRACKS if rel != "background/intro.mid"]
        for part, (ch, relative) in parts.items():
            bars = {rel: [PIECES[rel].bar_pattern(b, ch, relative=relative) for b in range(PIECES[rel].bars)]
                    for rel in own}
            for a, b in itertools.combinations(own, 2):
                with self.subTest(part=part, a=name(a), b=name(b)):
                    shared = sum(1 for p in bars[a] if p and p in bars[b]) / len(bars[a])
                    self.assertLessEqual(shared, 0.1, "%.0f %% of the bars alike" % (100 * shared))

    def test_tempo_and_note_density_rise_at_every_level(self):
        bpm = [PIECES[rel].bpm for rel in LEVELS]
        density = [PIECES[rel].notes_per_second() for rel in LEVELS]
        for i in range(1, len(LEVELS)):
            with self.subTest(level=i + 1):
                self.assertGreaterEqual(bpm[i], bpm[i - 1] + 4, bpm)
                self.assertGreater(density[i], density[i - 1] * 1.08, density)

    def test_the_tune_is_on_top_in_a_register_of_its_own(self):
        for rel in TRACKS:
            p = PIECES[rel]
            with self.subTest(track=name(rel)):
                self.assertGreaterEqual(p.top_voice_share(), 0.9)
                tune = [n[3] for n in p.channel(*M.TUNE)]
                under = [n[3] for n in p.channel(PAD, ACC)]
                self.assertGreater(min(tune), max(under), "the tune dips into the accompaniment's range")

    def test_breakdowns_keep_a_tune_and_drums_and_bass(self):
        for rel in TRACKS:
            p = PIECES[rel]
            bars = p.breakdown_bars()
            if rel == "background/intro.mid":
                continue
            with self.subTest(track=name(rel)):
                self.assertGreaterEqual(len(bars), 8, "no breakdown with a counter-melody")
                for bar in bars:
                    start, end = bar * p.bar, (bar + 1) * p.bar
                    tune = sum(min(e, end) - max(s, start) for s, e, *_ in p.channel(*M.TUNE) if s < end and e > start)
                    drums = [n for n in p.channel(M.DRUMS) if start <= n[0] < end]
                    bass = [n for n in p.channel(BASS) if start <= n[0] < end]
                    self.assertGreater(tune / p.bar, 0.75, "bar %d mostly without tune" % (bar + 1))
                    self.assertGreaterEqual(len(drums), 8, "bar %d without drive" % (bar + 1))
                    self.assertTrue(bass, "bar %d without bass" % (bar + 1))

    def test_phrases_vary_their_rhythms_and_cadences(self):
        for rel in TRACKS:
            phrases = PIECES[rel].tune_phrases()
            with self.subTest(track=name(rel)):
                for i, phrase in enumerate(phrases):
                    counts = [phrase.count(r) for r in set(phrase)]
                    self.assertGreater(len(counts), 2, "phrase %d uses two rhythms or fewer" % (i + 1))
                    self.assertLessEqual(max(counts), 3, "phrase %d repeats one rhythm" % (i + 1))
                endings = [phrase[-1] for phrase in phrases]
                self.assertEqual(len(set(endings)), len(endings), "phrases end alike")
                finals = [max(n for n in PIECES[rel].channel(*M.TUNE) if n[0] < (i + 1) * 8 * PIECES[rel].bar)[3] % 12
                          for i in range(len(phrases))]
                self.assertGreater(len(set(finals)), 1, "every phrase comes home to the same note")

    def test_each_track_states_its_own_rhythms_in_its_first_eight_bars(self):
        """A player knows a level within its first bars: no bar of the tune's
        rhythm (its onsets) in one track's first eight bars comes back in
        another's first eight."""
        def onsets(rel):
            return {tuple(onset for onset, _ in bar) for bar in PIECES[rel].tune_phrases()[0] if bar}
        cells = {rel: onsets(rel) for rel in TRACKS}
        for a, b in itertools.combinations(TRACKS, 2):
            with self.subTest(a=name(a), b=name(b)):
                self.assertFalse(cells[a] & cells[b], "bar rhythms alike")

    def test_breakdowns_come_while_a_good_player_is_still_in_the_level(self):
        # a good player spends 18-34 s in a level
        for rel in LEVELS:
            p = PIECES[rel]
            with self.subTest(track=name(rel)):
                start = p.breakdown_bars()[0] * p.bar
                self.assertLessEqual(p.seconds * start / p.ticks, BREAKDOWN_WITHIN_S)

    def test_the_won_track_comes_home_before_the_game_ends(self):
        """The game ends 10 s after the win: by then the tune has come to rest
        on the tonic chord, a note of it held half a bar or more."""
        p = PIECES["won/wongame.mid"]
        tonic = {0, 4, 7}   # C major
        within = p.ticks * WIN_PAUSE_S / p.seconds
        rests = [n for n in p.channel(*M.TUNE) if n[1] <= within and n[1] - n[0] >= p.bar // 2 and n[3] % 12 in tonic
                 and {k[3] % 12 for k in p.channel(PAD) if k[0] <= n[0] < k[1]} == tonic]
        self.assertTrue(rests, "no rest on the tonic within %.0f s" % WIN_PAUSE_S)

    def test_velocities_and_channel_volumes_move(self):
        for rel in TRACKS:
            p = PIECES[rel]
            with self.subTest(track=name(rel)):
                tune = p.channel(*M.TUNE)
                self.assertGreaterEqual(len({n[4] for n in tune}), 8, "the tune's velocities hardly change")
                # each phrase swells towards its climax in the middle
                for first in range(0, p.bars, 8):
                    def loudness(a, b):
                        return np.mean([n[4] for n in tune if (first + a) * p.bar <= n[0] < (first + b) * p.bar])
                    self.assertGreater(loudness(4, 6), loudness(0, 2) + 3, "flat phrase at bar %d" % (first + 1))
                moving = [ch for ch in range(16)
                          if len({v for t, c, k, v in p.controls if c == ch and k == 7 and t > 0}) >= 3]
                self.assertGreaterEqual(len(moving), 2, "channel volumes stand still")

    def test_pads_move_by_voice_leading_not_parallel_blocks(self):
        for rel in TRACKS:
            p = PIECES[rel]
            chords = []
            for bar in range(p.bars):
                mid = bar * p.bar + p.bar // 2
                chords.append(sorted(n[3] for n in p.channel(PAD) if n[0] <= mid < n[1]))
            changes = [(a, b) for a, b in zip(chords, chords[1:] + chords[:1]) if a != b]
            with self.subTest(track=name(rel)):
                self.assertTrue(changes)
                moves = [[y - x for x, y in zip(a, b)] for a, b in changes if len(a) == len(b)]
                self.assertEqual(len(moves), len(changes), "the pad changes its number of voices")
                parallel = sum(1 for m in moves if len(set(m)) == 1)
                self.assertLessEqual(parallel / len(moves), 0.1, "%d of %d changes in parallel" % (parallel, len(moves)))
                step = np.mean([abs(x) for m in moves for x in m])
                self.assertLessEqual(step, 2.5, "voices leap %.1f semitones on average" % step)
                held = sum(1 for n in p.channel(PAD) if n[1] - n[0] > p.bar)
                self.assertGreater(held, 0, "no common tone held over a bar line")

    def test_no_two_levels_share_a_progression(self):
        """Compared in any key: no two levels' themes, nor their breakdowns,
        follow the same chords, and none has more than half its bars alike."""
        progressions = {rel: sections(PIECES[rel]) for rel in LEVELS}
        for a, b in itertools.combinations(LEVELS, 2):
            for section in ("theme", "breakdown"):
                with self.subTest(a=name(a), b=name(b), section=section):
                    x, y = progressions[a][section], progressions[b][section]
                    self.assertLessEqual(alike(x, y), len(x) // 2, "bars alike of %d" % len(x))

    def test_phrases_end_on_chords_that_vary_and_tunes_that_agree(self):
        """Not every phrase comes to rest on the same chord, and the tune's last
        note in each phrase is a note of the chord under it."""
        for rel in TRACKS:
            p = PIECES[rel]
            progression = chords(p)
            ends = [progression[first + 7] for first in range(0, p.bars, 8)]
            with self.subTest(track=name(rel)):
                self.assertGreater(len(set(ends)), 1, "every phrase ends on the same chord")
                for first in range(0, p.bars, 8):
                    last = max(n for n in p.channel(*M.TUNE) if n[0] < (first + 8) * p.bar)
                    under = {n[3] % 12 for n in p.channel(PAD, BASS) if n[0] <= last[0] < n[1]}
                    self.assertIn(last[3] % 12, under, "bar %d: the tune ends off its chord %s"
                                  % (last[0] // p.bar + 1, sorted(under)))

    def test_pickups_hold_only_notes_of_every_levels_key(self):
        """The pickups sound over any level's track: each note they hold is a
        pitch class every level plays often (a twentieth of its notes)."""
        common = set(range(12))
        for rel in LEVELS:
            keys = [n[3] % 12 for n in PIECES[rel].pitched()]
            common &= {pc for pc in range(12) if keys.count(pc) >= len(keys) / 20}
        for wav in ("health/green.wav", "health/yellow.wav", "health/pink.wav"):
            x, rate = read_wav(wav)
            held = {k % 12 for k in held_notes(x, rate)}
            with self.subTest(sample=wav):
                self.assertTrue(held)
                self.assertLessEqual(held, common, "held %s, every key plays %s" % (sorted(held), sorted(common)))

    def test_samples_that_start_with_a_track_sit_with_its_first_bar(self):
        for wav, tracks in STARTS_WITH.items():
            x, rate = read_wav(wav)
            sample = {k % 12 for k in M.sounding_notes(x, rate)}
            clash = {(pc + d) % 12 for pc in sample for d in (1, 11)}
            self.assertTrue(sample)
            for rel in tracks:
                p = PIECES[rel]
                end = min(p.bar, p.tick_at(x.size / rate))
                heard = {n[3] % 12 for n in p.pitched() if n[0] < end}
                with self.subTest(sample=wav, track=name(rel)):
                    self.assertFalse(heard & clash, "semitone against %s: %s" % (sorted(sample), sorted(heard & clash)))


# The kicks are the game's own patches (freepats' two ring at 22 and 24 Hz,
# which small speakers do not play); the rest of the kit is freepats'.
KICKS = {35, 36}
LOWEST_DRUM_HZ = 60.0     # every drum but the kick: small speakers play little under it
LOWEST_KICK_HZ = 40.0
KICK_BAND = (60.0, 150.0)
KICK_BAND_SHARE = 0.6
KICK_RUMBLE_SHARE = 0.02


def read_patch(rel):
    """The sample rate, root frequency (Hz) and samples of a one-layer
    16-bit GF1 patch."""
    import struct
    with open(os.path.join(OUT, "sounds", rel), "rb") as f:
        data = f.read()
    assert data[:22] == b"GF1PATCH110\0ID#000002\0"
    at = 22 + 60 + 1 + 1 + 1 + 2 + 2 + 4 + 36 + 63 + 47
    size, _, _, rate, _, _, root = struct.unpack_from("<IIIHIII", data, at + 8)
    mode = data[at + 55]
    assert mode & 1 and not mode & 0x1C, "not 16-bit one-shot"
    samples = np.frombuffer(data, dtype="<i2", count=size // 2, offset=at + 96).astype(np.float64) / 32768.0
    return rate, root / 1000.0, samples


class KickPatchTest(unittest.TestCase):
    """The game's own kick patches, as the synthesisers play them (at their
    own rate: their root is their key's pitch)."""

    def test_the_kicks_weigh_in_where_small_speakers_play(self):
        for key in sorted(KICKS):
            rate, root, x = read_patch("drums/kick%d.pat" % key)
            power = np.abs(np.fft.rfft(x)) ** 2
            freqs = np.fft.rfftfreq(x.size, 1.0 / rate)
            total = power[freqs >= 20].sum()
            with self.subTest(key=key):
                self.assertAlmostEqual(root, 440.0 * 2 ** ((key - 69) / 12.0), delta=0.01)
                self.assertGreaterEqual(power[(freqs >= KICK_BAND[0]) & (freqs < KICK_BAND[1])].sum() / total,
                                        KICK_BAND_SHARE)
                self.assertLessEqual(power[(freqs >= 20) & (freqs < LOWEST_KICK_HZ)].sum() / total,
                                     KICK_RUMBLE_SHARE)
                self.assertLess(np.max(np.abs(x)), 0.95)
                self.assertLess(np.max(np.abs(x[-20:])), 0.01, "the sample stops with a click")

    def test_the_synthesisers_index_plays_them_for_the_kick_keys(self):
        import makepatches
        index = makepatches.synth_index([], makepatches.with_own_drums(
            [(key, "/freepats/%d.pat" % key, []) for key in range(35, 40)]))
        lines = dict(line.split(None, 1) for line in index.splitlines() if line[:1].isdigit())
        for key in sorted(KICKS):
            with self.subTest(key=key):
                self.assertEqual(lines[str(key)], "sounds/drums/kick%d.pat" % key)
                self.assertTrue(os.path.exists(os.path.join(OUT, lines[str(key)])))
        self.assertEqual(lines["38"], "/freepats/38.pat")


def drum_keys(rel):
    """The drum keys a track strikes."""
    import mido
    return {m.note for t in mido.MidiFile(os.path.join(OUT, "sounds", rel)).tracks for m in t
            if m.type == "note_on" and m.channel == 9 and m.velocity > 0}


@unittest.skipUnless(M.can_render(), "timidity with freepats not installed")
class DrumPitchTest(unittest.TestCase):
    """Each drum the tracks strike, rendered alone with the patch set both
    synthesisers play: the patch's pitch is its own in either."""

    def peak_hz(self, key):
        import mido
        mid = mido.MidiFile(ticks_per_beat=480)
        track = mido.MidiTrack()
        mid.tracks.append(track)
        track.append(mido.Message("note_on", channel=9, note=key, velocity=110, time=0))
        track.append(mido.Message("note_off", channel=9, note=key, velocity=0, time=960))
        path = os.path.join(_TMP, "drum%d.mid" % key)
        mid.save(path)
        x = M.render(path, path + ".wav")[:M.RENDER_RATE // 2]
        spectrum = np.abs(np.fft.rfft(x * np.hanning(x.size)))
        freqs = np.fft.rfftfreq(x.size, 1.0 / M.RENDER_RATE)
        band = freqs > 20
        return float(freqs[band][np.argmax(spectrum[band])])

    def test_no_drum_but_the_kick_rings_under_60_hz(self):
        used = {}
        for rel in TRACKS:
            for key in drum_keys(rel) - KICKS:
                used.setdefault(key, []).append(name(rel))
        self.assertTrue(used)
        # One render a drum, side by side: each is a second of the synthesiser's start-up.
        with ThreadPoolExecutor(4) as pool:
            peaks = dict(zip(sorted(used), pool.map(self.peak_hz, sorted(used))))
        for key, tracks in sorted(used.items()):
            with self.subTest(key=key, tracks=tracks):
                self.assertGreaterEqual(peaks[key], LOWEST_DRUM_HZ)


@unittest.skipUnless(M.can_render(), "timidity with freepats not installed")
class MixTest(unittest.TestCase):
    """The TiMidity++ renders: whole mix, tune alone, the rest alone; a
    second opinion on the parts. How loud each track plays, level by level,
    is held on the game's own output (tests/e2e/test_mix.py)."""

    def test_the_tune_stands_clear_of_the_mix(self):
        for rel in TRACKS:
            r = RENDERS[rel]
            bars = r.piece.breakdown_bars()
            theme = (0, bars[0]) if bars else (0, r.piece.bars)
            with self.subTest(track=name(rel)):
                over = M.db(M.band_power(r.span(r.tune, theme), 250, 4000)) - \
                    M.db(M.band_power(r.span(r.rest, theme), 250, 4000))
                self.assertGreaterEqual(over, 3.0, "lead only %.1f dB over the rest" % over)

    def test_breakdowns_keep_their_tune(self):
        # Their level against the themes' is held on the game's own output
        # (tests/e2e/test_mix.py): its synthesiser answers channel volume
        # less steeply than TiMidity++, and the tracks are balanced for it.
        for rel in TRACKS:
            r = RENDERS[rel]
            bars = r.piece.breakdown_bars()
            if not bars:
                continue
            brk = (bars[0], bars[-1] + 1)
            with self.subTest(track=name(rel)):
                over = M.db(M.band_power(r.span(r.tune, brk), 250, 4000)) - \
                    M.db(M.band_power(r.span(r.rest, brk), 250, 4000))
                self.assertGreaterEqual(over, -6.0, "counter-melody %.1f dB under the rest" % over)

    def test_kick_and_bass_leave_room(self):
        for rel in TRACKS:
            with self.subTest(track=name(rel)):
                self.assertLess(M.low_share(RENDERS[rel].mix), 0.45, "kick and bass hold most of the energy")


if __name__ == "__main__":
    unittest.main()
