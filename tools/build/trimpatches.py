#!/usr/bin/python3

# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Cuts the music's instruments down to the samples its tracks play.

A GUS patch (.pat) holds several samples, each for a range of pitches; the
library's synthesiser (DIGMID) plays a note on every sample whose range holds
the note's pitch (at most five), or, where none does, on the one whose range
comes nearest. The tracks play only some notes of each instrument, so most of
a patch's samples are never heard. This module picks, for every note the
tracks play, the samples the synthesiser picks for it, and writes each patch
with those samples alone, in their order and byte for byte: the synthesiser
then chooses the same sample for each of those notes, and every note sounds
as with the whole patch. tests/assets/test_web_instruments.py renders every
track both ways through the library and compares them.

  trimpatches.py --index patches.cfg --folder DIR --out OUT MIDI...

reads the synthesiser's index (as tools/assets/makepatches.py writes it),
whose relative names are read from DIR, and writes the cut patches to OUT
under the same relative names, with the index beside them.
"""
import argparse
import os
import struct
import sys

import mido
import numpy

DRUM_CHANNEL = 9
CHANNELS = 16
# The synthesiser's percussion: instrument 128 + key, always played at this note.
DRUM_BASE = 128
DRUM_NOTE = 60
# A MIDI channel's pitch bend at rest, and one semitone of the synthesiser's bend.
BEND_CENTRE = 0x2000
SEMITONE_BEND = 0x1000
RESET_CONTROLLERS = 121
# A note starts on at most this many samples whose range holds it.
MAX_MATCHES = 5

# The patch file's layout: the header, then each sample's 96-byte header
# followed by its data.
HEADER_BYTES = 239
SAMPLE_HEADER_BYTES = 96
WAVEFORMS_AT = 85     # 16-bit count of samples in the file's header
DATA_SIZE_AT = 89     # 32-bit sizes of what follows, in the file, the
INSTRUMENT_SIZE_AT = 147  # instrument and the layer headers
LAYER_SIZE_AT = 194
SAMPLES_AT = 198      # the byte the synthesiser reads the count from
MAGIC = b"GF1PATCH110\0"


def frequency_table():
    """The synthesiser's pitch of each note in mHz, worked out as it does:
    from A10 = 14080 Hz down, in single precision, a semitone at a time."""
    table = [0] * 130
    table[129] = 14080000
    f = numpy.float32(table[129])
    for note in range(128, -1, -1):
        f = numpy.float32(float(f) / 2.0 ** (1.0 / 12.0))
        table[note] = int(f)
    return table


FREQUENCIES = frequency_table()


def corrected_note(note, bend):
    """The note and bend the MIDI player hands the synthesiser: a MIDI bend
    of ±2 semitones as whole notes and a bend under one semitone up."""
    if bend == BEND_CENTRE:
        return note
    bend -= BEND_CENTRE
    while bend < 0:
        note -= 1
        bend += SEMITONE_BEND
    while bend >= SEMITONE_BEND:
        note += 1
        bend -= SEMITONE_BEND
    return note


def notes_played(midi_paths):
    """{instrument: set of notes} the tracks start: instruments 0-127 by
    program, 128 + key for the drums (always note 60). Each track is read
    twice over, the second time going on from the state the first left, as
    a looping track does; a note in the tick of a bend counts with the bend
    before it and after it, as the player applies a new bend once per tick."""
    played = {}
    for path in midi_paths:
        programs = [0] * CHANNELS
        bends = [BEND_CENTRE] * CHANNELS
        before = [BEND_CENTRE] * CHANNELS
        for _ in range(2):
            for message in mido.MidiFile(path):
                if message.time > 0:
                    before = list(bends)
                channel = getattr(message, "channel", None)
                if message.type == "program_change":
                    programs[channel] = message.program
                elif message.type == "pitchwheel":
                    bends[channel] = message.pitch + BEND_CENTRE
                elif message.type == "control_change" and message.control == RESET_CONTROLLERS:
                    bends[channel] = BEND_CENTRE
                elif message.type == "note_on" and message.velocity > 0:
                    if channel == DRUM_CHANNEL:
                        played.setdefault(DRUM_BASE + message.note, set()).add(DRUM_NOTE)
                    else:
                        notes = played.setdefault(programs[channel], set())
                        for bend in {bends[channel], before[channel]}:
                            notes.add(corrected_note(message.note, bend))
    return played


class Patch:
    """A GUS patch as its header and its samples: (96-byte header, data)."""

    def __init__(self, data):
        if data[:len(MAGIC)] != MAGIC:
            raise ValueError("not a GUS patch")
        self.header = data[:HEADER_BYTES]
        self.samples = []
        at = HEADER_BYTES
        for _ in range(data[SAMPLES_AT]):
            header = data[at:at + SAMPLE_HEADER_BYTES]
            length = struct.unpack_from("<i", header, 8)[0]
            start = at + SAMPLE_HEADER_BYTES
            self.samples.append((header, data[start:start + length]))
            at = start + length

    def ranges(self):
        """(low, high) pitch in mHz of each sample."""
        return [struct.unpack_from("<ii", header, 22) for header, _ in self.samples]

    def chosen(self, note):
        """The samples the synthesiser starts for a note, by index."""
        if len(self.samples) == 1:
            return [0]
        pitch = FREQUENCIES[note]
        matches, best, best_diff = [], None, None
        for i, (low, high) in enumerate(self.ranges()):
            if low <= pitch <= high:
                matches.append(i)
                if len(matches) == MAX_MATCHES:
                    break
            else:
                diff = min(abs(pitch - low), abs(pitch - high))
                if best_diff is None or diff < best_diff:
                    best, best_diff = i, diff
        if matches:
            return matches
        return [best] if best is not None else []

    def cut(self, kept):
        """The patch's bytes with only these samples, in their order; the
        counts and sizes in the headers follow."""
        samples = [self.samples[i] for i in sorted(kept)]
        removed = sum(len(h) + len(d) for i, (h, d) in enumerate(self.samples) if i not in kept)
        header = bytearray(self.header)
        struct.pack_into("<H", header, WAVEFORMS_AT, len(samples))
        header[SAMPLES_AT] = len(samples)
        for at in (DATA_SIZE_AT, INSTRUMENT_SIZE_AT, LAYER_SIZE_AT):
            size = struct.unpack_from("<I", header, at)[0]
            struct.pack_into("<I", header, at, max(0, size - removed))
        return bytes(header) + b"".join(h + d for h, d in samples)


def cut_patch(data, notes):
    """A patch's bytes with only the samples these notes play."""
    patch = Patch(data)
    kept = set()
    for note in notes:
        kept.update(patch.chosen(note))
    return patch.cut(kept)


