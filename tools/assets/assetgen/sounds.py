# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Sound effects, synthesised with numpy and written as 16-bit mono PCM WAV."""
import os
import wave

import numpy as np

RATE = 44100
PEAK = 10 ** (-1.5 / 20)      # -1.5 dBFS

# The level-up jingle is built on C and G alone (octaves and fifths), so the
# first bar of every level track that starts with it can sit on it.
LEVELUP_PITCH_CLASSES = (0, 7)
# The praise fanfare keeps to the C major pentatonic, over the won track's C.
PRAISE_PITCH_CLASSES = (0, 2, 4, 7, 9)


def t_axis(dur):
    return np.arange(int(dur * RATE)) / RATE


def env_ad(n, attack, decay_tau):
    """Linear attack (s) then exponential decay (time constant, s)."""
    t = np.arange(n) / RATE
    a = np.clip(t / max(attack, 1e-4), 0, 1)
    return a * np.exp(-np.maximum(t - attack, 0) / decay_tau)


def env_ahd(n, attack, hold, decay_tau):
    """Linear attack, a hold at full level, then exponential decay (all in s)."""
    t = np.arange(n) / RATE
    a = np.clip(t / max(attack, 1e-4), 0, 1)
    return a * np.exp(-np.maximum(t - attack - hold, 0) / decay_tau)


def glide(f0, f1, dur, curve=2.0):
    """Instantaneous frequency gliding from f0 to f1."""
    u = t_axis(dur) / dur
    return f1 + (f0 - f1) * (1 - u) ** curve


def sweep(f0, f1, dur, curve=2.0):
    """Phase of a tone gliding from f0 to f1."""
    return 2 * np.pi * np.cumsum(glide(f0, f1, dur, curve)) / RATE


def band_limited(freq, odd_only=False, rolloff=1.0, most=40):
    """Saw (or square, odd_only) built from harmonics kept below Nyquist at every
    instant, so sweeps and high notes do not alias."""
    freq = np.asarray(freq, dtype=np.float64)
    ph = 2 * np.pi * np.cumsum(freq) / RATE
    out = np.zeros_like(freq)
    for k in range(1, most + 1):
        if odd_only and k % 2 == 0:
            continue
        keep = np.clip((0.45 * RATE - k * freq) / (0.05 * RATE), 0, 1)
        if not keep.any():
            break
        out += keep * np.sin(k * ph) / k * (rolloff ** (k - 1))
    return out


def noise(n, seed):
    return np.random.RandomState(seed).uniform(-1, 1, n)


def lowpass(x, cutoff):
    """One-pole low-pass; cutoff may be a per-sample array."""
    cutoff = np.broadcast_to(np.asarray(cutoff, dtype=np.float64), x.shape)
    a = 1 - np.exp(-2 * np.pi * cutoff / RATE)
    y = np.empty_like(x)
    acc = 0.0
    for i in range(len(x)):
        acc += a[i] * (x[i] - acc)
        y[i] = acc
    return y


def bandpass(x, lo, hi):
    return lowpass(x, hi) - lowpass(x, lo)


def bandpass2(x, lo, hi):
    """Steeper band-pass: two one-pole stages on each side."""
    y = lowpass(lowpass(x, hi), hi)
    return y - lowpass(lowpass(y, lo), lo)


def tone(freq, dur, partials=((1, 1.0),), decay=0.4, attack=0.005, detune=0.0):
    t = t_axis(dur)
    out = np.zeros_like(t)
    for mult, amp in partials:
        out += amp * np.sin(2 * np.pi * freq * mult * (1 + detune) * t)
    return out * env_ad(len(t), attack, decay)


def bell(freq, dur, decay=0.35):
    return tone(freq, dur, ((1, 1.0), (2.0, 0.45), (3.01, 0.22), (4.2, 0.12), (5.4, 0.06)), decay, 0.002)


