# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Pictures of the game: sprites on magic pink, and the two full-window pictures."""
import math
import os

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

from . import geometry as G
from .common import (SS, canvas, downsample, to_sprite, opaque, save_pcx, fbm, radial,
                     gradient_map, from_float, font, glow_text)

FIRE_STOPS = [(0.0, (60, 8, 4)), (0.25, (150, 30, 8)), (0.5, (235, 110, 20)),
              (0.75, (255, 200, 70)), (1.0, (255, 250, 215))]


# --- building blocks ------------------------------------------------------------

def sphere_rgba(size, cx, cy, r, base, light=(-0.55, -0.65, 0.52), shine=0.7, rim=None):
    """A lit ball as an RGBA array of shape (size[1], size[0], 4)."""
    w, h = size
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float64)
    nx = (xx + 0.5 - cx) / r
    ny = (yy + 0.5 - cy) / r
    d2 = nx * nx + ny * ny
    inside = d2 <= 1.0
    nz = np.sqrt(np.clip(1.0 - d2, 0.0, 1.0))
    L = np.array(light) / np.linalg.norm(light)
    lam = np.clip(nx * L[0] + ny * L[1] + nz * L[2], 0.0, 1.0)
    # Blinn highlight towards the viewer.
    H = L + np.array([0.0, 0.0, 1.0])
    H /= np.linalg.norm(H)
    sp = np.clip(nx * H[0] + ny * H[1] + nz * H[2], 0.0, 1.0) ** 40 * shine
    col = np.asarray(base, dtype=np.float64) * (0.22 + 0.9 * lam[..., None]) + 255.0 * sp[..., None]
    if rim is not None:
        edge = np.clip((np.sqrt(d2) - 0.82) / 0.18, 0.0, 1.0) ** 2
        col = col * (1 - 0.6 * edge[..., None]) + np.asarray(rim, dtype=np.float64) * 0.6 * edge[..., None]
    out = np.zeros((h, w, 4), dtype=np.float64)
    out[..., :3] = np.clip(col, 0, 255)
    out[..., 3] = inside * 255.0
    return out


def rgba_image(arr):
    return Image.fromarray(np.clip(arr, 0, 255).astype(np.uint8), "RGBA")


def starfield(w, h, seed, count, big=0.04):
    """Additive star layer as a float RGB array."""
    rng = np.random.RandomState(seed)
    out = np.zeros((h, w, 3), dtype=np.float64)
    tints = np.array([(255, 255, 255), (200, 215, 255), (255, 235, 200), (255, 210, 190),
                      (190, 230, 255)], dtype=np.float64)
    xs = rng.randint(0, w, count)
    ys = rng.randint(0, h, count)
    br = rng.rand(count) ** 2.2
    tint = tints[rng.randint(0, len(tints), count)]
    bigs = rng.rand(count) < big
    for x, y, b, t, g in zip(xs, ys, br, tint, bigs):
        out[y, x] += t * (0.25 + 0.75 * b)
        if g:
            for dx, dy, f in ((1, 0, .45), (-1, 0, .45), (0, 1, .45), (0, -1, .45),
                              (2, 0, .15), (-2, 0, .15), (0, 2, .15), (0, -2, .15)):
                if 0 <= x + dx < w and 0 <= y + dy < h:
                    out[y + dy, x + dx] += t * f * (0.6 + 0.4 * b)
    return out


def nebula(w, h, seed, c1, c2, strength):
    n1 = fbm(w, h, seed, octaves=6, base=3)
    n2 = fbm(w, h, seed + 1, octaves=5, base=5)
    a = np.clip((n1 - 0.45) * 2.2, 0, 1) ** 1.6
    b = np.clip((n2 - 0.5) * 2.5, 0, 1) ** 2
    return (a[..., None] * np.asarray(c1) + b[..., None] * np.asarray(c2)) * strength


def space(w, h, seed, banner_hole=None):
    yy = np.mgrid[0:h, 0:w][0].astype(np.float64) / h
    sky = gradient_map(yy, [(0.0, (2, 3, 12)), (0.55, (6, 8, 26)), (1.0, (14, 16, 44))])
    neb = nebula(w, h, seed, (70, 30, 110), (20, 70, 110), 0.55)
    stars = starfield(w, h, seed + 7, int(w * h / 260))
    if banner_hole is not None:
        bx, by, rx, ry = banner_hole
        yy2, xx2 = np.mgrid[0:h, 0:w].astype(np.float64)
        dist = np.sqrt(((xx2 - bx) / rx) ** 2 + ((yy2 - by) / ry) ** 2)
        m = np.clip(dist - 0.6, 0, 1)[..., None]
        neb = neb * (0.15 + 0.85 * m)
        stars = stars * (m > 0.99)
    return sky + neb + stars


