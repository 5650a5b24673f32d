#!/usr/bin/python3

# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Write every picture, sound, music track and drum patch of Earthguard into an asset tree.

    /usr/bin/python3 tools/assets/makeassets.py --out DIR [--icons ICONDIR]

Output is deterministic: the same code always writes the same bytes.
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from assetgen import images, sounds, music, drumpatch, icons  # noqa: E402


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--out", help="directory that receives images/ and sounds/")
    ap.add_argument("--icons", help="directory that receives the application icon files")
    args = ap.parse_args(argv)
    if not args.out and not args.icons:
        ap.error("give --out and/or --icons")
    if args.out:
        images.build(args.out)
        sounds.build(args.out)
        music.build(args.out)
        drumpatch.build(args.out)
    if args.icons:
        icons.build(args.icons)
    return 0


if __name__ == "__main__":
    sys.exit(main())
