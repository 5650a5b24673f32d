#!/usr/bin/python3
"""Contact sheet of the generated pictures with hit boxes and draw offsets.

    /usr/bin/python3 tools/preview.py --assets DIR --out sheet.png

Sprites are shown on grey with magic pink removed; the turret is turned the way
rotate_sprite turns it (clockwise for positive angles, about its centre).
"""
import argparse
import math
import os
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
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


def track():
    seen = {}
    for direction in (-1, 1):
        x, y = 260, 300
        seen[x] = y
        while (x > -48) if direction < 0 else (x < 592):
            if direction < 0:
                x -= 2
                y += x <= 180
                y -= (y > 300 and x > 340)
            else:
                y += x > 340
                y -= (y > 300 and x < 200)
                x += 2
            seen[x] = y
    return seen


def cross(d, x, y, c, r=3):
    d.line([x - r, y, x + r, y], fill=c)
    d.line([x, y - r, x, y + r], fill=c)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--assets", required=True)
    ap.add_argument("--out", required=True)
    args = ap.parse_args()
    img_dir = os.path.join(args.assets, "images")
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
    tr = track()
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
    sheet.convert("RGB").save(args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