def ringed_planet(img, cx, cy, r, seed, base, band, ring):
    """Paint a small banded planet with a ring onto an RGB float array."""
    h, w = img.shape[:2]
    sph = sphere_rgba((w, h), cx, cy, r, base, shine=0.15, rim=(40, 60, 120))
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float64)
    bands = np.sin((yy - cy) / r * 9.0 + fbm(w, h, seed, 3, 3) * 3.0)
    shade = sph[..., :3] * (1 + 0.12 * bands[..., None]) * np.where(bands[..., None] > 0.6, np.asarray(band) / 200.0, 1.0)
    a = sph[..., 3:4] / 255.0
    # ring: an ellipse outline, the front half drawn over the ball
    ex = (xx - cx) / (r * 1.9)
    ey = (yy - cy) / (r * 0.42)
    e = np.sqrt(ex * ex + ey * ey)
    ringm = ((e > 0.78) & (e < 1.0)).astype(np.float64) * (0.55 + 0.45 * np.sin(e * 40) ** 2)
    back = ringm * (yy < cy)
    front = ringm * (yy >= cy)
    img[:] = img * (1 - back[..., None] * 0.8) + np.asarray(ring) * back[..., None] * 0.8
    img[:] = img * (1 - a) + shade * a
    img[:] = img * (1 - front[..., None] * 0.9) + np.asarray(ring) * front[..., None] * 0.9


# --- turret --------------------------------------------------------------------