def brass(freq, dur, bright=1.0, seed=0):
    """Sawtooth-ish brass note with a swelling filter."""
    t = t_axis(dur)
    vib = 1 + 0.004 * np.sin(2 * np.pi * 5.5 * t) * np.clip(t / 0.25, 0, 1)
    out = band_limited(freq * vib, rolloff=bright, most=12)
    a = np.clip(t / 0.04, 0, 1)
    r = np.clip((dur - t) / 0.08, 0, 1)
    return out * a * r * (0.85 + 0.15 * np.exp(-t / 0.1))


def place(buf, snd, at):
    i = int(at * RATE)
    j = min(len(buf), i + len(snd))
    buf[i:j] += snd[:j - i]
    return buf


def finish(x, fade_in=0.004, fade_out=0.02, peak=PEAK):
    """Remove DC, fade both ends to silence and normalise the peak."""
    x = np.asarray(x, dtype=np.float64)
    x = x - np.mean(x)
    n = len(x)
    fi = max(2, int(fade_in * RATE))
    fo = max(2, int(fade_out * RATE))
    x[:fi] *= np.linspace(0, 1, fi) ** 2
    x[n - fo:] *= np.linspace(1, 0, fo) ** 2
    highest = np.max(np.abs(x))
    if highest > 0:
        x = x * (peak / highest)
    return x


def write_wav(path, x):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    pcm = np.round(np.clip(x, -1, 1) * 32767).astype("<i2")
    pcm[0] = 0
    pcm[-1] = 0
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())


# --- the effects -------------------------------------------------------------------

# The effects are balanced in their files: at one gain in the mixer, a
# shot's first 100 ms are about as loud as an explosion's first 400 ms and a
# pickup's, so that each sits the same few LU over the music (docs/MUSIC.md).
# The shot plays three times a second in play: it is short, low and dull,
# under the tune's octaves and far from the 3-6 kHz that tire the ear.
PEAK_SOFTENING_DB = 3.0
EXPLOSION_ONSET = 0.03    # s
SHOT_PEAK = 10 ** (-1.7 / 20)
FASTSHOT_PEAK = 10 ** (-1.7 / 20)
EXPLOSION_PEAK = 10 ** (-2.8 / 20)
SHATTER_PEAK = 10 ** (-4.2 / 20)
# The pickups a little under the explosions, and the outcome's calls level
# with them; the pickups ring in the tune's octaves.
GREEN_PEAK = 10 ** (-7.0 / 20)
YELLOW_PEAK = 10 ** (-10.5 / 20)
PINK_PEAK = 10 ** (-8.5 / 20)
PRAISE_PEAK = 10 ** (-5.5 / 20)
END_PEAK = 10 ** (-4.0 / 20)


def shot():
    dur = 0.13
    n = int(dur * RATE)
    body = np.sin(sweep(560, 120, dur, 2.5)) * env_ad(n, 0.002, 0.03)
    sub = np.sin(sweep(220, 70, dur, 1.5)) * env_ad(n, 0.002, 0.03) * 0.6
    click = lowpass(lowpass(noise(n, 1), 2200), 2200) * env_ad(n, 0.0008, 0.005) * 1.2
    return finish(body + sub + click, fade_out=0.015, peak=SHOT_PEAK)


def fastshot():
    """Brighter than the plain shot: a quicker drop and a short zap between
    the tune's octaves and the 3-6 kHz that tire the ear."""
    dur = 0.11
    n = int(dur * RATE)
    f = glide(480, 140, dur, 3.0)
    ph = 2 * np.pi * np.cumsum(f) / RATE
    body = (np.sin(ph) + 0.15 * np.sin(2 * ph)) * env_ad(n, 0.0015, 0.035)
    zap = bandpass2(noise(n, 2), 1900, 2900) * env_ad(n, 0.001, 0.01) * 2.5
    return finish(soften_peaks(body + zap), fade_out=0.015, peak=FASTSHOT_PEAK)