def read_index(text):
    """{instrument: relative name} of the synthesiser's index: melodic lines
    numbered from 1, the drums by key between begin_ and end_multipatch."""
    named, drums = {}, False
    for line in text.splitlines():
        words = line.split("#", 1)[0].split()
        if len(words) < 2 or not words[0].isdigit():
            if words[:1] == ["end_multipatch"]:
                drums = False
            continue
        if words[1] == "begin_multipatch":
            drums = True
            continue
        number = int(words[0])
        named[DRUM_BASE + number if drums else number - 1] = words[1]
    return named


def cut_patches(index_text, folder, midi_paths):
    """{relative name: cut bytes} of every patch the tracks play."""
    played = notes_played(midi_paths)
    cut = {}
    for instrument, name in read_index(index_text).items():
        if instrument not in played:
            continue
        with open(os.path.join(folder, name), "rb") as f:
            data = f.read()
        notes = played[instrument] | cut.get(name, (None, set()))[1]
        cut[name] = (cut_patch(data, notes), notes)
    return {name: data for name, (data, _) in cut.items()}


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--index", required=True, help="the synthesiser's patch index")
    parser.add_argument("--folder", required=True, help="the folder the index's names are relative to")
    parser.add_argument("--out", required=True, help="where the cut patches and the index go")
    parser.add_argument("midi", nargs="+", help="the tracks")
    args = parser.parse_args(argv)
    with open(args.index) as f:
        text = f.read()
    for name, data in cut_patches(text, args.folder, args.midi).items():
        if os.path.isabs(name):
            parser.error("%s: the index's names must be relative to its folder" % name)
        path = os.path.join(args.out, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    with open(os.path.join(args.out, os.path.basename(args.index)), "w") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
