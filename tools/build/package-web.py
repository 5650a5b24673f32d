#!/usr/bin/python3

# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Puts together the web build's data folder, its site and the site's zip.

  package-web.py data --assets ASSETS --out DATA
  package-web.py site --game GAME_BUILD --source TOP --out SITE
  package-web.py zip --site SITE --version 1.0.0 --out GAME.zip

The data folder is what the game reads in its own folder, packed into
earthguard.data: images/, sounds/, the library's allegro.cfg naming
patches.cfg beside it, that index with names relative to its own folder and
the freepats patches the music plays (as for the Windows zip). The site is
the page (index.html, its style, script and icon), the game's earthguard.js,
earthguard.wasm and earthguard.data, and the licence texts, the patch set's
among them. Every URL in it is relative. The zip holds one folder,
earthguard-<version>-web/, with sorted entries, one fixed time stamp and
fixed permissions, so the same site always gives the same zip.
"""
import argparse
import hashlib
import os
import re
import runpy
import shutil
import sys
import types
import uuid

# The Windows zip's helpers: the patches the music plays, the licence texts
# and the deterministic zip writer.
package_windows = types.SimpleNamespace(**runpy.run_path(
    os.path.join(os.path.dirname(os.path.abspath(__file__)), "package-windows.py")))

PAGE_FILES = ("index.html", "earthguard.css", "page.js", "layout.css", "fit.js", "touch.js")
GAME_FILES = ("earthguard.js", "earthguard.wasm", "earthguard.data")
ALLEGRO_CFG = ("# Read by the graphics and sound library itself, beside the game.\n"
               "[sound]\nmidi_card = DIGI\npatches = patches.cfg\n")


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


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
    write(os.path.join(out, "patches.cfg"), index.encode())
    write(os.path.join(out, "allegro.cfg"), ALLEGRO_CFG.encode())


# Emscripten's file packager names each build of the data with a random
# UUID (a key for its optional IndexedDB cache, which the page does not
# use); a UUID drawn from the data's own hash keeps two builds the same.
# Whatever a packager puts there is replaced the same way.
PACKAGE_UUID = re.compile(rb'"package_uuid":\s*"[^"]*"')


def with_fixed_package_uuid(script, data):
    fixed = uuid.UUID(bytes=hashlib.sha256(data).digest()[:16], version=4)
    return PACKAGE_UUID.sub(b'"package_uuid":"%s"' % str(fixed).encode(), script)


def site(game, source, icon, out):
    if os.path.isdir(out):
        shutil.rmtree(out)
    os.makedirs(out)
    for name in PAGE_FILES:
        shutil.copyfile(os.path.join(source, "src", "web", "page", name), os.path.join(out, name))
    for name in GAME_FILES:
        shutil.copyfile(os.path.join(game, name), os.path.join(out, name))
    with open(os.path.join(game, "earthguard.js"), "rb") as f:
        script = f.read()
    with open(os.path.join(game, "earthguard.data"), "rb") as f:
        data = f.read()
    write(os.path.join(out, "earthguard.js"), with_fixed_package_uuid(script, data))
    shutil.copyfile(icon, os.path.join(out, "earthguard.png"))
    for name, text in package_windows.licence_texts(source).items():
        write(os.path.join(out, name), text.encode())


def files_of(folder):
    files = {}
    for dirpath, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(dirpath, name)
            with open(path, "rb") as f:
                files[os.path.relpath(path, folder).replace(os.sep, "/")] = f.read()
    return files


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    sub = parser.add_subparsers(dest="what", required=True)
    p = sub.add_parser("data")
    p.add_argument("--assets", required=True, help="the folder the asset generator wrote")
    p.add_argument("--out", required=True)
    p = sub.add_parser("site")
    p.add_argument("--game", required=True, help="the web build's folder")
    p.add_argument("--source", required=True, help="the source tree")
    p.add_argument("--icon", required=True, help="the game's icon, as PNG")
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
        site(args.game, args.source, args.icon, args.out)
    else:
        package_windows.write_zip(args.out, "earthguard-%s-web" % args.version, files_of(args.site),
                                  package_windows.zip_time(args.source))
    return 0


if __name__ == "__main__":
    sys.exit(main())
