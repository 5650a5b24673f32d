# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Procedural music: eight looping Standard MIDI tracks, scored only for
instruments that freepats provides.

Every track is written out of its own material: a chord progression per
section, a drum groove, a bass figure and an accompaniment figure per section,
and a pool of one-bar rhythms from which the lead's phrases are built. The
notes of the lead (motif, sequence, climax, cadence), the voice-leading of the
pads and the dynamics are worked out here from that material.

Channels: 0 pad, 1 bass, 2 accompaniment, 3 lead, 4 the breakdown's
counter-melody (the tune while the lead rests), 9 drums.
"""
import os

import mido

from .sounds import LEVELUP_PITCH_CLASSES, PRAISE_PITCH_CLASSES

TPB = 480
BAR = 4 * TPB
STEP = TPB // 4          # one sixteenth
PHRASE = 8               # bars

PAD, BASS, ACC, LEAD, COUNTER, DRUMS = 0, 1, 2, 3, 4, 9
TUNE = (LEAD, COUNTER)

# General MIDI programs and drum keys that the freepats patch set provides.
FREEPATS_PROGRAMS = frozenset([
    0, 1, 2, 4, 5, 6, 7, 8, 9, 13, 14, 15, 16, 19, 21, 23, 24, 25, 26, 27, 28, 29, 30, 32, 33,
    34, 35, 36, 37, 38, 40, 42, 44, 45, 46, 47, 48, 53, 56, 57, 58, 59, 60, 61, 64, 65, 66, 67,
    68, 69, 70, 71, 72, 73, 74, 75, 76, 79, 80, 84, 88, 94, 95, 98, 101, 102, 104, 114, 115, 120,
    122, 125])
FREEPATS_DRUMS = frozenset([25, 26, 27] + list(range(31, 83)) + [84])

# drum keys, by the letter that names them in the grooves below; the low
# toms are freepats' low-mid (68 Hz) and high-mid (88 Hz) toms: its floor
# toms ring at 28 and 38 Hz and its low tom at 52 Hz, mostly under what
# small speakers play
DRUM_KEYS = {
    "K": 36, "k": 35, "S": 38, "s": 40, "R": 37, "C": 39, "H": 42, "P": 44, "O": 46,
    "L": 47, "M": 48, "T": 50, "Y": 51, "B": 53, "X": 49, "Z": 57, "A": 54,
    "W": 56, "m": 70, "c": 69, "g": 63, "G": 64, "t": 81,
}
# hit strengths in the groove strings
HIT = {"X": 118, "x": 100, "o": 78, "-": 56}
KICK_WEIGHT = 1.0

NOTE = {"C": 0, "C#": 1, "Db": 1, "D": 2, "D#": 3, "Eb": 3, "E": 4, "F": 5, "F#": 6, "Gb": 6,
        "G": 7, "G#": 8, "Ab": 8, "A": 9, "A#": 10, "Bb": 10, "B": 11}
QUALITY = {"": (0, 4, 7), "m": (0, 3, 7), "7": (0, 4, 7, 10), "m7": (0, 3, 7, 10),
           "maj7": (0, 4, 7, 11), "sus4": (0, 5, 7), "sus2": (0, 2, 7), "5": (0, 7),
           "add9": (0, 4, 7, 2), "madd9": (0, 3, 7, 2), "6": (0, 4, 7, 9), "m6": (0, 3, 7, 9)}

MINOR = (0, 2, 3, 5, 7, 8, 10)
DORIAN = (0, 2, 3, 5, 7, 9, 10)
MAJOR = (0, 2, 4, 5, 7, 9, 11)
MIXOLYDIAN = (0, 2, 4, 5, 7, 9, 10)



def clashes(pcs):
    """Pitch classes a semitone away from these: the first bar of a track that
    starts together with a sample (the level-up jingle, the praise fanfare)
    keeps clear of them."""
    return frozenset((pc + d) % 12 for pc in pcs for d in (1, -1)) - frozenset(pcs)


JINGLE = clashes(LEVELUP_PITCH_CLASSES)
PRAISE = clashes(PRAISE_PITCH_CLASSES)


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


class Chord:
    def __init__(self, name):
        self.name = name
        body, _, bass = name.partition("/")
        root = body[:2] if len(body) > 1 and body[1] in "#b" else body[:1]
        self.root = NOTE[root]
        self.intervals = QUALITY[body[len(root):]]
        self.pcs = [(self.root + i) % 12 for i in self.intervals]
        self.bass = NOTE[bass] if bass else self.root

    def fifth(self):
        return (self.root + 7) % 12 if (self.root + 7) % 12 in self.pcs else self.pcs[-1]

    def third(self):
        return self.pcs[1] if len(self.pcs) > 2 else self.pcs[0]

    def seventh(self):
        """The chord's seventh, or its root where it has none."""
        return next(((self.root + i) % 12 for i in self.intervals if i in (10, 11)), self.root)


# --- lead rhythms: one bar each, (sixteenth, length in sixteenths) ------------------

def cell(text):
    """A bar's rhythm from its notes' lengths in sixteenths ("4 2 2 8"); "r2"
    rests two sixteenths. The lengths fill the bar."""
    out, at = [], 0
    for word in text.split():
        n = int(word.lstrip("r"))
        if not word.startswith("r"):
            out.append((at, n))
        at += n
    assert at == 16, text
    return out


