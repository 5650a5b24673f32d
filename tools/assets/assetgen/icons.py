# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Application icon: the turret on the planet under a starry sky."""
import os

import numpy as np
from PIL import Image, ImageDraw

from . import images as I
from .common import fbm, gradient_map

SIZES = (16, 32, 48, 64, 128, 256)
XPM_SIZE = 32


def master(n=512):
    """The icon scene, RGBA, n x n."""
    yy = np.mgrid[0:n, 0:n][0].astype(np.float64) / n
    sky = gradient_map(yy, [(0, (6, 8, 30)), (0.7, (20, 30, 80)), (1, (40, 70, 130))])
    sky += I.starfield(n, n, 5, 160, big=0.3) * 0.9
    # planet: a large arc across the bottom
    pr = n * 1.2
    pcx, pcy = n / 2, n * 0.78 + pr
    planet = I.sphere_rgba((n, n), pcx, pcy, pr, (50, 130, 80), light=(-0.2, -0.95, 0.25), shine=0.1,
                           rim=(150, 230, 170))
    tex = fbm(n, n, 3, octaves=5, base=6)
    planet[..., :3] *= (0.8 + 0.4 * tex)[..., None]
    a = planet[..., 3:4] / 255.0
    img = sky * (1 - a) + planet[..., :3] * a
    scene = Image.fromarray(np.clip(img, 0, 255).astype(np.uint8), "RGB").convert("RGBA")
    # the turret, rendered large with its own drawing code
    ship = I.make_ship_scaled(6)
    sw = int(n * 0.62)
    sh = int(ship.height * sw / ship.width)
    ship = ship.resize((sw, sh), Image.LANCZOS)
    top = int(n * 0.80 + 2 - sh * (I.G.SHIP_CY + I.G.SHIP_BODY_R) / I.G.SHIP_H)
    scene.alpha_composite(ship, ((n - sw) // 2, top))
    # rounded-square mask
    mask = Image.new("L", (n * 2, n * 2), 0)
    ImageDraw.Draw(mask).rounded_rectangle([0, 0, n * 2 - 1, n * 2 - 1], radius=n // 4, fill=255)
    scene.putalpha(mask.resize((n, n), Image.LANCZOS))
    return scene


def write_xpm(img, path, name="earthguard_xpm"):
    """A C-includable XPM of an RGBA image with its exact colours (alpha
    thresholded to 'None'), two characters per pixel when one is not enough."""
    rgba = np.asarray(img.convert("RGBA"))
    opaque = rgba[..., 3] >= 128
    h, w = opaque.shape
    colours = sorted({tuple(int(v) for v in rgba[y, x, :3]) for y in range(h) for x in range(w) if opaque[y, x]})
    chars = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789#$%&*+-=@:;<>"
    cpp = 1 if len(colours) < len(chars) else 2
    codes = [c for c in chars] if cpp == 1 else [a + b for a in chars for b in chars]
    code = {c: codes[i] for i, c in enumerate(colours)}
    none = " " * cpp
    lines = ['"%d %d %d %d",' % (w, h, len(colours) + 1, cpp), '"%s c None",' % none]
    for c in colours:
        lines.append('"%s c #%02X%02X%02X",' % ((code[c],) + c))
    for y in range(h):
        row = "".join(code[tuple(int(v) for v in rgba[y, x, :3])] if opaque[y, x] else none for x in range(w))
        lines.append('"%s"%s' % (row, "," if y < h - 1 else ""))
    with open(path, "w") as f:
        f.write("/* XPM */\nstatic const char *%s[] = {\n" % name)
        f.write("\n".join(lines))
        f.write("\n};\n")


def build(out_dir):
    big = master(512)
    for n in SIZES:
        d = os.path.join(out_dir, "hicolor", "%dx%d" % (n, n), "apps")
        os.makedirs(d, exist_ok=True)
        big.resize((n, n), Image.LANCZOS).save(os.path.join(d, "earthguard.png"), optimize=False)
    big.resize((256, 256), Image.LANCZOS).save(os.path.join(out_dir, "earthguard.ico"),
                                               sizes=[(n, n) for n in SIZES])
    write_xpm(big.resize((XPM_SIZE, XPM_SIZE), Image.LANCZOS), os.path.join(out_dir, "earthguard.xpm"))
