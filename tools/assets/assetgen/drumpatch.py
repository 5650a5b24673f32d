# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The music's own kick drums, as Gravis patches for the library's software
synthesiser (tools/assets/makepatches.py maps them to drum keys 35 and 36).

freepats' two kicks ring at 22 and 24 Hz with almost nothing between 60 and
150 Hz, where laptop and phone speakers still play; these put their weight
there: a body gliding down to 68 or 62 Hz, its second harmonic, and a short
beater click, decaying in a quarter of a second.
"""
import os
import struct

import numpy as np

from .sounds import RATE, env_ad, noise, bandpass, sweep, t_axis

# key -> (body's start and end frequency, Hz; decay, s)
KICKS = {35: (140.0, 62.0, 0.15), 36: (160.0, 68.0, 0.12)}
LENGTH = 0.42          # s
PEAK = 0.89            # of full scale
PATCH_FOLDER = "sounds/drums"


def patch_name(key):
    return "%s/kick%d.pat" % (PATCH_FOLDER, key)


def kick(start_hz, end_hz, decay):
    n = int(LENGTH * RATE)
    phase = sweep(start_hz, end_hz, 0.09, curve=3.0)
    phase = np.concatenate((phase, phase[-1] + 2 * np.pi * end_hz * np.arange(1, n - phase.size + 1) / RATE))
    body = np.sin(phase) * env_ad(n, 0.002, decay)
    second = 0.3 * np.sin(2 * phase) * env_ad(n, 0.001, decay * 0.45)
    click = bandpass(noise(n, 35), 800.0, 4000.0) * env_ad(n, 0.0005, 0.004) * 1.2
    x = body + second + click
    fade = np.clip((LENGTH - t_axis(LENGTH)) / 0.03, 0, 1)     # no step at the end of the sample
    x = x * fade
    return x / np.max(np.abs(x)) * PEAK


def key_millihertz(key):
    """A key's frequency in the patch format's units, as the synthesiser's own
    table has it: at this root the patch plays at its own rate."""
    return int(round(440000.0 * 2 ** ((key - 69) / 12.0)))


def gus_patch(samples, key, name):
    """One 16-bit, unlooped, one-shot layer in the GF1 patch format."""
    data = np.round(samples * 32767).astype("<i2").tobytes()
    header = b"GF1PATCH110\0ID#000002\0" + name.encode().ljust(60, b"\0")[:60]
    header += struct.pack("<BBBHHI", 1, 14, 0, 1, 127, len(data)) + b"\0" * 36
    instrument = struct.pack("<H16sIB", 0, name.encode()[:16], len(data), 1) + b"\0" * 40
    layer = struct.pack("<BBIB", 0, 0, len(data), 1) + b"\0" * 40
    root = key_millihertz(key)
    sample = struct.pack("<7sBIIIHIIIHB", name.encode()[:7], 0, len(data), 0, len(data), RATE,
                         key_millihertz(0), key_millihertz(127), root, 0, 7)
    sample += bytes(6) + bytes(6)          # no envelope: the sample is played through once
    sample += bytes(6)                     # no tremolo, no vibrato
    sample += struct.pack("<BHH", 0x01, 60, 1024) + b"\0" * 36   # 16-bit signed, no loop
    return header + instrument + layer + sample + data


def build(out_dir):
    for key, (start, end, decay) in sorted(KICKS.items()):
        path = os.path.join(out_dir, patch_name(key))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(gus_patch(kick(start, end, decay), key, "Kick %d" % key))