def ship_rgba(s):
    """The turret drawn at `s` times its sprite size, RGBA."""
    w, h = G.SHIP_W * s, G.SHIP_H * s
    cx, cy = G.SHIP_CX * s, G.SHIP_CY * s
    R = G.SHIP_BODY_R * s
    # Lit from above along the barrel: rotate_sprite turns the whole picture,
    # and a light from the upper left would swing round below the body when
    # the barrel is turned far left. On the barrel's axis the highlight stays
    # on the upper half at every angle.
    body = sphere_rgba((w, h), cx, cy, R, (118, 138, 168), light=(0.0, -0.62, 0.78), shine=0.8,
                       rim=(30, 40, 70))
    dist = radial(w, h, cx, cy, R)
    # concentric armour groove and a glowing core: both look the same at every angle
    groove = (np.abs(dist - 0.74) < 0.035)
    body[groove, :3] *= 0.45
    core = np.clip(1 - dist / 0.3, 0, 1)
    body[..., :3] = body[..., :3] * (1 - core[..., None]) + core[..., None] * gradient_map(
        core, [(0, (20, 120, 160)), (0.5, (60, 220, 240)), (1, (230, 255, 255))])
    img = rgba_image(body)
    d = ImageDraw.Draw(img)
    # running lights around the armour groove
    for k in range(10):
        a = math.pi * 2 * (k + 0.5) / 10
        lx, ly = cx + math.sin(a) * R * 0.74, cy - math.cos(a) * R * 0.74
        rr = 1.6 * s
        d.ellipse([lx - rr, ly - rr, lx + rr, ly + rr], fill=(255, 190, 60, 255) if k % 2 else (90, 240, 255, 255))
    tipy = (G.SHIP_CY - G.SHIP_TIP_R) * s
    bw = G.SHIP_BARREL_W * s
    # mantlet plate on the body face
    d.rounded_rectangle([cx - 10 * s, cy - 31 * s, cx + 10 * s, cy - 13 * s], radius=4 * s,
                        fill=(58, 70, 92, 255), outline=(24, 30, 44, 255), width=s)
    d.rectangle([cx - 8 * s, cy - 29 * s, cx - 6 * s, cy - 15 * s], fill=(110, 130, 160, 255))
    # barrel: dark outline, lit left edge, shaded right
    d.rectangle([cx - bw / 2, tipy + 4 * s, cx + bw / 2 - 1, cy - 24 * s], fill=(20, 26, 38, 255))
    d.rectangle([cx - bw / 2 + s, tipy + 4 * s, cx + bw / 2 - 1 - s, cy - 24 * s], fill=(120, 140, 170, 255))
    d.rectangle([cx - bw / 2 + s, tipy + 4 * s, cx - bw / 2 + 2.5 * s, cy - 24 * s], fill=(200, 215, 235, 255))
    d.rectangle([cx + bw / 2 - 3 * s, tipy + 4 * s, cx + bw / 2 - 1 - s, cy - 24 * s], fill=(70, 85, 110, 255))
    # cooling rings along the barrel
    for k in (14, 21):
        y = tipy + k * s
        d.rectangle([cx - bw / 2 - 0.5 * s, y, cx + bw / 2 + 0.5 * s - 1, y + 1.5 * s], fill=(40, 50, 70, 255))
    # muzzle: a wider collar with a glowing emitter at the very tip
    d.rounded_rectangle([cx - 5 * s, tipy + 2 * s, cx + 5 * s - 1, tipy + 6 * s], radius=s,
                        fill=(36, 44, 62, 255), outline=(15, 18, 28, 255), width=s // 2)
    d.rectangle([cx - 2 * s, tipy, cx + 2 * s - 1, tipy + 2.5 * s], fill=(120, 240, 255, 255))
    d.rectangle([cx - 1 * s, tipy, cx + 1 * s - 1, tipy + 1.5 * s], fill=(235, 255, 255, 255))
    return img


def make_ship():
    return to_sprite(downsample(ship_rgba(SS), G.SHIP_W, G.SHIP_H))


def make_ship_scaled(k):
    """Smooth large rendering of the turret (for the icon), RGBA."""
    return downsample(ship_rgba(SS * k), G.SHIP_W * k, G.SHIP_H * k)


def make_fire():
    # 4 x 14 energy bolt: white-hot head at the top, cooling to orange down the tail.
    w, h = G.FIRE_W, G.FIRE_H
    out = np.zeros((h, w, 4), dtype=np.float64)
    for y in range(h):
        t = 1.0 - y / (h - 1)
        core = gradient_map(np.array(0.35 + 0.65 * t), FIRE_STOPS)
        edge = gradient_map(np.array(0.15 + 0.6 * t), FIRE_STOPS)
        out[y, 1:3, :3] = core
        out[y, 1:3, 3] = 255
        if 1 <= y <= h - 3:
            out[y, 0, :3] = out[y, 3, :3] = edge
            out[y, 0, 3] = out[y, 3, 3] = 255
    out[0, 1:3, :3] = (255, 255, 240)
    return to_sprite(rgba_image(out))


# --- asteroids --------------------------------------------------------------

def rock_layer(w, h, cx, cy, r, seed):
    """Lumpy lit rock with craters as an RGBA float array."""
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float64)
    dx, dy = xx + 0.5 - cx, yy + 0.5 - cy
    ang = np.arctan2(dy, dx)
    rng = np.random.RandomState(seed)
    wob = np.zeros_like(ang)
    for k in range(2, 7):
        wob += rng.uniform(-1, 1) * np.cos(k * ang + rng.uniform(0, 6.3)) / k
    rr = r * (0.9 + 0.14 * wob)
    dist = np.sqrt(dx * dx + dy * dy) / rr
    inside = dist <= 1.0
    nz = np.sqrt(np.clip(1 - dist ** 2, 0, 1))
    nx, ny = dx / rr, dy / rr
    tex = fbm(w, h, seed + 3, octaves=5, base=3)
    L = np.array([-0.6, -0.6, 0.53])
    lam = np.clip(nx * L[0] + ny * L[1] + nz * L[2] + (tex - 0.5) * 0.5, 0, 1)
    base = gradient_map(tex, [(0, (70, 58, 52)), (0.5, (122, 104, 90)), (1, (168, 150, 128))])
    col = base * (0.18 + 0.95 * lam[..., None])
    for _ in range(5):
        a = rng.uniform(0, 6.3)
        rd = rng.uniform(0.0, 0.6) * r
        cr = rng.uniform(0.13, 0.24) * r
        ccx, ccy = cx + math.cos(a) * rd, cy + math.sin(a) * rd
        cd = np.sqrt((xx + 0.5 - ccx) ** 2 + (yy + 0.5 - ccy) ** 2) / cr
        bowl = (cd < 1.0)
        # crater: dark on the lit side, bright lip on the far side
        side = ((xx + 0.5 - ccx) + (yy + 0.5 - ccy)) / cr
        col[bowl] *= (0.55 + 0.25 * np.clip(side[bowl], -1, 1))[:, None]
        lip = (cd >= 1.0) & (cd < 1.25) & (side > 0.2)
        col[lip] = col[lip] * 1.25 + 10
    out = np.zeros((h, w, 4))
    out[..., :3] = np.clip(col, 0, 255)
    out[..., 3] = inside * 255.0
    return out