def fall():
    dur = 1.7
    n = int(dur * RATE)
    t = t_axis(dur)
    u = t / dur
    nz = noise(n, 3)
    centre = 2600 * (1 - u) ** 1.5 + 250
    wh = bandpass2(nz, centre * 0.7, centre * 1.3)
    swell = np.sin(np.pi * np.clip(u, 0, 1)) ** 1.5 * (0.6 + 0.4 * u)
    whistle = np.sin(sweep(1900, 420, dur, 1.3)) * 0.12 * swell
    rumble = lowpass(noise(n, 4), 90) * 3.0 * u ** 2
    return finish((wh * 2.2 + whistle) * swell + rumble * swell, fade_out=0.1)


def crackles(n, seed, count, spread, decay=25.0):
    """Short random clicks scattered over the first `spread` of n samples."""
    rng = np.random.RandomState(seed)
    out = np.zeros(n)
    for _ in range(int(count)):
        i = rng.randint(0, int(n * spread))
        length = min(rng.randint(30, 200), n - i)
        out[i:i + length] += rng.uniform(-1, 1) * np.exp(-np.arange(length) / decay)
    return out


def soften_peaks(x, by_db=PEAK_SOFTENING_DB, ahead=0.0015, release=0.03):
    """Turns the highest peaks down by up to by_db with a smooth gain that
    looks a moment ahead, as a limiter does: no sample is clipped and the
    waveform keeps its shape, but a burst of noise no longer peaks 14 dB
    over its loudness (its peaks add up where several start together)."""
    level = np.abs(x)
    k = max(1, int(ahead * RATE))
    # the highest level within `ahead` on either side
    padded = np.concatenate((np.zeros(k), level, np.zeros(k)))
    near = np.max(np.lib.stride_tricks.sliding_window_view(padded, 2 * k + 1), axis=1)
    threshold = np.max(level) * 10 ** (-by_db / 20)
    wanted = np.minimum(1.0, threshold / np.maximum(near, 1e-12))
    gain = np.empty_like(wanted)
    g, back = 1.0, 1 - np.exp(-1.0 / (release * RATE))
    for i, w in enumerate(wanted):
        g = w if w < g else g + (w - g) * back
        gain[i] = g
    return x * gain


def peaks_headroom(x, peak=EXPLOSION_PEAK):
    """Explosions are mixed with no saturation: their highest peaks are
    softened, never clipped, and their attacks keep their shape. Each starts
    EXPLOSION_ONSET after its file does: a rock hit close to the turret
    explodes in the frame of the shot, and the two attacks, at once, would
    add their peaks."""
    onset = np.zeros(int(EXPLOSION_ONSET * RATE))
    return finish(np.concatenate((onset, soften_peaks(x))), fade_out=0.08, peak=peak)


def explode_crack():
    """A rock bursting: a hard crack, grit held a moment, debris clicking away."""
    dur = 0.55
    n = int(dur * RATE)
    t = t_axis(dur)
    crack = bandpass(noise(n, 11), 900, 5000) * env_ad(n, 0.0005, 0.01) * 0.35
    grit = bandpass(noise(n, 12), 300, 3500) * env_ahd(n, 0.002, 0.1, 0.08) * 1.2
    thump = np.sin(sweep(150, 60, dur, 1.5)) * env_ad(n, 0.002, 0.06) * 0.7
    debris = lowpass(crackles(n, 13, 110, 0.8), 4000) * np.exp(-t / 0.15) * 0.9
    return peaks_headroom(crack + grit + thump + debris)


def explode_boom():
    """A heavy impact: a soft-edged blast with a crunching body, a deep boom
    and a rumble that rolls on. The body (250-700 Hz) carries it on small
    speakers, which play little of the boom."""
    dur = 1.05
    n = int(dur * RATE)
    t = t_axis(dur)
    cut = 120 + 1400 * np.exp(-t / 0.12)
    thud = np.sin(sweep(170, 55, dur, 3.0)) * env_ad(n, 0.001, 0.04) * 0.6
    crunch = lowpass(bandpass2(noise(n, 23), 250, 500), 500) * env_ahd(n, 0.003, 0.09, 0.14) * 8.0
    knock = np.sin(sweep(420, 190, dur, 2.0)) * env_ad(n, 0.002, 0.08) * 0.45
    blast = lowpass(lowpass(noise(n, 21), cut), cut) * env_ahd(n, 0.003, 0.18, 0.2) * 3.0
    boom = np.sin(sweep(80, 40, dur, 1.0)) * env_ad(n, 0.006, 0.25) * 0.7
    roll = 1 + 1.0 * np.exp(-((t - 0.3) / 0.1) ** 2) + 0.6 * np.exp(-((t - 0.52) / 0.08) ** 2)
    rumble = lowpass(lowpass(noise(n, 22), 260), 260) * np.exp(-t / 0.22) * roll * 4.5
    return peaks_headroom(thud + crunch + knock + blast + boom + rumble)


