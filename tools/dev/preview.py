#!/usr/bin/python3

# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""One picture to look the game over: the generated images, and the real game.

    cmake -S . -B build-preview -DEARTHGUARD_TESTS=OFF -DEARTHGUARD_BENCHMARKS=OFF
    cmake --build build-preview --target earthguard_shots
    /usr/bin/python3 tools/dev/preview.py --build build-preview --out preview.png

The top half is a contact sheet of the pictures in BUILD/images: sprites on grey
with magic pink removed, hit boxes, draw offsets and the muzzle; the turret is
turned the way rotate_sprite turns it (clockwise for positive angles, about its
centre). The bottom half is screenshots of the real game in a window, made by
BUILD/earthguard_shots under a private X server: title, start of play, the
turret at both ends and turned fully both ways while firing, a rock of each
size and a landing, a level banner, a busy moment, game over and won, with
enlarged details of the places where the pictures must meet.

    --shots DIR        keep the screenshots (BMP, one per moment) in DIR
    --screenshot FILE  also write the busy moment as an optimised PNG
                       (docs/screenshot.png for the README)
    --assets DIR       the contact sheet only, from DIR/images (no game run)
"""
import argparse
import math
import os
import shutil
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image, ImageDraw, ImageFont

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets"))
from assetgen import geometry as G  # noqa: E402

GREY = (110, 110, 118)
RED, CYAN, YELLOW = (255, 60, 60), (60, 230, 255), (255, 240, 60)


def sprite(path):
    rgb = Image.open(path).convert("RGB")
    a = np.asarray(rgb)
    alpha = np.where((a == G.MAGIC_PINK).all(axis=-1), 0, 255).astype(np.uint8)
    out = rgb.convert("RGBA")
    out.putalpha(Image.fromarray(alpha, "L"))
    return out


def rotated(img, angle):
    """rotate_sprite: turn about the centre; returns image and the offset of its top-left."""
    deg = angle * 360.0 / G.ANGLE_UNITS
    r = img.rotate(-deg, resample=Image.NEAREST, expand=True)
    return r, ((img.width - r.width) / 2.0, (img.height - r.height) / 2.0)


def cross(d, x, y, c, r=3):
    d.line([x - r, y, x + r, y], fill=c)
    d.line([x, y - r, x, y + r], fill=c)


def contact_sheet(assets):
    img_dir = os.path.join(assets, "images")
    S = {n: sprite(os.path.join(img_dir, n + ".pcx")) for n in
         ("ship", "fire", "asteroid_l", "asteriod_m", "asteriod_s", "explosion", "green", "yellow",
          "pink", "won", "gameover")}
    bg = Image.open(os.path.join(img_dir, "background.pcx")).convert("RGBA")
    ins = Image.open(os.path.join(img_dir, "instructions.pcx")).convert("RGBA")
    sheet = Image.new("RGBA", (1300 + 20, 1500), GREY + (255,))
    d = ImageDraw.Draw(sheet)
    f = ImageFont.load_default()
    Z = 2  # zoom of the detail rows

    # asteroids with their hit box, each at its own draw offset, zoomed
    ox, oy = 30, 40
    for i, name in enumerate(("asteroid_l", "asteriod_m", "asteriod_s")):
        dy = G.ASTEROIDS[name][0]
        x0 = ox + i * 110
        s = S[name]
        sheet.alpha_composite(s.resize((s.width * Z, s.height * Z), Image.NEAREST), (x0, oy + dy * Z))
        bx0, by0, bx1, by1 = G.AST_BOX
        d.rectangle([x0 + bx0 * Z, oy + by0 * Z, x0 + (bx1 + 1) * Z - 1, oy + (by1 + 1) * Z - 1], outline=RED)
        cross(d, x0, oy, YELLOW)
        d.text((x0, oy - 30), name, fill=(255, 255, 255), font=f)
    # explosion at (x, 490) with the bar line
    x0 = ox + 340
    s = S["explosion"]
    sheet.alpha_composite(s.resize((s.width * Z, s.height * Z), Image.NEAREST), (x0, oy + 20))
    d.line([x0 - 10, oy + 20 + (G.BAR_TOP - G.LAND_Y) * Z, x0 + 100, oy + 20 + (G.BAR_TOP - G.LAND_Y) * Z], fill=RED)
    cross(d, x0, oy + 20, YELLOW)
    d.text((x0, oy - 30), "explosion @ (x,490); red: bar top", fill=(255, 255, 255), font=f)
    # pickups and the bullet
    for i, name in enumerate(("green", "yellow", "pink")):
        x0 = ox + 560 + i * 70
        s = S[name]
        sheet.alpha_composite(s.resize((48, 48), Image.NEAREST), (x0, oy + 20))
        d.rectangle([x0, oy + 20, x0 + 47, oy + 67], outline=RED)
        d.text((x0, oy - 30), name, fill=(255, 255, 255), font=f)
    s = S["fire"]
    sheet.alpha_composite(s.resize((s.width * 4, s.height * 4), Image.NEAREST), (ox + 800, oy + 20))
    d.text((ox + 790, oy - 30), "fire x4", fill=(255, 255, 255), font=f)

    # turret at the five angles with the muzzle point and a bullet
    ty = 260
    for i, angle in enumerate((-60, -30, 0, 30, 60)):
        px, py = 40 + i * 250, ty
        r, (dx, dy) = rotated(S["ship"], angle)
        big = Image.new("RGBA", (220, 220), (0, 0, 0, 0))
        base = (60, 70)
        big.alpha_composite(r, (int(round(base[0] + dx)), int(round(base[1] + dy))))
        mx, my = G.muzzle(angle)
        big.alpha_composite(S["fire"], (base[0] + mx, base[1] + my))
        bd = ImageDraw.Draw(big)
        bd.rectangle([base[0], base[1], base[0] + G.SHIP_W - 1, base[1] + G.SHIP_H - 1], outline=(200, 200, 200))
        big = big.resize((440, 440), Image.NEAREST)
        sheet.alpha_composite(big.crop((0, 0, 440, 440)).resize((220, 220), Image.NEAREST), (px, py))
        # muzzle and tip marks, drawn at 1:1 coordinates on the sheet
        cross(d, px + base[0] + mx, py + base[1] + my, CYAN)
        tx, tyy = G.rotate_point(*G.barrel_tip(), angle)
        cross(d, px + base[0] + tx, py + base[1] + tyy, YELLOW, 2)
        d.text((px, py - 14), "rotate %d (cyan muzzle, yellow tip)" % angle, fill=(255, 255, 255), font=f)

    # play screen: background, turret along the track, explosions, bar, caption, banner
    play = bg.copy()
    pd = ImageDraw.Draw(play)
    tr = G.driven_track()
    for shipx, angle in ((-48, 30), (100, -20), (260, 0), (420, 40), (592, -60)):
        shipy = tr[shipx]
        r, (dx, dy) = rotated(S["ship"], angle)
        play.alpha_composite(r, (int(round(shipx + dx)), int(round(shipy + dy))))
        mx, my = G.muzzle(angle, shipx, shipy)
        if mx > 0:
            play.alpha_composite(S["fire"], (mx, my))
    for x in (30, 250, 470):
        play.alpha_composite(S["explosion"], (x, G.LAND_Y))
    play.alpha_composite(S["asteroid_l"], (150, 120))
    play.alpha_composite(S["asteriod_m"], (380, 320 + 20))
    play.alpha_composite(S["asteriod_s"], (540, 420 + 30))
    play.alpha_composite(S["green"], (60, 200))
    play.alpha_composite(S["pink"], (200, 280))
    pd.rectangle([0, G.BAR_TOP, 639, 591], fill=(0, 200, 0))
    pd.rectangle([420, G.BAR_TOP, 639, 591], fill=(255, 0, 0))
    pd.text(G.CAPTION_POS, "Earth's Population", fill=(255, 255, 255), font=f)
    pd.text(G.BANNER_POS, "Final Level", fill=(255, 255, 255), font=f)
    sheet.alpha_composite(play, (20, 520))
    end = bg.copy()
    end.alpha_composite(S["gameover"], G.GAMEOVER_POS)
    end.alpha_composite(S["won"], (G.WON_POS[0], G.WON_POS[1] + 170 if G.WON_POS[1] + 170 + 150 < 552 else 360))
    sheet.alpha_composite(end.resize((320, 296)), (680, 520))
    sheet.alpha_composite(ins.resize((320, 296)), (680, 830))
    d.text((680, 505), "game over at (220,200); won shown lower for the sheet", fill=(255, 255, 255), font=f)
    return sheet.convert("RGB").crop((0, 0, sheet.width, 1140))


HERE = os.path.dirname(os.path.abspath(__file__))

# What each screenshot shows, by the name earthguard_shots gives it.
CAPTIONS = {
    "title": "title screen",
    "level1-banner": "Enter: Level 1 banner (held 2 s)",
    "first-frame": "first frame of play",
    "left-end": "turret driven to the left end",
    "right-end": "turret driven to the right end",
    "turned-left-fire": "rotate -60, firing",
    "turned-left-fire-later": "rotate -60, 5 frames on",
    "turned-right-fire": "rotate 60, firing",
    "turned-right-fire-later": "rotate 60, 5 frames on",
    "upright-fire": "rotate 0, firing",
    "rocks-and-explosion": "rocks at y 250, 350, 450; landing at 490",
    "level2-banner": "score 20: Level 2 banner",
    "play": "level 2, busy moment",
    "last-landing": "population 5 -> 0",
    "game-over": "game over over the last frame",
    "won": "score 150: won",
}

# Enlarged details: (shot, crop box, zoom, caption).
DETAILS = [
    ("left-end", (0, 380, 120, 520), 3, "left end on the ground"),
    ("right-end", (520, 390, 640, 530), 3, "right end on the ground"),
    ("turned-left-fire", (220, 300, 330, 400), 3, "-60: bullet at the muzzle"),
    ("turned-right-fire", (275, 300, 385, 400), 3, "60: bullet at the muzzle"),
    ("upright-fire", (255, 270, 350, 360), 3, "0: bullet at the muzzle"),
    ("rocks-and-explosion", (25, 235, 95, 335), 3, "large"),
    ("rocks-and-explosion", (135, 340, 205, 440), 3, "medium"),
    ("rocks-and-explosion", (445, 440, 515, 540), 3, "small"),
    ("rocks-and-explosion", (540, 470, 610, 592), 3, "landing over the bar"),
    ("level2-banner", (230, 225, 390, 280), 3, "banner"),
    ("play", (0, 545, 220, 592), 3, "caption"),
]


def run_shots(build, keep=None):
    """Runs earthguard_shots from the build folder under a private X server;
    returns {name: RGB image} in the order the shots were taken."""
    sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "lib"))
    import harness
    binary = os.path.join(os.path.abspath(build), "earthguard_shots")
    if not os.path.exists(binary):
        sys.exit("no %s: build it with  cmake --build %s --target earthguard_shots" % (binary, build))
    with tempfile.TemporaryDirectory() as tmp, harness.Display() as display:
        out = keep or os.path.join(tmp, "shots")
        os.makedirs(out, exist_ok=True)
        env = display.env(**harness.silent_alsa_env(tmp))
        run = subprocess.run([binary, os.path.abspath(out)], cwd=os.path.abspath(build), env=env,
                             stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=120)
        if run.returncode != 0:
            sys.exit("earthguard_shots failed (%d):\n%s%s" % (run.returncode, run.stdout, run.stderr))
        shots, notes = {}, {}
        for line in run.stdout.splitlines():
            path, _, state = line.partition(" ")
            name = os.path.basename(path)[3:-4]
            with Image.open(path) as im:
                shots[name] = im.convert("RGB")
            notes[name] = state
        return shots, notes


def short_note(state):
    """'shipx=.. shipy=.. rotate=.. score=.. level=.. health=..' in a column's width."""
    v = dict(kv.split("=") for kv in state.split())
    return "turret (%s, %s) rotate %s  score %s level %s pop %s" % (
        v["shipx"], v["shipy"], v["rotate"], v["score"], v["level"], v["health"])