def trail_layer(w, h, cx, top, bottom, half_w, seed):
    """Flame streaming up from the rock: widest at `bottom`, a point at `top`."""
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float64)
    t = np.clip((yy + 0.5 - top) / max(bottom - top, 1), 0, 1)   # 0 at tip, 1 at rock
    n = fbm(w, h, seed, octaves=4, base=3)
    width = half_w * (t ** 0.8) * (0.8 + 0.4 * n)
    dx = np.abs(xx + 0.5 - cx - (n - 0.5) * 3 * (1 - t) * w / 32)
    inside = (dx <= width) & (yy + 0.5 >= top) & (yy + 0.5 <= bottom)
    heat = t * (1 - 0.7 * dx / np.maximum(width, 1e-6))
    col = gradient_map(np.clip(heat * 1.05 + (n - 0.5) * 0.25, 0, 1), FIRE_STOPS)
    out = np.zeros((h, w, 4))
    out[..., :3] = col
    out[..., 3] = inside * 255.0
    return out


def over(dst, src):
    a = src[..., 3:4] / 255.0
    dst[..., :3] = dst[..., :3] * (1 - a) + src[..., :3] * a
    dst[..., 3] = np.maximum(dst[..., 3], src[..., 3])
    return dst


def make_asteroid(name, seed):
    dy, ih, dia = G.ASTEROIDS[name]
    s = SS
    w, h = G.AST_W * s, ih * s
    cx = G.AST_ROCK_CX * s
    cy = (G.AST_ROCK_CY_SCREEN - dy) * s
    r = dia / 2.0 * s
    layer = np.zeros((h, w, 4))
    over(layer, trail_layer(w, h, cx, 1 * s, cy, r * 0.92, seed + 11))
    over(layer, rock_layer(w, h, cx, cy, r, seed))
    return to_sprite(downsample(rgba_image(layer), G.AST_W, ih))


def make_explosion(seed=77):
    s = SS
    w, h = G.EXPLOSION_W * s, G.EXPLOSION_H * s
    cx = (G.EXPLOSION_CX + 0.5) * s
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float64)
    rng = np.random.RandomState(seed)
    n = fbm(w, h, seed, octaves=5, base=4)
    field = np.zeros((h, w))
    # a column of fireballs rising from the impact point at the bottom
    blobs = [(0, h - 8 * s, 17 * s, 1.0), (0, h - 26 * s, 13 * s, 0.85), (-6, h - 40 * s, 9 * s, 0.7),
             (5, h - 46 * s, 8 * s, 0.6), (-2, h - 53 * s, 6 * s, 0.5), (-11, h - 14 * s, 9 * s, 0.8),
             (11, h - 16 * s, 10 * s, 0.85)]
    for bx, by, br, st in blobs:
        d = np.sqrt((xx - cx - bx * s) ** 2 + (yy - by) ** 2) / br
        field = np.maximum(field, st * np.clip(1 - d, 0, 1) ** 0.6)
    field = field * (0.75 + 0.5 * n)
    inside = field > 0.22
    heat = np.clip((field - 0.22) / 0.7, 0, 1)
    col = gradient_map(heat, [(0, (70, 20, 10)), (0.3, (190, 50, 10)), (0.6, (255, 150, 30)),
                              (0.85, (255, 230, 120)), (1, (255, 255, 235))])
    # smoke wisps at the top of the plume
    smoke = inside & (yy < h * 0.35) & (n < 0.45)
    col[smoke] = col[smoke] * 0.35 + np.array([50, 42, 40]) * 0.65
    out = np.zeros((h, w, 4))
    out[..., :3] = col
    out[..., 3] = inside * 255
    img = rgba_image(out)
    d = ImageDraw.Draw(img)
    # flying debris
    for _ in range(14):
        a = rng.uniform(math.pi * 1.05, math.pi * 1.95)
        dist = rng.uniform(14, 26) * s
        px, py = cx + math.cos(a) * dist, h - 10 * s + math.sin(a) * dist * 1.6
        rr = rng.uniform(0.8, 1.6) * s
        c = (255, int(rng.uniform(150, 230)), 60, 255) if rng.rand() < 0.6 else (60, 50, 45, 255)
        d.ellipse([px - rr, py - rr, px + rr, py + rr], fill=c)
    # flash and dust thrown sideways along the ground
    d.ellipse([1 * s, h - 9 * s, w - 1 * s, h], fill=(255, 170, 60, 255))
    d.ellipse([6 * s, h - 7 * s, w - 8 * s, h - 1 * s], fill=(255, 235, 150, 255))
    d.ellipse([11 * s, h - 6 * s, w - 14 * s, h - 2 * s], fill=(255, 255, 235, 255))
    return to_sprite(downsample(img, G.EXPLOSION_W, G.EXPLOSION_H))


# --- pickups -------------------------------------------------------------------

