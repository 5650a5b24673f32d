#!/usr/bin/python3

# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Packs the cross-built Windows game into its zip.

  package-windows.py --build BUILD/game --source TOP --deps BUILD/deps --version 1.0.0 --out GAME.zip

The zip holds one folder, earthguard-<version>-windows-x86_64/, with
earthguard.exe, images/, sounds/, the library's allegro.cfg naming
patches.cfg beside it, that index with names relative to its own folder, the
freepats patches the music plays (and nothing else of the set), the player's
README.txt, the game's licence, SOURCE.txt (where the source is) and
THIRD-PARTY-NOTICES.txt (what the exe holds of others: the Allegro library,
MinGW-w64's winpthreads). Everything a player's machine reads is in that
folder: no path of the build machine is written anywhere.

Entries are sorted, every folder has its own entry, and all carry the time
of the release's commit (SOURCE_DATE_EPOCH, else the source tree's last git
commit) and fixed permissions, so the same files always give the same zip,
byte for byte.
"""
import argparse
import os
import subprocess
import sys
import time
import zipfile

import mido

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets"))
import makepatches  # noqa: E402

FREEPATS_INDEX = "/etc/timidity/freepats.cfg"
FREEPATS_NOTICE = "/usr/share/doc/freepats/copyright"
MINGW_NOTICE = "/usr/share/doc/mingw-w64-common/copyright"
# Where tools/build-windows.sh keeps the library's licence in its deps folder.
ALLEGRO_LICENCE = os.path.join("share", "doc", "allegro", "license.txt")
GPL2 = "/usr/share/common-licenses/GPL-2"
GPL3 = "/usr/share/common-licenses/GPL-3"
# The game's own licence; the tree's other licences cover files the zip does not hold.
GAME_LICENCE = "GPL-3.0-or-later"
DRUM_CHANNEL = 9
PATCH_FOLDER = "freepats"
# 1980-01-01, the earliest time a zip entry can hold.
EARLIEST_ZIP_TIME = (1980, 1, 1, 0, 0, 0)
# The parts of winpthreads (statically linked into the exe) in Debian's
# copyright file of mingw-w64, and the licence paragraphs they name.
WINPTHREADS_FILES = ("mingw-w64-libraries/winpthreads/",)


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

    # the kicks are the game's own, in its sounds/ beside the index
    index = makepatches.synth_index(relative(melodic, programs),
                                    makepatches.with_own_drums(relative(drums, keys - set(makepatches.OWN_DRUMS))))
    return index, files


def crlf(text):
    """A text file as Windows' own editors expect it."""
    return text.replace("\r\n", "\n").replace("\n", "\r\n").encode()