COUNTER_RHYTHMS = {
    "h h": [(0, 8), (8, 8)],
    "dq e h": [(0, 6), (6, 2), (8, 8)],
    "q q h": [(0, 4), (4, 4), (8, 8)],
    "h. q": [(0, 12), (12, 4)],
    "q q q q": [(0, 4), (4, 4), (8, 4), (12, 4)],
    "h q q": [(0, 8), (8, 4), (12, 4)],
    "dq dq q": [(0, 6), (6, 6), (12, 4)],
    "w": [(0, 16)],
}


class Track:
    """One piece: its material, and the notes composed from it."""

    def __init__(self, name, tempo, key, scale, form, chords, programs, drums, bass, acc,
                 rhythms, cadences, counter, seed, lead_range, acc_range, volumes, after_sample,
                 pad_voices=3, lead_vel=104, opening="16", plan=(0, 1, 0, 2, 3, 1), answer=(3, 4, 2),
                 contour=(3, 4, 5, 4, 6, 8, 5, 4), motif=(1, 3), level_db=0.0):
        self.name, self.tempo, self.key, self.scale = name, tempo, NOTE[key], scale
        self.form = form                    # one section name per 8-bar phrase
        self.chords = {s: [Chord(c) for c in cs.split()] for s, cs in chords.items()}
        self.programs, self.drums, self.bass, self.acc = programs, drums, bass, acc
        self.rhythms, self.cadences, self.counter = rhythms, cadences, counter
        self.seed, self.lead_range, self.acc_range = seed, lead_range, acc_range
        self.volumes, self.after_sample = volumes, after_sample
        self.pad_voices, self.lead_vel, self.opening = pad_voices, lead_vel, opening
        # the theme's bars 2-7 (indices into the rhythms, "K" the answer's
        # cadence), the answer's bars 5-7, the theme's contour (tenths of the
        # lead's range, a bar each) and which bar's shape which later bar takes
        self.plan, self.answer, self.contour, self.motif = plan, answer, contour, motif
        # every channel volume of the track, raised or lowered together (dB)
        self.level_db = level_db
        self.bars = PHRASE * len(form)
        self.notes = {ch: [] for ch in range(16)}     # channel -> (start, length, key, velocity)
        self.controls = {ch: [] for ch in range(16)}  # channel -> (time, controller, value)

    # --- helpers ------------------------------------------------------------------
    def section(self, bar):
        return self.form[bar // PHRASE]

    def chord(self, bar):
        cs = self.chords[self.section(bar)]
        return cs[bar % PHRASE % len(cs)]

    def base_section(self, bar):
        return self.section(bar).rstrip("23")

    def allowed(self, bar, pc):
        return not (bar == 0 and pc % 12 in self.after_sample)

    def bar_scale(self, bar):
        """The key's scale, bent to the bar's chord (E major's G sharp in A minor, say)."""
        chord = self.chord(bar).pcs
        pcs = [(self.key + d) % 12 for d in self.scale]
        out = set(chord)
        for pc in pcs:
            if not any((pc - c) % 12 in (1, 11) and c not in pcs for c in chord):
                out.add(pc)
        return sorted(pc for pc in out if self.allowed(bar, pc))

    def add(self, ch, start, length, key, vel):
        assert 0 <= key <= 127
        self.notes[ch].append((start, max(1, length), key, max(1, min(127, int(vel)))))

    def control(self, ch, at, value, controller=7):
        if controller == 7:
            value *= 10 ** (self.level_db / 20)
        self.controls[ch].append((at, controller, max(0, min(127, int(round(value))))))


def pitches_in(pcs, lo, hi):
    return [p for p in range(lo, hi + 1) if p % 12 in pcs]


def nearest(cands, target):
    return min(cands, key=lambda p: (abs(p - target), p))


# --- pads: voice-led chords ------------------------------------------------------------

def voicings(chord, lo, hi, n):
    tones = pitches_in(chord.pcs, lo, hi)
    out = []

    def grow(start, acc):
        if len(acc) == n:
            if set(p % 12 for p in acc) >= set(chord.pcs[:3]) and acc[-1] - acc[0] <= 19:
                out.append(tuple(acc))
            return
        for i in range(start, len(tones)):
            if not acc or 2 <= tones[i] - acc[-1] <= 9:
                grow(i + 1, acc + [tones[i]])
    grow(0, [])
    return out


def lead_voices(prev, chord, lo, hi, n, centre):
    """The voicing of `chord` that moves least from `prev`, never all voices the
    same way by the same step (no parallel blocks), and stays near `centre`."""
    best = None
    for v in voicings(chord, lo, hi, n):
        if prev is None:
            cost = abs(sum(v) / n - centre)
        else:
            moves = [b - a for a, b in zip(prev, v)]
            cost = sum(abs(m) for m in moves) + 0.3 * abs(sum(v) / n - centre)
            if len(set(moves)) == 1 and moves[0] != 0:
                cost += 12
        if best is None or cost < best[0]:
            best = (cost, v)
    assert best, "no voicing of %s in %d..%d" % (chord.name, lo, hi)
    return best[1]


def compose_pad(tr):
    lo, hi = tr.acc_range
    centre = (lo + hi) / 2.0
    prev, held = None, {}
    for bar in range(tr.bars):
        chord = tr.chord(bar)
        v = lead_voices(prev, chord, lo, hi, tr.pad_voices, centre)
        vel = 58 if tr.base_section(bar) != "B" else 50
        for p in v:
            if p in held:   # a common tone is held over, not struck again
                held[p][1] += BAR
            else:
                held[p] = [bar * BAR, BAR, p, vel + (bar % 2) * 4]
        for p in list(held):
            if p not in v:
                s, length, key, vl = held.pop(p)
                tr.add(PAD, s, length - 8, key, vl)
        prev = v
    for s, length, key, vl in held.values():
        tr.add(PAD, s, length - 8, key, vl)


# --- bass --------------------------------------------------------------------------

def bass_pitch(pc, prev):
    cands = [p for p in range(31, 52) if p % 12 == pc]
    return nearest(cands, prev if prev else 40)


def compose_bass(tr, rng):
    prev = None
    for bar in range(tr.bars):
        chord, nxt = tr.chord(bar), tr.chord((bar + 1) % tr.bars)
        root = bass_pitch(chord.bass, prev)
        prev = root
        figure = tr.bass[tr.base_section(bar)]
        for i, (step, length, token) in enumerate(figure):
            if token == "r":
                p = root
            elif token == "o":
                p = root + 12
            elif token == "5":
                p = nearest(pitches_in([chord.fifth()], root - 6, root + 8), root + 3)
            elif token == "3":
                p = nearest(pitches_in([chord.third()], root, root + 11), root + 4)
            elif token == "7":
                p = nearest(pitches_in([chord.seventh()], root - 3, root + 11), root + 9)
            else:   # "a": a step into the next bar's bass note
                target = bass_pitch(nxt.bass, root)
                scale = tr.bar_scale(bar)
                side = -1 if target >= root else 1
                p = target + side
                while p % 12 not in scale:
                    p += side
                if target == root:
                    p = nearest(pitches_in([chord.fifth()], root - 8, root - 1), root - 5)
            if not tr.allowed(bar, p % 12):
                p = root
            vel = (100 if step % 4 == 0 else 84) + (6 if step == 0 else 0) + rng.below(7) - 3
            tr.add(BASS, bar * BAR + step * STEP, length * STEP - 24, p, vel)


# --- accompaniment figure ----------------------------------------------------------------

def compose_acc(tr, rng):
    lo, hi = tr.acc_range
    for bar in range(tr.bars):
        chord = tr.chord(bar)
        tones = [p for p in pitches_in(chord.pcs, lo + 3, hi) if tr.allowed(bar, p % 12)]
        sec = tr.base_section(bar)
        figure = tr.acc.get(sec)
        if not figure:
            continue
        last = bar % PHRASE == PHRASE - 1
        for step, length, ranks in figure:
            vel = 72 if step % 4 == 0 else 60
            vel += 6 * (bar % 4 == 3) + rng.below(5) - 2 + (step * 8) // 16 * last
            for r in ranks:
                tr.add(ACC, bar * BAR + step * STEP, length * STEP - 20, tones[min(r, len(tones) - 1)], vel)


# --- drums ------------------------------------------------------------------------------

def compose_drums(tr, rng):
    for bar in range(tr.bars):
        sec = tr.base_section(bar)
        groove = tr.drums[sec]
        bars = groove["bars"]
        pattern = dict(bars[bar % len(bars)])
        in_phrase = bar % PHRASE
        if in_phrase == PHRASE - 1:
            pattern.update(groove["fill"])
        elif in_phrase == 3:
            pattern.update(groove["turn"])
        if in_phrase == 0 and groove["crash"]:
            pattern["X"] = "X" + pattern.get("X", "." * 16)[1:]
        swell = 1.0 + 0.04 * (in_phrase % 4)
        for letter, hits in pattern.items():
            assert len(hits) == 16, (tr.name, letter, hits)
            for step, h in enumerate(hits):
                if h in HIT:
                    vel = HIT[h] * swell * (KICK_WEIGHT if letter in "Kk" else 1) + rng.below(9) - 4
                    tr.add(DRUMS, bar * BAR + step * STEP, STEP, DRUM_KEYS[letter], vel)


# --- the tune ---------------------------------------------------------------------------

def choose(tr, bar, pcs, target, cur, lo, hi, reach=5, rng=None):
    """A note of `pcs` within `reach` of the current one, nearest to the target;
    a repeated note only now and then."""
    cands = [p for p in pitches_in(pcs, lo, hi) if tr.allowed(bar, p % 12)]
    near = [p for p in cands if cur is None or abs(p - cur) <= reach] or cands
    if rng and cur in near and len(near) > 1 and not rng.chance(0.2):
        near.remove(cur)
    if cur is not None:
        target = cur + max(-4, min(4, target - cur))
    return nearest(near, target)


def step_from(tr, bar, cur, steps, lo, hi):
    """The note `steps` scale steps from cur; at the edge of the range it turns back."""
    ladder = pitches_in(tr.bar_scale(bar), lo, hi)
    i = ladder.index(nearest(ladder, cur))
    j = i + steps
    if not 0 <= j < len(ladder):
        j = i - steps
    return ladder[max(0, min(len(ladder) - 1, j))]


def phrase_notes(tr, rng, first_bar, plan, contour, end_pc, lo, hi, cur, motif_bars=(1, 3)):
    """Eight bars of tune as (bar, sixteenth, length, pitch). Strong beats and long
    notes land on chord tones, moving toward a target that follows `contour`
    (tenths of the range); the rest moves by step, and a leap is followed by a
    step back. Bar `motif_bars[1]`
    repeats the melodic shape of bar `motif_bars[0]` from a new chord tone."""
    notes = []
    motif = None
    span = hi - lo
    leap = 0
    for b, rhythm in enumerate(plan):
        bar = first_bar + b
        chord = tr.chord(bar)
        target = lo + span * contour[b] / 10.0
        bar_notes = []
        for k, (step, length) in enumerate(rhythm):
            final = b == len(plan) - 1 and k == len(rhythm) - 1
            if final:
                p = choose(tr, bar, [end_pc], target, cur, lo, hi, reach=7)
            elif b == motif_bars[1] and motif and k < len(motif):
                if k == 0:
                    p = choose(tr, bar, chord.pcs, target, cur, lo, hi, rng=rng)
                else:
                    p = step_from(tr, bar, bar_notes[-1][3], motif[k], lo, hi)
            elif abs(leap) > 4:
                # after a leap, turn back by step
                p = step_from(tr, bar, cur, -1 if leap > 0 else 1, lo, hi)
            elif cur is None or step % 8 == 0 or length >= 6:
                p = choose(tr, bar, chord.pcs, target, cur, lo, hi, rng=rng)
            else:
                toward = 1 if target > cur + 1 else -1 if target < cur - 1 else rng.choice([-1, 1])
                if rng.chance(0.15):
                    p = choose(tr, bar, chord.pcs, cur + rng.choice([-4, 3, 5]), cur, lo, hi, rng=rng)
                else:
                    p = step_from(tr, bar, cur, rng.choice([1, 1, 1, 2, -1]) * toward, lo, hi)
            if not tr.allowed(bar, p % 12):
                p = choose(tr, bar, chord.pcs, p, cur, lo, hi)
            leap = p - cur if cur is not None else 0
            bar_notes.append((b, step, length, p))
            cur = p
        if b == motif_bars[0]:
            scale_ix = lambda p: len(pitches_in(tr.bar_scale(bar), 0, p))
            motif = [0] + [scale_ix(bar_notes[i][3]) - scale_ix(bar_notes[i - 1][3])
                           for i in range(1, len(bar_notes))]
        notes += bar_notes
    return notes, cur


def place_tune(tr, ch, first_bar, notes, base_vel, rng):
    for b, step, length, p in notes:
        bar = first_bar + b
        arch = int(8 * (1 - abs(b - 4.5) / 4.5))          # the phrase swells to its climax
        accent = 8 if step % 8 == 0 else 3 if step % 4 == 0 else 0
        vel = base_vel + arch + accent + rng.below(5) - 2
        tr.add(ch, bar * BAR + step * STEP, length * STEP - 18, p, vel)


def compose_tune(tr, rng):
    lo, hi = tr.lead_range
    tonic = tr.key
    fifth = (tr.key + 7) % 12
    second = (tr.key + tr.scale[1]) % 12

    def ending(section, *wanted):
        """The tune's last note in a phrase: the first of `wanted` that the last
        chord holds, else that chord's fifth or third (never a note against it)."""
        chord = tr.chords[section][-1]
        for pc in wanted + (chord.fifth(), chord.third(), chord.root):
            if pc in chord.pcs and (pc != tonic or tonic in wanted):
                return pc
        return chord.root
    opening = cell(tr.opening)
    pool = [cell(r) for r in tr.rhythms]
    cad_a, cad_b, cad_c = cell(tr.cadences[0]), cell(tr.cadences[1]), cell(tr.cadences[-1])
    bars = [cad_b if i == "K" else pool[i] for i in tr.plan]
    theme_plan = [opening] + bars + [cad_a]
    answer_plan = theme_plan[:4] + [pool[i] for i in tr.answer] + [cad_b]
    reprise_plan = [opening, pool[4], pool[1], pool[4], pool[2], pool[0], pool[3], cad_c]
    theme, answer, cur = None, None, None
    for ph, sec in enumerate(tr.form):
        first = ph * PHRASE
        if sec == "A":
            if theme is None:
                theme, cur = phrase_notes(tr, rng, first, theme_plan, tr.contour,
                                          ending("A", fifth), lo, hi, None, motif_bars=tr.motif)
            notes = theme
        elif sec == "A2":
            if answer is None:
                tail, cur = phrase_notes(tr, rng, first + 4, answer_plan[4:], [6, 8, 5, 2],
                                         ending("A2", tonic), lo, hi, theme[-1][3] if theme else None,
                                         motif_bars=(9, 9))
                answer = [n for n in theme if n[0] < 4] + [(b + 4, s, l, p) for b, s, l, p in tail]
            notes = answer
        elif sec == "A3":
            notes, cur = phrase_notes(tr, rng, first, reprise_plan, [4, 5, 6, 5, 7, 9, 6, 2],
                                      ending("A3", tonic), lo, hi, cur)
        else:   # breakdown: the counter-melody carries the tune, and leads back to the top
            plan = [COUNTER_RHYTHMS[r] for r in tr.counter]
            notes, cur = phrase_notes(tr, rng, first, plan, [6, 5, 4, 5, 3, 4, 2, 2],
                                      ending(sec, second), lo, hi - 2, cur, motif_bars=(0, 2))
            place_tune(tr, COUNTER, first, notes, tr.lead_vel - 2, rng)
            continue
        place_tune(tr, LEAD, first, notes, tr.lead_vel, rng)


# --- dynamics ------------------------------------------------------------------------

def compose_dynamics(tr):
    """Channel volumes that move: pads swell through each phrase, and the last two
    bars of a breakdown build back up to the top."""
    for ch, vol in tr.volumes.items():
        tr.control(ch, 0, vol if ch != PAD else vol - 10)
    pad = tr.volumes[PAD]
    for ph, sec in enumerate(tr.form):
        first = ph * PHRASE * BAR
        for beat in range(1, 16):
            tr.control(PAD, first + beat * TPB, pad - 10 + 10 * beat / 15.0)
        for beat in range(16, 32, 4):
            tr.control(PAD, first + beat * TPB, pad - 4 * ((beat - 16) // 4 % 2))
        acc = tr.volumes[ACC]
        for bar, lift in ((4, 4), (5, 8), (6, 4), (7, 0)):   # the accompaniment leans into the climax
            tr.control(ACC, first + bar * BAR, acc + lift)
        if sec == "B":
            build = first + 6 * BAR
            for ch in (ACC, DRUMS, BASS):
                vol = tr.volumes[ch]
                for beat in range(8):
                    tr.control(ch, build + beat * TPB, vol * (0.8 + 0.2 * beat / 7.0))
                tr.control(ch, first + PHRASE * BAR - 1, vol)


def compose(tr):
    rng = Rng(tr.seed)
    clash = [pc for pc in tr.chord(0).pcs if pc in tr.after_sample]
    assert not clash, "%s starts on a chord that rubs against the sample it starts with" % tr.name
    compose_pad(tr)
    compose_bass(tr, rng)
    compose_acc(tr, rng)
    compose_tune(tr, rng)
    compose_drums(tr, rng)
    compose_dynamics(tr)
    return tr


PANS = {PAD: 64, BASS: 64, ACC: 40, LEAD: 72, COUNTER: 80, DRUMS: 64}
FIRST_NOTE_TICK = 1


def to_midi(tr):
    mid = mido.MidiFile(type=1, ticks_per_beat=TPB)
    end = tr.bars * BAR
    meta = mido.MidiTrack()
    meta.append(mido.MetaMessage("track_name", name=tr.name, time=0))
    meta.append(mido.MetaMessage("time_signature", numerator=4, denominator=4, time=0))
    meta.append(mido.MetaMessage("set_tempo", tempo=mido.bpm2tempo(tr.tempo), time=0))
    meta.append(mido.MetaMessage("end_of_track", time=end))
    mid.tracks.append(meta)
    for ch in sorted(tr.notes):
        notes = tr.notes[ch]
        if not notes:
            continue
        track = mido.MidiTrack()
        events = [(0, 0, mido.Message("control_change", channel=ch, control=10, value=PANS.get(ch, 64)))]
        for at, controller, value in sorted(set(tr.controls[ch])):
            events.append((min(at, end), 0, mido.Message("control_change", channel=ch, control=controller,
                                                         value=value)))
        if ch != DRUMS:
            program = tr.programs[ch]
            assert program in FREEPATS_PROGRAMS, (tr.name, ch, program)
            events.append((0, 0, mido.Message("program_change", channel=ch, program=program)))
        for start, length, key, vel in notes:
            if ch == DRUMS:
                assert key in FREEPATS_DRUMS, (tr.name, key)
            stop = min(start + length, end)
            # The library's player resets every channel's volume to full when
            # a track starts and each time it loops, and a note that starts in
            # the same tick as its channel's volume controller plays at the
            # volume before it (a drum keeps it to its end): the first notes
            # wait a tick, after the volumes are set (docs/upstream).
            start = max(start, FIRST_NOTE_TICK)
            events.append((start, 2, mido.Message("note_on", channel=ch, note=key, velocity=vel)))
            events.append((stop, 1, mido.Message("note_off", channel=ch, note=key, velocity=0)))
        events.sort(key=lambda e: (e[0], e[1], e[2].bytes()))
        now = 0
        for at, _, msg in events:
            track.append(msg.copy(time=at - now))
            now = at
        track.append(mido.MetaMessage("end_of_track", time=end - now))
        mid.tracks.append(track)
    return mid


# --- the grooves, figures and pieces ---------------------------------------------------------

def groove(*bars, fill=None, turn=None, crash=True):
    """A drum part: bars played in turn, a fill ending each phrase, a smaller turn
    ending its first half, and a crash on its downbeat."""
    return {"bars": bars, "fill": fill or {}, "turn": turn or {}, "crash": crash}


def arp(steps, ranks, length=None):
    """Accompaniment figure from onsets and the chord-tone rank each one plays."""
    out = []
    for i, (s, r) in enumerate(zip(steps, ranks)):
        nxt = steps[i + 1] if i + 1 < len(steps) else 16
        out.append((s, length or nxt - s, r if isinstance(r, tuple) else (r,)))
    return out


def tokens(text):
    """Bass figure from one token per sixteenth ('.' holds the note before):
    r root, o its octave, 5 fifth, 3 third, 7 seventh, a a step into the next
    bar's bass note."""
    out = []
    for i, t in enumerate(text.replace(" ", "")):
        if t == ".":
            s, n, tok = out[-1]
            out[-1] = (s, n + 1, tok)
        else:
            out.append((i, 1, t))
    return out


def tracks():
    return [
        # Title: D dorian, a flute over harp, calm.
        ("background/intro.mid", Track(
            "intro", 88, "D", DORIAN, ["A", "A2"],
            {"A": "Dm7 G/D Fmaj7 C Bb F/A G Am", "A2": "Dm7 G/D Fmaj7 C Bb Gm A Dm"},
            {PAD: 88, BASS: 33, ACC: 46, LEAD: 73, COUNTER: 71},
            {"A": groove({"Y": "o.......-.......", "m": "..-...-...-...-.", "K": "o..............."})},
            {"A": tokens("r....... 5.......")},
            {"A": arp([0, 2, 4, 6, 8, 10, 12, 14], [0, 1, 2, 3, 4, 3, 2, 1])},
            ["8 2 2 4", "6 2 6 2", "4 4 2 2 2 2", "6 6 4", "2 6 8"], ["6 2 8", "4 12"],
            [], 11, (72, 89), (50, 69), {PAD: 42, BASS: 120, ACC: 44, LEAD: 67, COUNTER: 44, DRUMS: 40},
            frozenset(), pad_voices=4, lead_vel=100, opening="4 8 4", plan=(0, 1, 2, 0, 3, 4), answer=(2, 1, 3),
            contour=(4, 5, 6, 4, 5, 7, 5, 3), motif=(1, 4), level_db=-9.75)),
        # Level 1: F sharp minor, square-wave lead over clean guitar, a steady march.
        ("background/level1.mid", Track(
            "level1", 100, "F#", MINOR, ["A", "B", "A2"],
            {"A": "F#m D A E F#m Bm D C#", "A2": "F#m D A E D E C# F#m", "B": "D E F#m C#m D E Bm C#"},
            {PAD: 48, BASS: 33, ACC: 27, LEAD: 80, COUNTER: 68},
            {"A": groove({"K": "x.......x.x.....", "S": "....x.......x...", "H": "x.o.x.o.x.o.x.o."},
                         {"K": "x.......x.......", "S": "....x.......x..o", "H": "x.o.x.o.x.o.x.o."},
                         fill={"S": "....x.....o.xoxx"}),
             "B": groove({"K": "x.......x.......", "R": "....o.......o...", "m": "o-o-o-o-o-o-o-o-"},
                         fill={"M": "........x.x.....", "L": "............x.x."}, crash=False)},
            {"A": tokens("r.....r.5.....a."), "B": tokens("r...........5...")},
            {"A": arp([0, 2, 4, 6, 8, 10, 12, 14], [0, 1, 2, 1, 3, 2, 1, 2]),
             "B": arp([0, 4, 8, 12], [0, 1, 2, 1])},
            ["4 2 2 8", "3 1 4 4 4", "2 2 2 2 8", "4 4 6 2", "3 1 3 1 8"], ["4 4 8", "2 2 4 8"],
            ["h h", "dq e h", "h q q", "h. q", "q q h", "dq dq q", "h h", "w"],
            21, (71, 87), (49, 70), {PAD: 37, BASS: 94, ACC: 37, LEAD: 127, COUNTER: 59, DRUMS: 47},
            frozenset(), pad_voices=4, lead_vel=98, opening="2 2 4 2 2 4", plan=(0, 0, 1, 2, 1, 3),
            answer=(3, 4, 2), contour=(3, 5, 6, 4, 5, 8, 6, 4), motif=(1, 2), level_db=-14.10)),
        # Level 2: A minor, charang lead over harp stabs in 3+3+2, ride and toms.
        ("background/level2.mid", Track(
            "level2", 108, "A", MINOR, ["A", "B", "A2"],
            {"A": "Am G F E Am C Dm F", "A2": "Am G F E Dm F E Am", "B": "Dm Am F C Dm Am F G"},
            {PAD: 95, BASS: 33, ACC: 46, LEAD: 84, COUNTER: 73},
            {"A": groove({"K": "x..x....x.x..x..", "S": "....x.......x...", "Y": "x.o.x.o.x.o.x.o.", "P": "..-...-...-...-."},
                         fill={"S": "....x.......x...", "T": "........x.o.....", "L": "............x.x."}),
             "B": groove({"K": "x.......x.......", "L": "x.....x.....x...", "M": "...o.....o......", "B": "x...o...x...o..."},
                         fill={"S": "........o.o.x.xx"}, crash=False)},
            {"A": tokens("r..r..o.5..5..3."), "B": tokens("r..5....r..o....")},
            {"A": arp([0, 3, 6, 8, 11, 14], [(0, 2), (1, 3), (0, 2), (1, 2), (0, 2), (1, 3)]),
             "B": arp([0, 6, 8], [(0, 1, 2), 1, (0, 2)])},
            ["3 3 2 3 3 2", "6 2 3 3 2", "3 3 4 6", "2 3 3 2 6", "3 5 3 5"], ["3 3 10", "6 10"],
            ["dq e h", "h h", "q q h", "h q q", "dq dq q", "h. q", "q q q q", "w"],
            32, (76, 93), (50, 71), {PAD: 25, BASS: 111, ACC: 27, LEAD: 126, COUNTER: 57, DRUMS: 34},
            JINGLE, lead_vel=100, opening="3 3 2 8", plan=(0, 1, 0, 2, 3, 4), answer=(4, 2, 1),
            contour=(5, 7, 8, 6, 4, 5, 3, 4), motif=(1, 3), level_db=-12.94)),
        # Level 3: D minor with the dorian B, trumpet over electric piano, syncopated funk drums.
        ("background/level3.mid", Track(
            "level3", 116, "D", MINOR, ["A", "B", "A2"],
            {"A": "Dm G C F Dm G Am C", "A2": "Dm G C F Gm Bb C Dm", "B": "Bb F C Am Bb F Gm G"},
            {PAD: 94, BASS: 38, ACC: 5, LEAD: 56, COUNTER: 40},
            {"A": groove({"K": "x.....x.x.....x.", "S": "....x..o.o..x...", "H": "x-x-x-x-x-x-x-x-", "O": "..............x."},
                         {"K": "x.....x...x..x..", "S": "....x..o....x.o.", "H": "x-x-x-x-x-x-x-x-", "O": "......x........."},
                         fill={"S": "....x..o.oxoxxxx"}, turn={"C": "............x..."}),
             "B": groove({"K": "x.......x.......", "C": "....x.......x...", "A": "-.o.-.o.-.o.-.o.", "g": "..o...o...o..o.."},
                         fill={"S": "....o.o.x.x.xxxx"}, crash=False)},
            {"A": tokens("ror..5.r.o.7.a.."),
             "B": tokens("r..r..5...r.3...")},
            {"A": arp([0, 2, 3, 5, 6, 8, 10, 11, 13, 14], [0, 1, 2, 3, 2, 1, 2, 3, 2, 1], length=1),
             "B": arp([0, 3, 6, 10, 12], [0, 1, 2, 1, 3])},
            ["2 1 1 2 2 1 1 6", "r2 2 1 3 2 6", "1 2 1 4 1 2 1 4", "3 1 2 2 3 1 4", "2 2 1 1 2 8"],
            ["1 1 2 4 8", "r4 4 8"],
            ["q q h", "dq e h", "h q q", "q q q q", "dq dq q", "h h", "q q h", "w"],
            43, (74, 91), (50, 71), {PAD: 24, BASS: 121, ACC: 26, LEAD: 127, COUNTER: 127, DRUMS: 35},
            JINGLE, lead_vel=102, opening="1 1 2 1 3 8", plan=(1, 0, 1, 2, 3, 2), answer=(4, 0, 3),
            contour=(3, 4, 3, 5, 6, 5, 7, 4), motif=(1, 3), level_db=-12.38)),
        # Level 4: G minor, soprano sax over clavinet off-beat stabs, four on the floor.
        ("background/level4.mid", Track(
            "level4", 124, "G", MINOR, ["A", "B", "A2"],
            {"A": "Gm Dm Eb Cm Gm Dm F D", "A2": "Gm Dm Eb Cm Eb Cm D Gm", "B": "Eb Cm Bb F Eb Cm D D7"},
            {PAD: 48, BASS: 36, ACC: 7, LEAD: 64, COUNTER: 79},
            {"A": groove({"K": "x...x...x...x...", "C": "....x.......x...", "S": "....o.......o...", "H": "-.-.-.-.-.-.-.-.", "O": "..o...o...o...o."},
                         fill={"S": "....x...oooxxxXX"}, turn={"T": "............o.o."}),
             "B": groove({"K": "x.......x.......", "H": "x-o-x-o-x-o-x-o-", "W": "x..o..o...o..o..", "C": "....x.......x..."},
                         fill={"K": "x...x...x...x.x.", "S": "........x.x.xxxx"}, crash=False)},
            {"A": tokens("r.o.r.o.r.o.r.a."), "B": tokens("r.r.o.r.5...3...")},
            {"A": arp([2, 6, 10, 14], [(0, 1, 2)] * 4, length=2),
             "B": arp([2, 6, 10, 11, 12, 14], [(0, 1, 2), (0, 1, 2), 1, 2, 3, 2])},
            ["2 4 2 2 4 2", "r2 6 2 6", "4 2 4 2 4", "2 2 4 r2 2 4", "6 4 6"], ["2 4 10", "r2 2 4 8"],
            ["dq e h", "q q h", "q q q q", "h q q", "dq dq q", "h. q", "q q h", "w"],
            54, (77, 94), (50, 71), {PAD: 20, BASS: 121, ACC: 22, LEAD: 74, COUNTER: 50, DRUMS: 30},
            JINGLE, lead_vel=104, opening="r2 2 r2 2 8", plan=(0, 1, 2, 3, 0, 4), answer=(2, 3, 1),
            contour=(8, 6, 7, 5, 4, 6, 3, 2), motif=(1, 5), level_db=-9.80)),
        # Level 5: C minor, overdriven guitar lead over a harpsichord sequence, breakbeat.
        ("background/level5.mid", Track(
            "level5", 132, "C", MINOR, ["A", "B", "A2"],
            {"A": "Cm Ab Fm G Cm Bb Eb Fm", "A2": "Cm Ab Fm G Eb Fm G Cm", "B": "Fm Eb Ab Bb Fm Eb Ab G7"},
            {PAD: 95, BASS: 38, ACC: 6, LEAD: 29, COUNTER: 71},
            {"A": groove({"K": "x.x.......x..x..", "S": "....x..o.o..x..o", "H": "x-x-x-x-x-x-x-x-", "Y": "x...x...x...x..."},
                         {"K": "x.x....x..x.....", "S": "....x..o....x.o.", "H": "x-x-x-x-x-x-x-x-", "Y": "x...x...x...x..."},
                         fill={"S": "....x..o.o.oxoxx", "T": "..........x.....", "M": "...........x....", "L": "..............xx"}),
             "B": groove({"K": "x.......x.......", "L": "x..x..x...x..x..", "T": "..o...o...o...o.", "m": "o-o-o-o-o-o-o-o-"},
                         fill={"S": "....x.x.x.xxxxxx"}, crash=False)},
            {"A": tokens("r.rrr.ro5.55o.5a"), "B": tokens("r...r.o.r...5.a.")},
            {"A": arp(list(range(16)), [0, 2, 1, 3, 2, 4, 3, 1] * 2, length=1),
             "B": arp([0, 2, 4, 6, 8, 10, 12, 14], [0, 1, 3, 2, 0, 1, 3, 4])},
            ["1 1 2 1 1 2 1 1 2 4", "2 1 1 2 1 1 8", "4 1 1 2 4 1 1 2", "3 3 1 1 2 6", "2 2 1 1 1 1 8"],
            ["1 1 2 12", "2 1 1 4 8"],
            ["q q h", "h q q", "q q q q", "dq e h", "dq dq q", "q q h", "h h", "h. q"],
            65, (73, 89), (50, 71), {PAD: 30, BASS: 118, ACC: 34, LEAD: 127, COUNTER: 96, DRUMS: 47},
            JINGLE, lead_vel=106, opening="1 1 2 1 1 2 8", plan=(0, 1, 1, 2, 3, 0), answer=(4, 3, 2),
            contour=(4, 6, 4, 7, 5, 8, 7, 4), motif=(2, 3), level_db=-11.01)),
        # Level 6, the final level: E minor entered from C and D, square lead, driving double-time.
        ("background/level6.mid", Track(
            "level6", 142, "E", MINOR, ["A", "B", "A2", "A3"],
            {"A": "C D Em Bm Am C D G", "A2": "C D Em Bm Am D B Em", "B": "Am Bm C G Am C Bsus4 B",
             "A3": "C D Em G Am D B Em"},
            {PAD: 48, BASS: 38, ACC: 45, LEAD: 80, COUNTER: 40},
            {"A": groove({"K": "x..x..x.x..x..x.", "S": "....x.......x...", "C": "....x.......x...", "H": "x-x-x-x-x-x-x-x-", "Y": "x.o.x.o.x.o.x.o."},
                         fill={"S": "....x.x.xxxxXXXX", "X": "...............x"}, turn={"S": "....x.......x.xx"}),
             "B": groove({"K": "x...x...x...x...", "S": "....x.......x...", "H": "o-o-o-o-o-o-o-o-"},
                         fill={"S": "x-x-o-o-xxxxXXXX"}, crash=False)},
            {"A": tokens("rrorr5rorror35aa"), "A3": tokens("rrorr5rorror35aa"), "B": tokens("r.r.o.r.5.r.o.5a")},
            {"A": arp(list(range(16)), [0, 1, 2, 3, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 4, 2], length=1),
             "B": arp(list(range(16)), [0, 3] * 8, length=1)},
            ["1 1 1 1 4 1 1 1 1 4", "2 2 2 2 4 4", "2 1 1 2 2 2 1 1 4", "6 2 2 2 4", "4 2 2 2 2 4"],
            ["2 2 2 10", "4 1 1 2 8", "1 1 1 1 12"],
            ["q q h", "h q q", "dq e h", "q q q q", "dq dq q", "q q h", "h h", "h. q"],
            76, (79, 96), (52, 73), {PAD: 29, BASS: 105, ACC: 33, LEAD: 127, COUNTER: 125, DRUMS: 47},
            JINGLE, lead_vel=110, opening="2 2 2 2 2 2 4", plan=(0, 1, 0, 1, 2, 3), answer=(4, 2, 0),
            contour=(6, 8, 7, 9, 6, 8, 9, 5), motif=(2, 4), level_db=-9.50)),
        # Won: C major, trumpet over strummed guitar and tambourine, a celebration.
        ("won/wongame.mid", Track(
            "wongame", 120, "C", MAJOR, ["A", "A2", "B"],
            {"A": "C F/C G/B C Am Dm G G", "A2": "C F/C G/B C Dm F G C", "B": "F G Am Em F Dm Gsus4 G7"},
            {PAD: 48, BASS: 33, ACC: 25, LEAD: 56, COUNTER: 60},
            {"A": groove({"K": "x.....x.x.......", "S": "....x.......x...", "A": "x.o.x.o.x.o.x.o.", "C": "....x.......x.x."},
                         fill={"M": "........x.x.....", "L": "............x.x.", "S": "....x..........."}),
             "B": groove({"K": "x.......x.......", "A": "x-o-x-o-x-o-x-o-", "t": "x...x...x...x...", "C": "....x.......x..."},
                         fill={"S": "........o.o.x.xx"}, crash=False)},
            {"A": tokens("r...3.5.o...5.a."), "B": tokens("r.....5.3.......")},
            {"A": arp([0, 3, 6, 10, 12, 14], [(0, 1, 2), (1, 2), (0, 1, 2), (0, 1, 2), (1, 2), (0, 1, 2)]),
             "B": arp([0, 2, 4, 6, 8, 10, 12, 14], [0, 2, 1, 3, 2, 4, 3, 1])},
            ["4 2 2 4 4", "2 2 4 4 4", "6 2 4 4", "4 4 2 2 4", "2 6 2 6"], ["8 4 4", "2 2 12"],
            ["h h", "q q h", "dq e h", "h q q", "q q q q", "dq dq q", "h h", "w"],
            87, (72, 91), (48, 69), {PAD: 44, BASS: 104, ACC: 45, LEAD: 127, COUNTER: 118, DRUMS: 59},
            PRAISE, lead_vel=104, opening="1 1 2 4 4 4", plan=(0, 1, "K", 2, 3, 1), answer=(4, 2, 3),
            contour=(3, 5, 6, 2, 5, 8, 6, 4), motif=(1, 5), level_db=-9.40)),
    ]


def build(out_dir):
    for rel, track in tracks():
        path = os.path.join(out_dir, "sounds", rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        to_midi(compose(track)).save(path)
