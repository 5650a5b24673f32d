# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Procedural music: eight looping Standard MIDI tracks composed from our own
progressions and motifs, scored only for instruments that freepats provides."""
import os

import mido

TPB = 480
BAR = 4 * TPB
SIXTEENTH = TPB // 4

# General MIDI programs and drum keys that the freepats patch set provides.
FREEPATS_PROGRAMS = frozenset([
    0, 1, 2, 4, 5, 6, 7, 8, 9, 13, 14, 15, 16, 19, 21, 23, 24, 25, 26, 27, 28, 29, 30, 32, 33,
    34, 35, 36, 37, 38, 40, 42, 44, 45, 46, 47, 48, 53, 56, 57, 58, 59, 60, 61, 64, 65, 66, 67,
    68, 69, 70, 71, 72, 73, 74, 75, 76, 79, 80, 84, 88, 94, 95, 98, 101, 102, 104, 114, 115, 120,
    122, 125])
FREEPATS_DRUMS = frozenset([25, 26, 27] + list(range(31, 83)) + [84])

KICK, SNARE, CLAP, HAT, PEDAL, OPEN_HAT, CRASH, RIDE = 36, 38, 39, 42, 44, 46, 49, 51
TOM_LO, TOM_MID, TOM_HI, TAMB = 43, 47, 50, 54

COUNTER = 9   # glockenspiel: the breakdown's counter line
MINOR = [0, 2, 3, 5, 7, 8, 10]
HARMONIC = [0, 2, 3, 5, 7, 8, 11]
DORIAN = [0, 2, 3, 5, 7, 9, 10]
MAJOR = [0, 2, 4, 5, 7, 9, 11]


class Rng:
    """Tiny LCG so the tunes never change with the host's random module."""

    def __init__(self, seed):
        self.s = (seed * 2654435761 + 12345) & 0xFFFFFFFF

    def next(self):
        self.s = (self.s * 1103515245 + 12345) & 0x7FFFFFFF
        return self.s

    def below(self, n):
        return (self.next() >> 8) % n

    def choice(self, seq):
        return seq[self.below(len(seq))]

    def chance(self, p):
        return (self.next() >> 8) % 10000 < p * 10000


