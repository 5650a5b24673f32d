#!/usr/bin/python3

# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Writes the library's config file allegro.cfg and the patch index its
software MIDI synthesiser (DIGMID) reads, translated from a TiMidity index
such as Debian's /etc/timidity/freepats.cfg.

The synthesiser reads a Gravis-style index, not TiMidity's:
- it ignores `dir`, so every patch is written with its absolute path;
- melodic lines are numbered from 1: program P is the line `P+1`;
- drums go between `129 begin_multipatch` and `end_multipatch`, one line per
  drum key with TiMidity's key number (`drumset` and `bank` are unknown to it).
The kicks (keys 35 and 36) are the game's own patches, generated with its
sounds (tools/assets/assetgen/drumpatch.py): freepats' kicks ring at 22-24 Hz, under
what small speakers play. A relative name is read from the index's own
folder, and the game's sounds/ lies beside the index in the build folder and
in the installed game alike.

  makepatches.py --out BUILD_DIR
  makepatches.py --cfg DEST/allegro.cfg --index DEST/patches.cfg \
                 --index-path /usr/share/games/earthguard/patches.cfg
--index-path is the index's path as written into allegro.cfg (for an
installed game whose index ends up elsewhere than where it is written now).
When the TiMidity index is missing, allegro.cfg names no patch set and the
game plays its sound effects without music.
"""
import argparse
import os
import sys

DEFAULT_SOURCE = "/etc/timidity/freepats.cfg"

# The sound device's buffer: 5 fragments of 512 frames, 58 ms at 44.1 kHz,
# where the library's default of 5 x 1024 (116 ms) lets a shot trail its key
# by over 100 ms. Measured through PulseAudio with every core busy, 4 x 512
# (46 ms) broke up every few seconds and 5 x 512 held for ten minutes;
# 256-frame fragments break up even on an idle machine.
SOUND_BUFFER = ["alsa_fragsize = 512", "alsa_numfrags = 5"]

# The mixer, on every platform: cubic interpolation (the synthesiser plays its
# patches at every pitch, and the plainer modes alias and overshoot), 16
# voices for the sound effects (shots, explosions, pickups, the falling
# rocks of the last levels and the level-up call together, with room, and
# the one silent voice the game's sound watch keeps looping; a voice taken
# for a new sound cuts the old one short) and 32 for the music, so
# the densest track never steals a note. The volumes are set by the game
# itself (src/mix.cpp), not here.
MIXER = ["quality = 2", "digi_voices = 16", "midi_voices = 32"]


def parse_timidity(text, base):
    """(melodic, drums): lists of (number, absolute path, options) from a
    TiMidity index; `dir` lines set the folder of the relative names."""
    melodic, drums = [], []
    folder, section = base, melodic
    for raw in text.splitlines():
        words = raw.split("#", 1)[0].split()
        if not words:
            continue
        if words[0] == "dir" and len(words) > 1:
            folder = os.path.join(base, words[1])
        elif words[0] == "drumset":
            section = drums
        elif words[0] == "bank":
            section = melodic
        elif words[0].isdigit() and len(words) > 1:
            name = words[1]
            if not name.endswith(".pat"):
                name += ".pat"
            section.append((int(words[0]), os.path.normpath(os.path.join(folder, name)), words[2:]))
    return melodic, drums


# drum key -> the game's own patch, relative to the index's folder
OWN_DRUMS = {35: "sounds/drums/kick35.pat", 36: "sounds/drums/kick36.pat"}


def with_own_drums(drums):
    """The drum section with the game's own patches in place of freepats'."""
    kept = [(key, path, options) for key, path, options in drums if key not in OWN_DRUMS]
    return sorted(kept + [(key, path, []) for key, path in OWN_DRUMS.items()])


def synth_index(melodic, drums):
    lines = ["# Patch index for the library's software MIDI synthesiser."]
    lines += ["%d %s" % (number + 1, path) for number, path, _ in melodic if 0 <= number < 128]
    if drums:
        lines.append("129 begin_multipatch")
        lines += ["%d %s" % (key, path) for key, path, _ in drums if 0 <= key < 128]
        lines.append("end_multipatch")
    return "\n".join(lines) + "\n"


def write(path, text):
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--out", help="folder for allegro.cfg and patches.cfg")
    parser.add_argument("--cfg", help="where to write allegro.cfg")
    parser.add_argument("--index", help="where to write the patch index")
    parser.add_argument("--index-path", help="the index's path as allegro.cfg names it")
    parser.add_argument("--source", default=DEFAULT_SOURCE, help="TiMidity index to translate")
    args = parser.parse_args(argv)
    if not (args.out or (args.cfg and args.index)):
        parser.error("give --out, or --cfg and --index")
    cfg = args.cfg or os.path.join(args.out, "allegro.cfg")
    index = args.index or os.path.join(args.out, "patches.cfg")
    named = args.index_path or os.path.abspath(index)

    settings = ["# Read by the graphics and sound library itself, beside the game.", "[sound]"]
    settings += SOUND_BUFFER + MIXER
    if os.path.exists(args.source):
        with open(args.source) as f:
            melodic, drums = parse_timidity(f.read(), os.path.dirname(os.path.abspath(args.source)))
        write(index, synth_index(melodic, with_own_drums(drums)))
        settings.append("patches = %s" % named)
    else:
        print("makepatches: %s not found (install freepats): the game will have no music"
              % args.source, file=sys.stderr)
    write(cfg, "\n".join(settings) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