def read_text(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def zip_time(source):
    """The entries' time: SOURCE_DATE_EPOCH, else the time of the source
    tree's last commit, else the earliest a zip holds; in UTC."""
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if not epoch:
        try:
            epoch = subprocess.run(["git", "-C", source, "log", "-1", "--format=%ct"], capture_output=True,
                                   text=True, check=True).stdout.strip()
        except (OSError, subprocess.CalledProcessError):
            epoch = ""
    if not epoch:
        return EARLIEST_ZIP_TIME
    return max(EARLIEST_ZIP_TIME, tuple(time.gmtime(int(epoch))[:6]))


def debian_copyright(path):
    """Debian's machine-readable copyright file as (files stanzas, licence
    paragraphs): [(files, copyright, licence name, text)], {name: text}."""
    stanzas, licences = [], {}
    for block in read_text(path).split("\n\n"):
        fields, key = {}, None
        for line in block.splitlines():
            if line[:1] in (" ", "\t") and key:
                fields[key] += "\n" + line
            elif ":" in line:
                key, value = line.split(":", 1)
                fields[key] = value.strip()
        if "License" not in fields:
            continue
        name, _, text = fields["License"].partition("\n")
        text = "\n".join("" if l.strip() == "." else l[1:] for l in text.splitlines())
        if "Files" in fields:
            stanzas.append((fields["Files"].split(), fields.get("Copyright", "").replace("\n", " ").split(),
                            name.strip(), text))
        else:
            licences[name.strip()] = text
    return stanzas, licences


def winpthreads_notice(path):
    """The copyright and licence of every part of winpthreads that reaches
    the exe (its tests do not), as Debian's copyright file gives them."""
    stanzas, licences = debian_copyright(path)
    out = []
    for files, holders, name, text in stanzas:
        shipped = [f for f in files if f.startswith(WINPTHREADS_FILES) and "/tests_pthread/" not in f]
        if not shipped:
            continue
        out.append("Files: %s\nCopyright: %s\nLicense: %s\n\n%s\n" % (
            " ".join(shipped), " ".join(holders), name, (text or licences.get(name, "")).rstrip()))
    return "\n".join(out)


def notices(deps):
    """THIRD-PARTY-NOTICES.txt: what the exe holds of others' work."""
    rule = "=" * 72 + "\n"
    return ("earthguard.exe holds, besides the game's own code, these libraries,\n"
            "linked into it statically. Their notices and licences follow.\n\n"
            + rule + "The Allegro library 4.4.3.1 (with Earthguard's mends, patches/ in the\n"
            "game's source) - the giftware licence\n" + rule + "\n"
            + read_text(os.path.join(deps, ALLEGRO_LICENCE)).strip("\n") + "\n\n"
            + rule + "winpthreads, the POSIX threads library of MinGW-w64 - as Debian's\n"
            "mingw-w64 package states its copyright\n" + rule + "\n"
            + winpthreads_notice(MINGW_NOTICE) + "\n"
            + rule + "The GCC runtime libraries (libstdc++, libgcc) - GPL-3.0 with the\n"
            "GCC Runtime Library Exception, which allows them in a program under any\n"
            "licence; the game's own licence is in LICENSES\\.\n" + rule + "\n"
            + rule + "The FreePats instruments in freepats\\ - their notice and licence are\n"
            "in freepats\\README.txt and freepats\\COPYING.txt.\n" + rule)


def source_offer(version):
    """SOURCE.txt: where the game's complete source is."""
    return ("Earthguard %(v)s - source code\n"
            "=============================\n\n"
            "Earthguard is free software under the GNU General Public License,\n"
            "version 3 or later (LICENSES\\GPL-3.0-or-later.txt). Its complete source\n"
            "code - the game, its asset generator, its build scripts and the mends to\n"
            "the Allegro library it is built with - is the release tarball\n\n"
            "    earthguard-%(v)s.tar.xz\n\n"
            "published in the same release folder as this zip, and for as long as\n"
            "the zip is. If you were given the zip without it, ask whoever gave you\n"
            "the zip for the tarball: under the licence they must pass it on too.\n"
            % {"v": version})


def licence_texts(source):
    """The game's licence (from LICENSES/ when the tree has it, else the
    GPL-3.0 text from the build machine) and the patch set's notice and
    licence."""
    texts = {}
    own = os.path.join(source, "LICENSES", GAME_LICENCE + ".txt")
    texts["LICENSES/%s.txt" % GAME_LICENCE] = read_text(own if os.path.exists(own) else GPL3)
    texts[PATCH_FOLDER + "/README.txt"] = (
        "The instrument patches in this folder are from the FreePats project,\n"
        "as packaged by Debian (freepats). Their copyright and licence:\n\n"
        + read_text(FREEPATS_NOTICE)
        + "\nThe GNU General Public License version 2 is in COPYING.txt beside this file.\n")
    texts[PATCH_FOLDER + "/COPYING.txt"] = read_text(GPL2)
    return texts


def contents(build, source, deps, version):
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
    files["SOURCE.txt"] = crlf(source_offer(version))
    files["THIRD-PARTY-NOTICES.txt"] = crlf(notices(deps))
    return files


def folders_of(names):
    """Every folder on the way to each of these files."""
    folders = set()
    for name in names:
        parts = name.split("/")[:-1]
        for i in range(1, len(parts) + 1):
            folders.add("/".join(parts[:i]))
    return folders


def write_zip(out, top, files, stamp):
    tmp = out + ".part"
    with zipfile.ZipFile(tmp, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        names = sorted(set(files) | {f + "/" for f in folders_of(files)} | {""})
        for name in names:
            info = zipfile.ZipInfo(top + "/" + name, stamp)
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
    parser.add_argument("--deps", required=True, help="the cross-built libraries' folder")
    parser.add_argument("--version", required=True)
    parser.add_argument("--out", required=True, help="the zip to write")
    args = parser.parse_args(argv)
    top = "earthguard-%s-windows-x86_64" % args.version
    write_zip(args.out, top, contents(args.build, args.source, args.deps, args.version), zip_time(args.source))
    return 0


if __name__ == "__main__":
    sys.exit(main())