def explode_shatter():
    """A brittle pop: a sharp snap and hiss, then a second burst of ringing
    metal shards, over the tune's octaves and under the 3-6 kHz that tire the
    ear."""
    dur = 0.62
    n = int(dur * RATE)
    t = t_axis(dur)
    snap = bandpass(noise(n, 31), 1500, 6000) * env_ad(n, 0.0003, 0.006) * 0.5
    hiss = bandpass2(noise(n, 32), 1800, 3600) * env_ad(n, 0.001, 0.02) * 1.6
    pop = np.sin(sweep(260, 120, dur, 2.0)) * env_ad(n, 0.001, 0.03) * 0.8
    rng = np.random.RandomState(33)
    shards = np.zeros(n)
    for f in (1960, 2170, 2390, 2620, 2830):
        start = int(rng.uniform(0.12, 0.18) * RATE)
        ring = np.sin(2 * np.pi * f * t[:n - start]) * env_ad(n - start, 0.002, rng.uniform(0.03, 0.07))
        shards[start:] += ring * rng.uniform(0.35, 0.55)
    scatter = bandpass2(noise(n, 34), 1800, 3400) * env_ad(n, 0.12, 0.05) * 1.2
    return peaks_headroom(snap + hiss + pop + shards + scatter, SHATTER_PEAK)


def hit(seed, freq):
    dur = 0.25
    n = int(dur * RATE)
    knock = np.sin(sweep(freq, freq * 0.45, dur, 1.0)) * env_ad(n, 0.001, 0.05)
    grit = bandpass(noise(n, seed), 400, 3000) * env_ad(n, 0.001, 0.025)
    return finish(knock + grit * 0.7)


def chime(notes, step, decay, voice, tail=0.4, peak=PEAK, levels=None):
    dur = step * len(notes) + tail
    buf = np.zeros(int(dur * RATE))
    for i, f in enumerate(notes):
        place(buf, voice(f, dur - i * step, decay) * (levels[i] if levels else 1.0), i * step)
    return finish(buf, fade_out=0.05, peak=peak)


def midi_hz(m):
    return 440.0 * 2 ** ((m - 69) / 12.0)


# The pickups sound over every level's track: their notes are all D, the one
# pitch class in each level's key (F sharp, A, D, G, C and E minor).
PICKUP_PITCH_CLASSES = (2,)


def warm_bell(freq, dur, decay=0.35):
    return tone(freq, dur, ((1, 1.0), (2.0, 0.3), (3.01, 0.08)), decay, 0.002)


def green():
    # warm low bells rising by octaves, the top one soft, under the tune's
    # octaves: life returns; the last bell has rung out before the end
    return chime([midi_hz(m) for m in (50, 62, 74, 62)], 0.07, 0.09, warm_bell, 0.45, GREEN_PEAK, (1.0, 1.0, 0.4, 0.8))


def yellow():
    # bright electric trill, leaping by octaves
    def zap(f, d, decay):
        n = int(d * RATE)
        return band_limited(np.full(n, f), odd_only=True, rolloff=0.7, most=7) * env_ad(n, 0.002, decay) * 0.8
    notes = [midi_hz(m) for m in (86, 98, 86, 98, 110)]
    return chime(notes, 0.045, 0.04, zap, 0.4, YELLOW_PEAK)