class Song:
    def __init__(self, name, tempo, root, scale, progression, bars, programs, intensity, seed,
                 chord_bars=1):
        self.name, self.tempo, self.root, self.scale = name, tempo, root, scale
        self.progression, self.bars, self.programs = progression, bars, programs
        self.intensity, self.seed, self.chord_bars = intensity, seed, chord_bars
        self.notes = {ch: [] for ch in range(16)}   # channel -> (start, length, key, velocity)

    # pitch helpers ---------------------------------------------------------
    def degree_pitch(self, degree, octave_base):
        o, d = divmod(degree, 7)
        return octave_base + self.root + 12 * o + self.scale[d]

    def chord(self, bar):
        return self.progression[(bar // self.chord_bars) % len(self.progression)]

    def chord_tones(self, bar, base):
        deg = self.chord(bar)
        return [self.degree_pitch(deg + k, base) for k in (0, 2, 4)]

    def add(self, ch, start, length, key, vel):
        assert 0 <= key <= 127
        self.notes[ch].append((start, max(1, length), key, max(1, min(127, vel))))

    # sections --------------------------------------------------------------
    def section(self, bar):
        """0: theme, 1: theme answered, 2: breakdown that leads back to the top."""
        phrase = bar // 8
        if self.bars <= 16:
            return phrase % 2
        return (0, 1, 2, 1)[phrase % 4] if self.bars > 24 else phrase % 3


RHYTHMS = [   # one bar each: (16th offset, length in 16ths)
    [(0, 3), (3, 3), (6, 2), (8, 4), (12, 4)],
    [(0, 2), (2, 2), (4, 4), (8, 2), (10, 2), (12, 4)],
    [(0, 4), (4, 2), (6, 2), (8, 6), (14, 2)],
    [(0, 6), (6, 2), (8, 3), (11, 3), (14, 2)],
    [(0, 2), (2, 2), (4, 2), (6, 2), (8, 4), (12, 2), (14, 2)],
    [(0, 8), (8, 4), (12, 4)],
]
CADENCE = [(0, 4), (4, 4), (8, 8)]


def nearest_chord_degree(cur, chord, rng, lo, hi):
    best = []
    for d in range(cur - 4, cur + 5):
        if lo <= d <= hi and (d - chord) % 7 in (0, 2, 4):
            best.append((abs(d - cur), rng.below(3), d))
    return min(best)[2]


def make_phrase(song, rng, first_bar, rhythm_a, rhythm_b, start=2):
    """Eight bars of melody as (bar in phrase, 16th offset, length, scale degree).
    Strong beats land on chord tones; the rest moves by step, with the odd leap."""
    lo, hi = -3, 10
    cur = start
    notes = []
    for b in range(8):
        chord = song.chord(first_bar + b)
        rhythm = CADENCE if b == 7 else (rhythm_a if b % 2 == 0 else rhythm_b)
        for o, l in rhythm:
            if b == 7 and o == 8:
                d = nearest_chord_degree(cur, 0, rng, lo, hi)   # come home to the tonic
            elif o % 8 == 0:
                d = nearest_chord_degree(cur + rng.choice([-1, 0, 1, 2]), chord, rng, lo, hi)
            else:
                step = rng.choice([-1, 1, 1, -1, 2, -2, 1, -1, 3, -3])
                if cur > 6:
                    step = -abs(step)
                elif cur < 0:
                    step = abs(step)
                d = max(lo, min(hi, cur + step))
            notes.append((b, o, l, d))
            cur = d
    return notes


def compose(song):
    rng = Rng(song.seed)
    inten = song.intensity
    ra, rb = RHYTHMS[rng.below(len(RHYTHMS))], RHYTHMS[rng.below(len(RHYTHMS))]
    theme = make_phrase(song, rng, 0, ra, rb)
    # the answer keeps the first half and finds a new way home
    answer = [n for n in theme if n[0] < 4] + [n for n in make_phrase(song, rng, 0, ra, rb, theme[-1][3]) if n[0] >= 4]
    arp_shape = rng.choice([[0, 1, 2, 3, 2, 1], [0, 2, 1, 3], [0, 1, 2, 1], [3, 2, 1, 0, 1, 2]])

    for bar in range(song.bars):
        t0 = bar * BAR
        sec = song.section(bar)
        chord = song.chord(bar)
        # pad: whole-bar chord, quieter in the breakdown
        for k in song.chord_tones(bar, 48):
            song.add(0, t0, BAR - 10, k, 52 if sec != 2 else 44)
        # bass
        r = song.degree_pitch(chord, 36)
        fifth = song.degree_pitch(chord + 4, 36)
        if inten <= 1 or sec == 2:
            song.add(1, t0, 2 * TPB - 20, r, 90)
            song.add(1, t0 + 2 * TPB, 2 * TPB - 20, fifth if inten > 0 else r, 80)
        else:
            step = TPB // 2 if inten < 4 else TPB // 4
            for i in range(BAR // step):
                key = r + (12 if (i % 4 == 3 and inten >= 3) else 0)
                if i == BAR // step - 2 and inten >= 2:
                    key = fifth
                song.add(1, t0 + i * step, step - 30, key, 100 if i % 2 == 0 else 84)
        # arpeggio over the chord
        if sec != 0 or inten >= 2:
            tones = song.chord_tones(bar, 60) + [song.degree_pitch(chord + 7, 60)]
            step = TPB // 2 if inten < 3 else TPB // 4
            for i in range(BAR // step):
                song.add(2, t0 + i * step, step - 20, tones[arp_shape[i % len(arp_shape)]],
                         70 if i % 4 == 0 else 56)
        # melody: theme, then its answer; the breakdown gets a slow counter line instead
        if sec in (0, 1):
            phrase = theme if sec == 0 else answer
            for b, o, l, deg in phrase:
                if b == bar % 8:
                    song.add(3, t0 + o * SIXTEENTH, l * SIXTEENTH - 25, song.degree_pitch(deg, 60),
                             100 if o % 8 == 0 else 86)
        else:
            for half in (0, 1):
                deg = nearest_chord_degree(4 - (bar % 8) // 2 + half, chord, rng, 0, 9)
                song.add(4, t0 + half * 2 * TPB, 2 * TPB - 30, song.degree_pitch(deg, 72), 70)
        drums(song, bar, t0, sec, inten, rng, bar == song.bars - 1)
    return song


def drums(song, bar, t0, sec, inten, rng, last):
    d = lambda off16, key, vel: song.add(9, t0 + off16 * SIXTEENTH, SIXTEENTH, key, vel)
    if inten == 0:
        if bar % 2 == 0:
            d(0, RIDE, 50)
        return
    if sec == 2 and inten < 3:
        for i in range(0, 16, 4):
            d(i, PEDAL, 50)
        if bar % 8 == 7:
            for i, k in enumerate((TOM_HI, TOM_MID, TOM_LO, TOM_LO)):
                d(12 + i, k, 80 + 8 * i)
        return
    # kick
    kicks = [0, 8] if inten <= 2 else [0, 6, 8, 11] if inten == 3 else [0, 4, 8, 12, 14]
    for i in kicks:
        d(i, KICK, 110)
    # snare/clap on the back beat
    for i in (4, 12):
        d(i, SNARE if inten >= 2 else CLAP, 96)
        if inten >= 4:
            d(i, CLAP, 70)
    # hats
    hat_step = 2 if inten <= 3 else 1
    for i in range(0, 16, hat_step):
        d(i, OPEN_HAT if (i == 14 and inten >= 3) else HAT, 70 if i % 4 == 0 else 52)
    if inten >= 3 and sec == 1 and bar % 2 == 1:
        d(10, TAMB, 60)
    # fill at the end of every 4-bar phrase, crash on the downbeat after it
    if bar % 4 == 3 and inten >= 2:
        for i, k in enumerate((SNARE, SNARE, TOM_HI, TOM_MID) if inten >= 3 else (TOM_MID, TOM_LO)):
            d(16 - (4 if inten >= 3 else 2) + i, k, 90)
    if bar % 8 == 0:
        d(0, CRASH, 100 if inten >= 2 else 70)


def to_midi(song):
    mid = mido.MidiFile(type=1, ticks_per_beat=TPB)
    end = song.bars * BAR
    meta = mido.MidiTrack()
    meta.append(mido.MetaMessage("track_name", name=song.name, time=0))
    meta.append(mido.MetaMessage("time_signature", numerator=4, denominator=4, time=0))
    meta.append(mido.MetaMessage("set_tempo", tempo=mido.bpm2tempo(song.tempo), time=0))
    meta.append(mido.MetaMessage("end_of_track", time=end))
    mid.tracks.append(meta)
    volumes = {0: 70, 1: 100, 2: 78, 3: 100, 4: 84, 9: 100}
    pans = {0: 64, 1: 64, 2: 44, 3: 80, 4: 96, 9: 64}
    for ch in sorted(song.notes):
        notes = song.notes[ch]
        if not notes:
            continue
        tr = mido.MidiTrack()
        events = [(0, 0, mido.Message("control_change", channel=ch, control=7, value=volumes.get(ch, 90))),
                  (0, 0, mido.Message("control_change", channel=ch, control=10, value=pans.get(ch, 64)))]
        if ch != 9:
            events.append((0, 0, mido.Message("program_change", channel=ch, program=song.programs.get(ch, COUNTER))))
        for start, length, key, vel in notes:
            stop = min(start + length, end)
            events.append((start, 2, mido.Message("note_on", channel=ch, note=key, velocity=vel)))
            events.append((stop, 1, mido.Message("note_off", channel=ch, note=key, velocity=0)))
        events.sort(key=lambda e: (e[0], e[1], e[2].bytes()))
        now = 0
        for at, _, msg in events:
            tr.append(msg.copy(time=at - now))
            now = at
        tr.append(mido.MetaMessage("end_of_track", time=end - now))
        mid.tracks.append(tr)
    return mid


def songs():
    # programs: channel -> GM program (pad, bass, arpeggio, lead)
    return [
        ("background/intro.mid", Song("intro", 92, 2, DORIAN, [0, 5, 3, 6], 16, {0: 88, 1: 33, 2: 46, 3: 73}, 1, 11, 1)),
        ("background/level1.mid", Song("level1", 104, 4, MINOR, [0, 3, 6, 2], 24, {0: 48, 1: 38, 2: 5, 3: 80}, 2, 21)),
        ("background/level2.mid", Song("level2", 112, 9, MINOR, [0, 6, 5, 4], 24, {0: 48, 1: 33, 2: 8, 3: 80}, 2, 32)),
        ("background/level3.mid", Song("level3", 120, 0, MINOR, [0, 5, 3, 4], 24, {0: 95, 1: 38, 2: 29, 3: 84}, 3, 43)),
        ("background/level4.mid", Song("level4", 128, 6, DORIAN, [0, 2, 6, 3], 24, {0: 94, 1: 34, 2: 27, 3: 80}, 3, 54)),
        ("background/level5.mid", Song("level5", 136, 11, MINOR, [0, 5, 6, 0], 24, {0: 48, 1: 38, 2: 30, 3: 84}, 4, 65)),
        ("background/level6.mid", Song("level6", 146, 2, HARMONIC, [0, 3, 4, 5], 32, {0: 95, 1: 38, 2: 30, 3: 80}, 4, 76)),
        ("won/wongame.mid", Song("wongame", 118, 0, MAJOR, [0, 3, 1, 4], 24, {0: 48, 1: 33, 2: 9, 3: 61}, 2, 87)),
    ]


def build(out_dir):
    for rel, song in songs():
        path = os.path.join(out_dir, "sounds", rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        to_midi(compose(song)).save(path)
