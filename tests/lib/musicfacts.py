# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Measurements of the generated music: the notes of a MIDI file as the
tests look at them, and renders with TiMidity++ and freepats, whole or with
channels muted, as the player hears them."""
import os
import shutil
import subprocess
import tempfile
import wave

import mido
import numpy as np

FREEPATS_CFG = "/etc/timidity/freepats.cfg"
RENDER_RATE = 22050
DRUMS = 9
TUNE = (3, 4)          # the lead, and the breakdown's counter-melody
STEPS_PER_BAR = 16


def can_render():
    return shutil.which("timidity") is not None and os.path.exists(FREEPATS_CFG)


class Piece:
    """The notes of one MIDI file: (start, end, channel, key, velocity) in ticks."""

    def __init__(self, path):
        self.path = path
        self.mid = mido.MidiFile(path)
        self.tpb = self.mid.ticks_per_beat
        self.bar = 4 * self.tpb
        self.step = self.bar // STEPS_PER_BAR
        self.tempo = next(m.tempo for tr in self.mid.tracks for m in tr if m.type == "set_tempo")
        self.bpm = mido.tempo2bpm(self.tempo)
        self.notes, self.controls, self.programs = [], [], {}
        self.ticks = 0
        for tr in self.mid.tracks:
            t, on = 0, {}
            for m in tr:
                t += m.time
                if m.type == "note_on" and m.velocity > 0:
                    on[(m.channel, m.note)] = (t, m.velocity)
                elif m.type in ("note_on", "note_off") and (m.channel, m.note) in on:
                    s, v = on.pop((m.channel, m.note))
                    self.notes.append((s, t, m.channel, m.note, v))
                elif m.type == "control_change":
                    self.controls.append((t, m.channel, m.control, m.value))
                elif m.type == "program_change":
                    self.programs[m.channel] = m.program
            self.ticks = max(self.ticks, t)
        self.notes.sort()
        self.bars = self.ticks // self.bar
        self.seconds = mido.tick2second(self.ticks, self.tpb, self.tempo)

    def channel(self, *chs):
        return [n for n in self.notes if n[2] in chs]

    def pitched(self):
        return [n for n in self.notes if n[2] != DRUMS]

    def seconds_at(self, tick):
        return mido.tick2second(tick, self.tpb, self.tempo)

    def tick_at(self, seconds):
        return int(mido.second2tick(seconds, self.tpb, self.tempo))

    def notes_per_second(self):
        return len(self.notes) / self.seconds

    def bar_pattern(self, bar, *chs, relative=True):
        """What a bar of these channels plays, independent of the chord under it:
        onsets in sixteenths with each note's length and, for pitched parts, its
        interval from the bar's first note (or, relative=False, its key)."""
        start = bar * self.bar
        notes = [n for n in self.notes if n[2] in chs and start <= n[0] < start + self.bar]
        if not notes:
            return ()
        first = notes[0][3]
        return tuple(sorted(((n[0] - start) // self.step, (n[1] - n[0] + self.step // 2) // self.step,
                             n[3] - first if relative else n[3]) for n in notes))

    def tune_phrases(self):
        """The tune's rhythm, one tuple of (onset, length) in sixteenths per bar,
        grouped in phrases of eight bars."""
        out = []
        for first in range(0, self.bars, 8):
            phrase = []
            for bar in range(first, min(first + 8, self.bars)):
                start = bar * self.bar
                phrase.append(tuple(((n[0] - start) // self.step, (n[1] - n[0] + self.step // 2) // self.step)
                                    for n in self.channel(*TUNE) if start <= n[0] < start + self.bar))
            out.append(phrase)
        return out

    def top_voice_share(self):
        """Share of the sixteenths in which a pitched part sounds where the tune
        sounds and nothing pitched sounds above it."""
        frames = self.ticks // self.step
        top = np.full(frames, -1)
        tune = np.full(frames, -1)
        for s, e, ch, key, _ in self.pitched():
            # a frame counts a note that sounds at its middle
            a = -(-(s - self.step // 2) // self.step)
            b = (e - self.step // 2 - 1) // self.step + 1
            if ch in TUNE:
                tune[a:b] = np.maximum(tune[a:b], key)
            else:
                top[a:b] = np.maximum(top[a:b], key)
        sounding = (top >= 0) | (tune >= 0)
        return float(((tune >= 0) & (tune >= top))[sounding].mean())

    def breakdown_bars(self):
        """Bars in which the counter-melody plays."""
        return sorted({n[0] // self.bar for n in self.channel(4)})


def render(path, out, only=None, mute=None):
    """TiMidity++ render of a MIDI file at RENDER_RATE; only/mute are channel
    lists (0-based)."""
    cmd = ["timidity", "-c", FREEPATS_CFG, "-Ow", "-s", str(RENDER_RATE), "-o", out]
    if only:
        cmd += ["-Q", ",".join(["0"] + ["-%d" % (c + 1) for c in only])]
    if mute:
        cmd += ["-Q", ",".join("%d" % (c + 1) for c in mute)]
    subprocess.run(cmd + [path], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with wave.open(out, "rb") as w:
        x = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64) / 32768.0
        return x.reshape(-1, w.getnchannels()).mean(axis=1)


class Renders:
    """Whole mix, tune alone and the rest alone of one piece, cut to the loop."""

    def __init__(self, piece, folder):
        n = int(round(piece.seconds * RENDER_RATE))
        base = os.path.join(folder, os.path.basename(piece.path))

        def fit(x):
            return np.pad(x, (0, max(0, n - x.size)))[:n]
        self.piece = piece
        self.mix = fit(render(piece.path, base + ".mix.wav"))
        self.tune = fit(render(piece.path, base + ".tune.wav", only=TUNE))
        self.rest = fit(render(piece.path, base + ".rest.wav", mute=TUNE))

    def span(self, x, bars=None):
        if bars is None:
            return x
        p = self.piece
        a = int(p.seconds_at(bars[0] * p.bar) * RENDER_RATE)
        b = int(p.seconds_at(bars[1] * p.bar) * RENDER_RATE)
        return x[a:b]


def db(power):
    return 10 * np.log10(max(power, 1e-20))


def rms_db(x):
    return db(float(np.mean(x ** 2)))


def band_power(x, lo, hi, rate=RENDER_RATE):
    power = np.abs(np.fft.rfft(x)) ** 2
    f = np.fft.rfftfreq(x.size, 1.0 / rate)
    return float(power[(f >= lo) & (f < hi)].sum()) / x.size ** 2


def low_share(x, below=120.0, rate=RENDER_RATE):
    power = np.abs(np.fft.rfft(x)) ** 2
    f = np.fft.rfftfreq(x.size, 1.0 / rate)
    return float(power[f < below].sum() / power.sum())


def sounding_notes(x, rate, floor_db=25.0, lo=40, hi=100):
    """The notes (MIDI keys) a sample sounds, from its spectrum: the strongest
    semitone bands down to floor_db under the strongest, leaving out the bands
    that are overtones of a stronger note already found."""
    power = np.abs(np.fft.rfft(x * np.hanning(x.size))) ** 2
    f = np.fft.rfftfreq(x.size, 1.0 / rate)
    energy = {}
    for key in range(lo, hi + 1):
        centre = 440.0 * 2 ** ((key - 69) / 12.0)
        band = (f >= centre * 2 ** (-0.5 / 12)) & (f < centre * 2 ** (0.5 / 12))
        energy[key] = float(power[band].sum())
    strongest = max(energy.values())
    found, overtones = [], set()
    for key in sorted(energy, key=lambda k: -energy[k]):
        if energy[key] < strongest * 10 ** (-floor_db / 10):
            break
        if key in overtones:
            continue
        found.append(key)
        overtones |= {key + int(round(12 * np.log2(k))) for k in range(2, 12)}
    return sorted(found)


TRACKS = ["background/intro.mid"] + ["background/level%d.mid" % i for i in range(1, 7)] + ["won/wongame.mid"]


def figures(sounds):
    """One line per track of the figures the music tests look at."""
    from concurrent.futures import ThreadPoolExecutor
    pieces = [Piece(os.path.join(sounds, rel)) for rel in TRACKS]
    folder = tempfile.mkdtemp(prefix="eg-music-")
    try:
        with ThreadPoolExecutor(4) as pool:
            renders = list(pool.map(lambda p: Renders(p, folder), pieces))
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print("track     BPM notes/s  dBFS  lead/rest  counter/rest  breakdown drop  lead on top  <120 Hz")
    for p, r in zip(pieces, renders):
        bars = p.breakdown_bars()
        theme = (0, bars[0]) if bars else (0, p.bars)

        def over(span):
            return db(band_power(r.span(r.tune, span), 250, 4000)) - db(band_power(r.span(r.rest, span), 250, 4000))
        line = "%-8s %4.0f %7.2f %6.2f %+7.1f dB" % (os.path.basename(p.path)[:-4], p.bpm, p.notes_per_second(),
                                                   rms_db(r.mix), over(theme))
        if bars:
            brk = (bars[0], bars[-1] + 1)
            drop = rms_db(r.span(r.mix, (0, brk[0]))) - rms_db(r.span(r.mix, brk))
            line += " %+9.1f dB %11.1f dB" % (over(brk), drop)
        else:
            line += " %12s %14s" % ("-", "-")
        line += " %10.0f %% %7.0f %%" % (100 * p.top_voice_share(), 100 * low_share(r.mix))
        print(line)


if __name__ == "__main__":
    import sys
    figures(sys.argv[1] if len(sys.argv) > 1 else "build/sounds")