def pink():
    # gliding two-voice whoop with a sparkle on top: speed up
    dur = 0.55
    n = int(dur * RATE)
    a = np.sin(sweep(250, 750, dur, 0.5)) * env_ad(n, 0.01, 0.2)
    b = np.sin(sweep(375, 1125, dur, 0.5)) * env_ad(n, 0.01, 0.18) * 0.5
    buf = np.zeros(int(0.8 * RATE))   # room for the whoop and the bell to ring out
    place(buf, a + b, 0.0)
    place(buf, bell(midi_hz(98), 0.3, 0.12) * 0.45, 0.22)
    return finish(buf, fade_out=0.05, peak=PINK_PEAK)


def fanfare(seq, total, bright=0.85):
    buf = np.zeros(int(total * RATE))
    for start, dur, notes, vol in seq:
        for m in notes:
            place(buf, brass(midi_hz(m), dur, bright) * vol, start)
    return buf


def praise():
    # a full C major hit, a quick pentatonic call, and the held chord with
    # bells, played legato: each note's release overlaps the next's attack,
    # so the call has no silent gaps
    seq = [(0.00, 0.52, (60, 64, 67, 72), 1.0),
           (0.46, 0.22, (67, 72), 0.85), (0.62, 0.22, (69, 74), 0.85), (0.78, 0.24, (72, 76), 0.9),
           (0.96, 0.46, (69, 74), 0.85), (1.36, 0.30, (67, 72), 0.85),
           (1.60, 1.0, (60, 64, 67, 72), 0.8)]
    assert all(m % 12 in PRAISE_PITCH_CLASSES for _, _, notes, _ in seq for m in notes)
    buf = fanfare(seq, 2.75)
    t = t_axis(0.6)
    place(buf, np.sin(sweep(110, 55, 0.6, 1.0)) * env_ad(len(t), 0.003, 0.15) * 1.2, 0.0)
    for i, m in enumerate((84, 88, 91, 96)):
        place(buf, bell(midi_hz(m), 1.0, 0.25) * 0.25, 1.60 + i * 0.06)
    return finish(buf, fade_out=0.15, peak=PRAISE_PEAK)


def end():
    seq = [(0.0, 0.38, (67, 62), 0.9), (0.4, 0.38, (65, 61), 0.9), (0.8, 0.38, (64, 60), 0.9),
           (1.2, 1.2, (63, 58, 51), 1.0)]
    buf = fanfare(seq, 2.6, bright=0.7)
    t = t_axis(2.6)
    rumble = lowpass(noise(len(t), 9), 120) * 4 * np.exp(-np.abs(t - 1.3) / 0.6)
    return finish(buf + rumble * 0.5, fade_out=0.3, peak=END_PEAK)


def levelup():
    # a bugle call up the fifths and octaves of C, held on C and G above the
    # accompaniment's register: it sits on the first bar of every next level
    notes = (55, 60, 67, 72, 79, 84)
    chord = (84, 79, 72)
    assert all(m % 12 in LEVELUP_PITCH_CLASSES for m in notes + chord)
    seq = [(i * 0.09, 0.12, (m,), 0.7) for i, m in enumerate(notes)]
    seq.append((0.6, 0.7, chord, 1.0))
    buf = fanfare(seq, 1.45, bright=0.8)
    for i, m in enumerate(notes):
        place(buf, bell(midi_hz(m + 12), 0.5, 0.15) * 0.3, i * 0.09)
    return finish(buf, fade_out=0.12)


SOUNDS = {
    "gun/shot.wav": shot,
    "gun/fastshot.wav": fastshot,
    "asteroids/fall.wav": fall,
    "explosion/explode1.wav": explode_crack,
    "explosion/explode2.wav": explode_boom,
    "explosion/explode3.wav": explode_shatter,
    "explosion/hit1.wav": lambda: hit(44, 300),
    "explosion/hit2.wav": lambda: hit(55, 520),
    "health/green.wav": green,
    "health/yellow.wav": yellow,
    "health/pink.wav": pink,
    "won/praise.wav": praise,
    "over/end.wav": end,
    "levelup/levelup.wav": levelup,
}


def build(out_dir):
    for rel, fn in SOUNDS.items():
        write_wav(os.path.join(out_dir, "sounds", rel), fn())
