#!/usr/bin/python3

# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Packs the cross-built Windows game into its zip.

  package-windows.py --build BUILD/game --source TOP --version 1.0.0 --out GAME.zip

The zip holds one folder, earthguard-<version>-windows-x86_64/, with
earthguard.exe, images/, sounds/, the library's allegro.cfg naming
patches.cfg beside it, that index with names relative to its own folder, the
freepats patches the music plays (and nothing else of the set), the player's
README.txt and the licence texts. Everything a player's machine reads is in
that folder: no path of the build machine is written anywhere.

Entries are sorted and carry one fixed time stamp and fixed permissions, so
the same files always give the same zip, byte for byte.
"""
import argparse
import os
import sys
import zipfile

import mido

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import makepatches  # noqa: E402

FREEPATS_INDEX = "/etc/timidity/freepats.cfg"
FREEPATS_NOTICE = "/usr/share/doc/freepats/copyright"
GPL2 = "/usr/share/common-licenses/GPL-2"
GPL3 = "/usr/share/common-licenses/GPL-3"
DRUM_CHANNEL = 9
PATCH_FOLDER = "freepats"
# 1980-01-01, the earliest time a zip entry can hold.
ZIP_TIME = (1980, 1, 1, 0, 0, 0)


def instruments_played(paths):
    """(programs, drum keys) that sound in these MIDI files: a program counts
    when a note is played with it, channels start on program 0."""
    programs, drums = set(), set()
    for path in paths:
        current = [0] * 16
        for message in mido.MidiFile(path):
            if message.type == "program_change":
                current[message.channel] = message.program
            elif message.type == "note_on" and message.velocity > 0:
                if message.channel == DRUM_CHANNEL:
                    drums.add(message.note)
                else:
                    programs.add(current[message.channel])
    return programs, drums


def bundled_patches(source_index, midi_files):
    """(index text, {name in the zip: patch file}) for the patches the music
    uses, named relative to the index's own folder."""
    with open(source_index) as f:
        melodic, drums = makepatches.parse_timidity(f.read(), os.path.dirname(source_index))
    programs, keys = instruments_played(midi_files)
    root = os.path.commonpath([path for _, path, _ in melodic + drums])
    files = {}

    def relative(entries, wanted):
        out = []
        for number, path, options in entries:
            if number in wanted and os.path.exists(path):
                name = PATCH_FOLDER + "/" + os.path.relpath(path, root).replace(os.sep, "/")
                files[name] = path
                out.append((number, name, options))
        return out

    index = makepatches.synth_index(relative(melodic, programs), relative(drums, keys))
    return index, files


def crlf(text):
    """A text file as Windows' own editors expect it."""
    return text.replace("\r\n", "\n").replace("\n", "\r\n").encode()


def read_text(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def licence_texts(source):
    """The game's licence (LICENSES/ when the tree has it, else the GPL-3.0
    text from the build machine) and the patch set's notice and licence."""
    texts = {}
    licenses = os.path.join(source, "LICENSES")
    if os.path.isdir(licenses):
        for name in sorted(os.listdir(licenses)):
            texts["LICENSES/" + os.path.splitext(name)[0] + ".txt"] = read_text(os.path.join(licenses, name))
    else:
        texts["LICENSES/GPL-3.0-or-later.txt"] = read_text(GPL3)
    texts[PATCH_FOLDER + "/README.txt"] = (
        "The instrument patches in this folder are from the FreePats project,\n"
        "as packaged by Debian (freepats). Their copyright and licence:\n\n"
        + read_text(FREEPATS_NOTICE)
        + "\nThe GNU General Public License version 2 is in COPYING.txt beside this file.\n")
    texts[PATCH_FOLDER + "/COPYING.txt"] = read_text(GPL2)
    return texts


def contents(build, source):
    """{name in the zip folder: bytes}."""
    files = {}
    with open(os.path.join(build, "earthguard.exe"), "rb") as f:
        files["earthguard.exe"] = f.read()
    midi = []
    for folder in ("images", "sounds"):
        for dirpath, _, names in os.walk(os.path.join(build, folder)):
            for name in names:
                path = os.path.join(dirpath, name)
                with open(path, "rb") as f:
                    files[os.path.relpath(path, build).replace(os.sep, "/")] = f.read()
                if name.endswith(".mid"):
                    midi.append(path)
    index, patches = bundled_patches(FREEPATS_INDEX, sorted(midi))
    for name, path in patches.items():
        with open(path, "rb") as f:
            files[name] = f.read()
    files["patches.cfg"] = crlf(index)
    # The library's own synthesiser plays the music with the patches beside
    # the game, as on Linux; left to choose, it would take a Windows MIDI
    # device first, which sounds different and leaves the patches unused.
    files["allegro.cfg"] = crlf("# Read by the graphics and sound library itself, beside the game.\n"
                                "[sound]\nmidi_card = DIGI\n" + "".join(line + "\n" for line in makepatches.MIXER) +
                                "patches = patches.cfg\n")
    files["README.txt"] = crlf(read_text(os.path.join(source, "packaging", "windows", "README.txt")))
    for name, text in licence_texts(source).items():
        files[name] = crlf(text)
    return files


def write_zip(out, top, files):
    tmp = out + ".part"
    with zipfile.ZipFile(tmp, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        folders = sorted({os.path.dirname(name) for name in files} - {""})
        names = sorted(set(files) | {f + "/" for f in folders} | {""})
        for name in names:
            info = zipfile.ZipInfo(top + "/" + name, ZIP_TIME)
            info.create_system = 3  # Unix, so the permissions below are read
            if name.endswith("/") or name == "":
                info.external_attr = (0o40755 << 16) | 0x10
                z.writestr(info, b"")
            else:
                info.external_attr = 0o100644 << 16
                info.compress_type = zipfile.ZIP_DEFLATED
                z.writestr(info, files[name], compresslevel=9)
    os.replace(tmp, out)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", required=True, help="the cross-build's folder")
    parser.add_argument("--source", required=True, help="the source tree")
    parser.add_argument("--version", required=True)
    parser.add_argument("--out", required=True, help="the zip to write")
    args = parser.parse_args(argv)
    top = "earthguard-%s-windows-x86_64" % args.version
    write_zip(args.out, top, contents(args.build, args.source))
    return 0


if __name__ == "__main__":
    sys.exit(main())