# Ball colour, rim, inner ring and symbol of each pickup. Besides their hue the three
# differ in lightness, dark green, bright yellow and pink between, so that
# they stay apart for players who see no red or no green or no blue
# (tests/assets/test_pickup_colours.py measures it). The yellow's ball is
# given above 255 so that its shading stays bright; the sphere clips it.
PICKUP_STYLE = {
    "green": ((10, 100, 30), (2, 34, 8), (110, 210, 120), (150, 235, 160)),
    "yellow": ((330, 300, 110), (160, 110, 0), (255, 252, 210), (255, 255, 255)),
    "pink": ((240, 85, 175), (110, 20, 75), (255, 210, 236), (255, 255, 255)),
}


def pickup_symbol(d, kind, c, s, ink):
    if kind == "green":          # plus: more people
        d.rectangle([c - 1.6 * s, c - 6 * s, c + 1.6 * s, c + 6 * s], fill=ink)
        d.rectangle([c - 6 * s, c - 1.6 * s, c + 6 * s, c + 1.6 * s], fill=ink)
    elif kind == "yellow":       # lightning: fast shots
        d.polygon([(c + 2 * s, c - 7.5 * s), (c - 4.5 * s, c + 1 * s), (c - 0.5 * s, c + 1 * s),
                   (c - 2.5 * s, c + 7.5 * s), (c + 4.5 * s, c - 1.5 * s), (c + 0.5 * s, c - 1.5 * s)],
                  fill=ink)
    else:                        # double arrow: faster turret
        d.polygon([(c - 7.5 * s, c), (c - 3 * s, c - 4.5 * s), (c - 3 * s, c - 1.6 * s),
                   (c + 3 * s, c - 1.6 * s), (c + 3 * s, c - 4.5 * s), (c + 7.5 * s, c),
                   (c + 3 * s, c + 4.5 * s), (c + 3 * s, c + 1.6 * s), (c - 3 * s, c + 1.6 * s),
                   (c - 3 * s, c + 4.5 * s)], fill=ink)