def layout_details(shots, width):
    """Places of the enlarged details, row by row: [(x, y, image, caption)], height."""
    placed, x, y, row_h = [], 10, 0, 0
    for name, box, zoom, caption in DETAILS:
        crop = shots[name].crop(box)
        crop = crop.resize((crop.width * zoom, crop.height * zoom), Image.NEAREST)
        if x + crop.width > width - 10:
            x, y, row_h = 10, y + row_h + 10, 0
        placed.append((x, y, crop, caption))
        x += crop.width + 10
        row_h = max(row_h, crop.height + 14)
    return placed, y + row_h


def game_sheet(shots, notes, width):
    f = ImageFont.load_default()
    cols, tw, th = 4, 320, 296
    rows = (len(shots) + cols - 1) // cols
    grid_h = 30 + rows * (th + 40)
    details, det_h = layout_details(shots, width)
    sheet = Image.new("RGB", (width, grid_h + 24 + det_h + 10), GREY)
    d = ImageDraw.Draw(sheet)
    d.text((10, 8), "The real game in a window, half size (earthguard_shots)", fill=(255, 255, 255), font=f)
    for i, (name, im) in enumerate(shots.items()):
        x = 10 + (i % cols) * (tw + 8)
        y = 30 + (i // cols) * (th + 40)
        sheet.paste(im.resize((tw, th), Image.LANCZOS), (x, y + 28))
        d.text((x, y + 2), CAPTIONS.get(name, name), fill=(255, 255, 255), font=f)
        d.text((x, y + 15), short_note(notes[name]), fill=(200, 200, 210), font=f)
    d.text((10, grid_h), "Details, enlarged", fill=(255, 255, 255), font=f)
    for x, y, crop, caption in details:
        d.text((x, grid_h + 24 + y), caption, fill=(255, 255, 255), font=f)
        sheet.paste(crop, (x, grid_h + 24 + y + 14))
    return sheet


def save_screenshot(img, path):
    """The README's picture. A 256-colour palette spoils the sky's gradients and
    the pickups' colours, and the full-colour PNG, packed as tight as zlib
    goes, is only about 150 KB."""
    folder = os.path.dirname(os.path.abspath(path))
    os.makedirs(folder, exist_ok=True)
    img.convert("RGB").save(path, optimize=True, compress_level=9)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", help="build folder with images/, sounds/ and earthguard_shots")
    ap.add_argument("--assets", help="asset folder for the contact sheet (default: the build folder)")
    ap.add_argument("--out", required=True, help="the PNG to write")
    ap.add_argument("--shots", help="keep the screenshots in this folder")
    ap.add_argument("--screenshot", help="write the busy moment of play here as a small PNG")
    args = ap.parse_args()
    if not args.build and not args.assets:
        ap.error("give --build (sheet and game) or --assets (sheet only)")
    sheet = contact_sheet(args.assets or args.build)
    if args.build:
        if args.shots:
            shutil.rmtree(args.shots, ignore_errors=True)
        shots, notes = run_shots(args.build, args.shots)
        game = game_sheet(shots, notes, sheet.width)
        both = Image.new("RGB", (sheet.width, sheet.height + game.height), GREY)
        both.paste(sheet, (0, 0))
        both.paste(game, (0, sheet.height))
        sheet = both
        if args.screenshot:
            save_screenshot(shots["play"], args.screenshot)
    elif args.screenshot:
        ap.error("--screenshot needs --build")
    sheet.save(args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
