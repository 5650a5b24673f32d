#!/usr/bin/python3

# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Puts together the web build's data folder, its site and the site's zip.

  package-web.py data --assets ASSETS --out DATA
  package-web.py site --game GAME_BUILD --data DATA --source TOP --icons ICONS --version 1.0.0 --out SITE
  package-web.py zip --site SITE --source TOP --version 1.0.0 --out GAME.zip

The data folder is what the game reads in its own folder: images/, sounds/,
the library's allegro.cfg (the desktop's mixer settings) naming patches.cfg
beside it, that index with names relative to its own folder, and the
freepats patches the music plays, each cut to the samples its notes play
(trimpatches.py).

The site is the page (index.html, its style and scripts, the web app
manifest and its icons, the service worker), the game's earthguard.js and
earthguard.wasm, the data in two packages, and the licence texts, the patch
set's among them. earthguard.data holds what the title screen needs: every
image and sound, the tracks and the instruments the title's own track
plays, with an index of those alone; earthguard-music.data the rest of the
instruments and the whole index, which the page loads behind the title. A
package is a little-endian 32-bit length, that many bytes of JSON listing
[[name, size], ...], then the files' bytes in that order. build.js tells the
page and the service worker the build's version, its id (a hash of every
file) and the files' sizes. Beside each file that compresses, NAME.gz and
NAME.br hold it compressed, for a server that sends them
(tools/serve-web.sh); the zip leaves those out. Every URL in the site is
relative. The zip holds one folder, earthguard-<version>-web/, with sorted
entries, one fixed time stamp and fixed permissions, so the same site always
gives the same zip.
"""
import argparse
import gzip
import hashlib
import io
import json
import os
import runpy
import shutil
import struct
import sys
import types

import brotli

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "assets"))
import makepatches  # noqa: E402
import trimpatches  # noqa: E402
from assetgen import icons  # noqa: E402

# The Windows zip's helpers: the patches the music plays, the licence texts
# and the deterministic zip writer.
package_windows = types.SimpleNamespace(**runpy.run_path(os.path.join(HERE, "package-windows.py")))

PAGE_FILES = ("index.html", "earthguard.css", "controls.css", "layout.css", "page.js", "loader.js", "sound.js",
              "audio-worklet.js", "fit.js", "touch.js")
GAME_FILES = ("earthguard.js", "earthguard.wasm")
TITLE_PACKAGE = "earthguard.data"
MUSIC_PACKAGE = "earthguard-music.data"
TITLE_TRACK = "sounds/background/intro.mid"
PATCH_INDEX = "patches.cfg"
ALLEGRO_CFG = "\n".join(["# Read by the graphics and sound library itself, beside the game.", "[sound]",
                         "midi_card = DIGI"] + makepatches.MIXER + ["patches = " + PATCH_INDEX]) + "\n"
# The app's icons, from the generator's master picture.
APP_ICON_SIZES = (192, 512)
MANIFEST = {
    "name": "Earthguard",
    "short_name": "Earthguard",
    "description": "Shoot down the asteroids falling on the planet.",
    "start_url": "./",
    "scope": "./",
    "display": "fullscreen",
    "orientation": "any",
    "background_color": "#000000",
    "theme_color": "#000000",
}
# What a server sends compressed: below this, or already compressed, not.
COMPRESS_FROM = 1024
NOT_COMPRESSED = (".png", ".gz", ".br", ".zip")
# Files the service worker does not keep: itself, the compressed copies.
NOT_CACHED = ("sw.js",)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def data_folder(assets, out):
    if os.path.isdir(out):
        shutil.rmtree(out)
    midi = []
    for folder in ("images", "sounds"):
        for dirpath, _, names in os.walk(os.path.join(assets, folder)):
            for name in names:
                path = os.path.join(dirpath, name)
                target = os.path.join(out, os.path.relpath(path, assets))
                os.makedirs(os.path.dirname(target), exist_ok=True)
                shutil.copyfile(path, target)
                if name.endswith(".mid"):
                    midi.append(path)
    index, patches = package_windows.bundled_patches(package_windows.FREEPATS_INDEX, sorted(midi))
    for name, path in patches.items():
        os.makedirs(os.path.dirname(os.path.join(out, name)), exist_ok=True)
        shutil.copyfile(path, os.path.join(out, name))
    for name, data in trimpatches.cut_patches(index, out, sorted(midi)).items():
        if name in patches:
            write(os.path.join(out, name), data)
    write(os.path.join(out, PATCH_INDEX), index.encode())
    write(os.path.join(out, "allegro.cfg"), ALLEGRO_CFG.encode())


def files_of(folder):
    files = {}
    for dirpath, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(dirpath, name)
            files[os.path.relpath(path, folder).replace(os.sep, "/")] = read(path)
    return files


def title_index(index, present):
    """The index with only the instruments whose files are present."""
    lines = []
    for line in index.splitlines():
        words = line.split("#", 1)[0].split()
        if len(words) >= 2 and words[0].isdigit() and words[1] != "begin_multipatch" and words[1] not in present:
            continue
        lines.append(line)
    return "\n".join(lines) + "\n"


def split_data(data):
    """(title package's files, music package's files) of the data folder."""
    files = files_of(data)
    index = files[PATCH_INDEX].decode()
    instruments = set(trimpatches.read_index(index).values())
    wanted = trimpatches.notes_played([os.path.join(data, TITLE_TRACK)])
    by_number = trimpatches.read_index(index)
    for_title = {by_number[i] for i in wanted if i in by_number}
    title = {n: d for n, d in files.items() if n not in instruments or n in for_title or n.startswith("sounds/")}
    title[PATCH_INDEX] = title_index(index, set(title)).encode()
    music = {n: d for n, d in files.items() if n not in title}
    music[PATCH_INDEX] = files[PATCH_INDEX]
    return title, music


def package(files):
    names = sorted(files)
    listing = json.dumps({"files": [[n, len(files[n])] for n in names]}, separators=(",", ":")).encode()
    return struct.pack("<I", len(listing)) + listing + b"".join(files[n] for n in names)


def compressed(data):
    """(gzip, brotli) of the data, the same bytes on every run."""
    return gzip.compress(data, 9, mtime=0), brotli.compress(data, quality=11)


def png_bytes(image):
    out = io.BytesIO()
    image.save(out, "PNG", optimize=False)
    return out.getvalue()


def build_id(files):
    digest = hashlib.sha256()
    for name in sorted(files):
        digest.update(name.encode() + b"\0" + hashlib.sha256(files[name]).digest())
    return digest.hexdigest()[:16]


def site(game, data, source, icon_folder, version, out):
    if os.path.isdir(out):
        shutil.rmtree(out)
    files = {}
    page = os.path.join(source, "src", "web", "page")
    for name in PAGE_FILES:
        files[name] = read(os.path.join(page, name))
    for name in GAME_FILES:
        files[name] = read(os.path.join(game, name))
    title, music = split_data(data)
    files[TITLE_PACKAGE] = package(title)
    files[MUSIC_PACKAGE] = package(music)
    files["earthguard.png"] = read(os.path.join(icon_folder, "hicolor", "32x32", "apps", "earthguard.png"))
    master = icons.master()
    manifest = dict(MANIFEST, icons=[])
    for n in APP_ICON_SIZES:
        name = "icons/earthguard-%d.png" % n
        files[name] = png_bytes(master.resize((n, n), icons.Image.LANCZOS))
        manifest["icons"].append({"src": name, "sizes": "%dx%d" % (n, n), "type": "image/png", "purpose": "any"})
    files["manifest.webmanifest"] = (json.dumps(manifest, indent=2, sort_keys=True) + "\n").encode()
    for name, text in package_windows.licence_texts(source).items():
        files[name] = text.encode()
    ident = build_id(files)
    sizes = {n: len(d) for n, d in sorted(files.items())}
    build = {"version": version, "id": ident, "sizes": sizes}
    files["build.js"] = ("// The build this site is: written by tools/build/package-web.py.\n"
                         "self.earthguardBuild = %s;\n" % json.dumps(build, sort_keys=True)).encode()
    cached = sorted(n for n in files if n not in NOT_CACHED)
    worker = read(os.path.join(page, "sw.js")).decode()
    files["sw.js"] = worker.replace("@CACHE@", "earthguard-%s-%s" % (version, ident)).replace(
        "@FILES@", json.dumps(cached)).encode()
    for name, blob in files.items():
        write(os.path.join(out, name), blob)
        if len(blob) >= COMPRESS_FROM and not name.endswith(NOT_COMPRESSED):
            gz, br = compressed(blob)
            write(os.path.join(out, name + ".gz"), gz)
            write(os.path.join(out, name + ".br"), br)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    sub = parser.add_subparsers(dest="what", required=True)
    p = sub.add_parser("data")
    p.add_argument("--assets", required=True, help="the folder the asset generator wrote")
    p.add_argument("--out", required=True)
    p = sub.add_parser("site")
    p.add_argument("--game", required=True, help="the web build's folder")
    p.add_argument("--data", required=True, help="the data folder (package-web.py data)")
    p.add_argument("--source", required=True, help="the source tree")
    p.add_argument("--icons", required=True, help="the generator's icon folder")
    p.add_argument("--version", required=True)
    p.add_argument("--out", required=True)
    p = sub.add_parser("zip")
    p.add_argument("--site", required=True)
    p.add_argument("--source", required=True, help="the source tree, whose last commit dates the entries")
    p.add_argument("--version", required=True)
    p.add_argument("--out", required=True)
    args = parser.parse_args(argv)
    if args.what == "data":
        data_folder(args.assets, args.out)
    elif args.what == "site":
        site(args.game, args.data, args.source, args.icons, args.version, args.out)
    else:
        files = {n: d for n, d in files_of(args.site).items() if not n.endswith((".gz", ".br"))}
        package_windows.write_zip(args.out, "earthguard-%s-web" % args.version, files,
                                  package_windows.zip_time(args.source))
    return 0


if __name__ == "__main__":
    sys.exit(main())