def make_pickup(kind):
    s = SS
    n = G.PICKUP
    main, dark, light, ink = PICKUP_STYLE[kind]
    w = n * s
    c = w / 2.0
    orb = sphere_rgba((w, w), c, c, 11.5 * s, main, shine=0.55, rim=dark)
    img = rgba_image(orb)
    d = ImageDraw.Draw(img)
    d.ellipse([c - 11.5 * s, c - 11.5 * s, c + 11.5 * s, c + 11.5 * s], outline=dark + (255,), width=int(1.2 * s))
    d.ellipse([c - 9 * s, c - 9 * s, c + 9 * s, c + 9 * s], outline=light + (255,), width=max(1, s // 2))
    # dark drop shadow of the symbol, then the symbol itself
    sh = Image.new("RGBA", img.size, (0, 0, 0, 0))
    pickup_symbol(ImageDraw.Draw(sh), kind, c + 0.8 * s, s, dark + (255,))
    img.alpha_composite(sh)
    pickup_symbol(d, kind, c, s, ink + (255,))
    return to_sprite(downsample(img, n, n))


# --- full-window pictures --------------------------------------------------------

def ground_array():
    return np.array(G.ground_profile(), dtype=np.float64)


def terrain(img, ground, seed, lights=True):
    """Paint the planet surface below `ground` (per column) into a float RGB array."""
    h, w = img.shape[:2]
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float64)
    depth = yy + 0.5 - ground[None, :]
    below = depth > 0
    n = fbm(w, h, seed, octaves=6, base=6)
    n2 = fbm(w, h, seed + 5, octaves=4, base=14)
    t = np.clip(n * 0.7 + n2 * 0.3, 0, 1)
    col = gradient_map(t, [(0, (18, 40, 30)), (0.45, (34, 74, 48)), (0.7, (60, 98, 58)), (1, (104, 120, 80))])
    fade = np.clip(1 - depth / 260, 0.35, 1)[..., None]
    col = col * fade
    # lit rim along the surface and a thin atmosphere glow above it
    rim = np.clip(1 - depth / 5, 0, 1) * below
    col = col * (1 - rim[..., None]) + np.array([150, 210, 150]) * rim[..., None]
    # craters scattered over the near ground
    rng = np.random.RandomState(seed + 1)
    for _ in range(16):
        x0 = rng.uniform(0, w)
        top = ground[int(min(max(x0, 0), w - 1))]
        y0 = rng.uniform(top + 20, h - 10)
        rx = rng.uniform(8, 26)
        ry = rx * 0.35
        dd = np.sqrt(((xx - x0) / rx) ** 2 + ((yy - y0) / ry) ** 2)
        bowl = (dd < 1) & below
        col[bowl] *= (0.6 + 0.3 * ((yy[bowl] - y0) / ry))[:, None].clip(0.4, 1.1)
        lip = (dd >= 1) & (dd < 1.2) & (yy < y0) & below
        col[lip] = col[lip] * 1.3
    air = np.clip(1 + depth / 22, 0, 1) * (~below)
    glow = (air ** 2)[..., None] * np.array([40, 90, 120])
    img[:] = np.where(below[..., None], col, img + glow)
    if lights:
        # city lights: the population the turret defends
        for _ in range(36):
            x0 = int(rng.uniform(6, w - 6))
            y0 = int(rng.uniform(ground[x0] + 14, G.BAR_TOP + 30))
            for _k in range(int(rng.randint(4, 12))):
                px = x0 + int(rng.randint(-9, 10))
                py = y0 + int(rng.randint(-3, 4))
                if 0 <= px < w and 0 <= py < h and py > ground[px] + 6:
                    c = np.array([255, 220, 140]) if rng.rand() < 0.7 else np.array([255, 245, 200])
                    img[py, px] = c * rng.uniform(0.6, 1.0)
    return img


def make_background(seed=2024):
    w, h = G.SCREEN_W, G.SCREEN_H
    bx = G.BANNER_POS[0] + 44
    by = G.BANNER_POS[1] + 4
    img = space(w, h, seed, banner_hole=(bx, by, 150, 60))
    ringed_planet(img, 540, 96, 34, seed + 3, (170, 120, 90), (230, 180, 140), (190, 170, 150))
    # a far moon on the left
    moon = sphere_rgba((w, h), 86, 150, 14, (150, 150, 165), shine=0.1, rim=(50, 50, 80))
    a = moon[..., 3:4] / 255.0
    img = img * (1 - a) + moon[..., :3] * a
    ground = ground_array()
    img = far_hills(img, ground, seed + 4)
    img = terrain(img, ground, seed + 9)
    return opaque(from_float(img))


def far_hills(img, ground, seed):
    """Two bands of hazy hills on the horizon, behind the turret's ground."""
    h, w = img.shape[:2]
    yy = np.mgrid[0:h, 0:w][0].astype(np.float64)
    xs = np.arange(w, dtype=np.float64)
    rng = np.random.RandomState(seed)
    for depth, (base, amp, col) in enumerate(((352, 26, (22, 30, 58)), (372, 16, (28, 44, 62)))):
        ridge = np.full(w, float(base))
        for k in range(1, 6):
            ridge -= amp / k * (0.5 + 0.5 * np.sin(xs / w * math.pi * (k * 2 + 1) + rng.uniform(0, 6.3)))
        ridge = np.minimum(ridge, ground)          # never in front of the near ground
        m = yy >= ridge[None, :]
        shade = np.clip((yy - ridge[None, :]) / 60.0, 0, 1)[..., None]
        tone = np.asarray(col) * (1.0 - 0.4 * shade)
        img = np.where(m[..., None], tone, img)
        # soft haze line on each ridge
        edge = (np.abs(yy - ridge[None, :]) < 1.0)[..., None]
        img = np.where(edge, img + np.array([20, 30, 45]), img)
    return img


def make_instructions(pickups, rocks, seed=7):
    w, h = G.SCREEN_W, G.SCREEN_H
    img = space(w, h, seed)
    # a big planet curving across the bottom
    pr = 900.0
    pcx, pcy = w / 2.0, h + pr - 120
    planet = sphere_rgba((w, h), pcx, pcy, pr, (40, 110, 160), light=(-0.3, -0.9, 0.3), shine=0.2,
                         rim=(120, 200, 255))
    tex = fbm(w, h, seed + 2, octaves=6, base=8)
    land = (tex > 0.55)[..., None]
    planet[..., :3] = np.where(land, planet[..., :3] * np.array([0.75, 1.1, 0.55]), planet[..., :3])
    a = planet[..., 3:4] / 255.0
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float64)
    halo = np.clip(1 - (np.sqrt((xx - pcx) ** 2 + (yy - pcy) ** 2) - pr) / 30, 0, 1) * (1 - a[..., 0])
    img = img + (halo ** 2)[..., None] * np.array([60, 130, 200])
    img = img * (1 - a) + planet[..., :3] * a
    pic = from_float(img).convert("RGBA")
    # falling rocks either side of the title
    pic.alpha_composite(Image.fromarray(sprite_rgba(rocks[0])), (44, 8))
    pic.alpha_composite(Image.fromarray(sprite_rgba(rocks[1])), (570, 30))
    # dark translucent panels behind the text
    panel = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    pd = ImageDraw.Draw(panel)
    for box in ((22, 118, 318, 426), (330, 118, 618, 426)):
        pd.rounded_rectangle(box, radius=12, fill=(8, 12, 30, 190), outline=(90, 140, 220, 200), width=2)
    pic.alpha_composite(panel)
    title = font("DejaVuSans-Bold.ttf", 58)
    glow_text(pic, (w // 2, 50), "EARTHGUARD", title, (255, 245, 210), (255, 120, 30), 7, anchor="mm",
              stroke=2, stroke_fill=(120, 40, 10))
    d = ImageDraw.Draw(pic)
    sub = font("DejaVuSans-Oblique.ttf", 17)
    d.text((w // 2, 96), "Guard the planet from the falling asteroids", font=sub, fill=(190, 215, 255), anchor="mm")

    head = font("DejaVuSans-Bold.ttf", 18)
    body = font("DejaVuSans.ttf", 14)
    keyf = font("DejaVuSansMono-Bold.ttf", 14)
    cyan = (120, 210, 255)
    white = (235, 240, 250)
    gold = (255, 215, 110)

    # left panel: goal
    x, y = 38, 130
    d.text((x, y), "Your mission", font=head, fill=gold)
    y += 30
    goal = ["Asteroids are falling on Earth.",
            "Every one that hits the ground",
            "costs 5 points of population.",
            "",
            "Shoot them down: 1 point each.",
            "Reach 150 points to win.",
            "If the population drops to 0,",
            "the game is lost.",
            "",
            "Scores of 20, 40, 60, 80 and 100",
            "raise the level: more asteroids,",
            "more pickups, new music."]
    for line in goal:
        d.text((x, y), line, font=body, fill=white)
        y += 19
    # right panel: the keys, then the gamepad
    x, y = 346, 130
    d.text((x, y), "Controls", font=head, fill=gold)
    y += 27
    keycap = font("DejaVuSansMono-Bold.ttf", 12)
    controls = [(["Enter"], "start"), (["Space"], "fire"), (["1", "A"], "drive left"),
                (["2", "D"], "drive right"), (["\u2190", "\u2192"], "aim"), (["F2"], "sound on / off"),
                (["P", "Pause"], "pause"), (["F11", "Alt+Enter"], "fullscreen"), (["Esc"], "quit")]
    for caps, action in controls:
        cx = x
        for cap in caps:
            tw = d.textlength(cap, font=keycap)
            d.rounded_rectangle([cx, y - 1, cx + max(tw, 10) + 10, y + 15], radius=3, fill=(40, 60, 100),
                                outline=cyan, width=1)
            d.text((cx + 5, y), cap, font=keycap, fill=(255, 255, 255))
            cx += max(tw, 10) + 15
        d.text((x + 140, y), action, font=body, fill=white)
        y += 19
    y += 3
    d.line([(x, y), (604, y)], fill=(90, 140, 220), width=1)
    y += 5
    d.text((x, y), "Gamepad", font=font("DejaVuSans-Bold.ttf", 14), fill=gold)
    y += 19
    small = font("DejaVuSans.ttf", 12)
    # control and action, in lines of one or more pairs
    pad = [[("Left stick, d-pad", "drive")], [("Right stick, LB / RB", "aim")],
           [("A", "fire"), ("Start", "start / pause"), ("Hold Back", "quit")]]
    for pairs in pad:
        cx = x
        for control, action in pairs:
            d.text((cx, y), control, font=small, fill=cyan)
            cx = x + 140 if len(pairs) == 1 else cx + d.textlength(control + " ", font=small)
            d.text((cx, y), action, font=small, fill=white)
            cx += d.textlength(action, font=small) + 12
        y += 15
    d.text((x, y), "Other pads: stick drives, button 1 fires", font=small, fill=(170, 185, 210))

    # pickups row
    y0 = 436
    d.rounded_rectangle((22, y0, 618, y0 + 76), radius=12, fill=(8, 12, 30), outline=(90, 140, 220), width=2)
    d.text((38, y0 + 6), "Shoot the pickups", font=head, fill=gold)
    entries = [("green", "Population +5", (120, 255, 140)), ("yellow", "20 fast shots", (255, 230, 110)),
               ("pink", "Faster turret", (255, 150, 210))]
    for i, (kind, text, col) in enumerate(entries):
        px = 44 + i * 196
        sp = Image.fromarray(sprite_rgba(pickups[kind]))
        pic.alpha_composite(sp, (px, y0 + 38))
        d.text((px + 34, y0 + 42), text, font=font("DejaVuSans-Bold.ttf", 15), fill=col)
    start = font("DejaVuSans-Bold.ttf", 22)
    glow_text(pic, (w // 2, 548), "Press ENTER to start", start, (255, 255, 255), (40, 140, 255), 5, anchor="mm")
    return opaque(pic.convert("RGB"))


def sprite_rgba(img):
    arr = np.asarray(img.convert("RGB"))
    a = np.where((arr == G.MAGIC_PINK).all(axis=-1), 0, 255).astype(np.uint8)
    return np.dstack([arr, a])


def make_won():
    w, h = G.WON_SIZE
    s = SS
    img, d = canvas(w, h)
    d.rounded_rectangle([2 * s, 2 * s, (w - 2) * s, (h - 2) * s], radius=18 * s, fill=(255, 200, 70, 255))
    d.rounded_rectangle([6 * s, 6 * s, (w - 6) * s, (h - 6) * s], radius=15 * s, fill=(14, 30, 70, 255))
    small = downsample(img, w, h)
    arr = np.asarray(small).astype(np.float64)
    inner = arr[..., 2] > arr[..., 0]
    stars = starfield(w, h, 11, 140)
    arr[..., :3] = np.where(inner[..., None], np.clip(arr[..., :3] + stars * 0.7, 0, 255), arr[..., :3])
    pic = rgba_image(arr)
    earth = sphere_rgba((w, h), w / 2, 108, 26, (50, 130, 200), shine=0.3, rim=(140, 220, 255))
    tex = fbm(w, h, 5, octaves=4, base=10)
    earth[..., :3] = np.where((tex > 0.55)[..., None], earth[..., :3] * np.array([0.7, 1.15, 0.5]), earth[..., :3])
    pic.alpha_composite(rgba_image(earth))
    glow_text(pic, (w // 2, 36), "VICTORY!", font("DejaVuSans-Bold.ttf", 38), (255, 250, 220),
              (255, 170, 40), 4, anchor="mm", stroke=1, stroke_fill=(140, 70, 0))
    ImageDraw.Draw(pic).text((w // 2, 68), "Earth is saved", font=font("DejaVuSans-Bold.ttf", 16),
                             fill=(170, 230, 255), anchor="mm")
    return to_sprite(pic)


def make_gameover():
    w, h = G.GAMEOVER_SIZE
    s = SS
    img, d = canvas(w, h)
    d.rounded_rectangle([2 * s, 2 * s, (w - 2) * s, (h - 2) * s], radius=18 * s, fill=(230, 60, 30, 255))
    d.rounded_rectangle([6 * s, 6 * s, (w - 6) * s, (h - 6) * s], radius=15 * s, fill=(40, 8, 10, 255))
    pic = downsample(img, w, h)
    earth = sphere_rgba((w, h), w / 2, 106, 26, (150, 70, 40), shine=0.1, rim=(255, 120, 40))
    dd = radial(w, h, w / 2, 106, 26)
    tex = fbm(w, h, 9, octaves=5, base=8)
    cracks = (np.abs(tex - 0.5) < 0.025) & (dd < 1)
    earth[cracks, :3] = (255, 200, 80)
    pic.alpha_composite(rgba_image(earth))
    glow_text(pic, (w // 2, 36), "GAME OVER", font("DejaVuSans-Bold.ttf", 26), (255, 235, 220),
              (255, 50, 20), 4, anchor="mm", stroke=1, stroke_fill=(90, 0, 0))
    ImageDraw.Draw(pic).text((w // 2, 66), "The population is gone", font=font("DejaVuSans.ttf", 13),
                             fill=(255, 190, 170), anchor="mm")
    return to_sprite(pic)


def build(out_dir):
    """Write all 13 PCX pictures; returns the sprites for reuse by the icon maker."""
    images_dir = os.path.join(out_dir, "images")
    ship = make_ship()
    pickups = {k: make_pickup(k) for k in ("green", "yellow", "pink")}
    rocks = {n: make_asteroid(n, seed) for n, seed in
             (("asteroid_l", 101), ("asteriod_m", 202), ("asteriod_s", 303))}
    pictures = {
        "instructions": make_instructions(pickups, (rocks["asteroid_l"], rocks["asteriod_m"])),
        "background": make_background(),
        "ship": ship,
        "fire": make_fire(),
        "asteroid_l": rocks["asteroid_l"],
        "asteriod_m": rocks["asteriod_m"],
        "asteriod_s": rocks["asteriod_s"],
        "explosion": make_explosion(),
        "green": pickups["green"],
        "yellow": pickups["yellow"],
        "pink": pickups["pink"],
        "won": make_won(),
        "gameover": make_gameover(),
    }
    for name, img in pictures.items():
        save_pcx(img, os.path.join(images_dir, name + ".pcx"))
    return pictures
