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
        """0: sparse opening, 1: full, 2: breakdown before the loop returns."""
        phrase = (bar // 8) % 3
        if self.bars <= 16:
            return (0, 1)[bar // 8 % 2]
        return phrase


def compose(song):
    rng = Rng(song.seed)
    inten = song.intensity
    # a one-bar melodic motif: (16th offset, length in 16ths, scale step from the chord root)
    rhythms = [
        [(0, 3), (3, 3), (6, 2), (8, 4), (12, 4)],
        [(0, 2), (2, 2), (4, 4), (8, 2), (10, 2), (12, 4)],
        [(0, 4), (4, 2), (6, 2), (8, 6), (14, 2)],
        [(0, 6), (6, 2), (8, 3), (11, 3), (14, 2)],
    ]
    motif_a = [(o, l, rng.choice([0, 2, 4, 1, 3, 5, 7, -1])) for o, l in rng.choice(rhythms)]
    motif_b = [(o, l, rng.choice([0, 2, 4, 5, 6, 7, -2])) for o, l in rng.choice(rhythms)]

    for bar in range(song.bars):
        t0 = bar * BAR
        sec = song.section(bar)
        last = bar == song.bars - 1
        pad = song.chord_tones(bar, 48)
        # pad: whole-bar chord, quieter in the breakdown
        for k in pad:
            song.add(0, t0, BAR - 10, k, 52 if sec != 2 else 44)
        # bass
        r = song.degree_pitch(song.chord(bar), 36)
        fifth = song.degree_pitch(song.chord(bar) + 4, 36)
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
        # arpeggio
        if sec != 0 or inten >= 2:
            tones = song.chord_tones(bar, 60) + [song.degree_pitch(song.chord(bar) + 7, 60)]
            step = TPB // 2 if inten < 3 else TPB // 4
            pattern = [0, 1, 2, 3, 2, 1] if (song.seed + bar) % 2 else [0, 2, 1, 3]
            for i in range(BAR // step):
                song.add(2, t0 + i * step, step - 20, tones[pattern[i % len(pattern)]],
                         70 if i % 4 == 0 else 56)
        # melody: motif on the chord, answered by the second motif
        if sec == 1 or (sec == 0 and song.name in ("intro", "wongame") and bar >= 4):
            motif = motif_a if bar % 2 == 0 else motif_b
            base = song.chord(bar) + 7
            for o, l, st in motif:
                if last and o >= 12:
                    continue
                song.add(3, t0 + o * SIXTEENTH, l * SIXTEENTH - 25,
                         song.degree_pitch(base + st, 60), 96 if o == 0 else 84)
        drums(song, bar, t0, sec, inten, rng, last)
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
    volumes = {0: 70, 1: 100, 2: 80, 3: 100, 9: 100}
    pans = {0: 64, 1: 64, 2: 44, 3: 80, 9: 64}
    for ch in sorted(song.notes):
        notes = song.notes[ch]
        if not notes:
            continue
        tr = mido.MidiTrack()
        events = [(0, 0, mido.Message("control_change", channel=ch, control=7, value=volumes.get(ch, 90))),
                  (0, 0, mido.Message("control_change", channel=ch, control=10, value=pans.get(ch, 64)))]
        if ch != 9:
            events.append((0, 0, mido.Message("program_change", channel=ch, program=song.programs[ch])))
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
