# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Shared drawing helpers: supersampled canvases, hard-edged transparency, noise."""
import os
import numpy as np
from PIL import Image, ImageDraw, ImageFont, ImageFilter

from .geometry import MAGIC_PINK

FONT_DIR = "/usr/share/fonts/truetype/dejavu"
SS = 4  # supersampling factor for antialiased shapes


def font(name, size):
    return ImageFont.truetype(os.path.join(FONT_DIR, name), size)


def canvas(w, h, scale=SS):
    """Transparent RGBA canvas at `scale` times the final size."""
    img = Image.new("RGBA", (w * scale, h * scale), (0, 0, 0, 0))
    return img, ImageDraw.Draw(img)


def downsample(img, w, h):
    # Pillow resizes RGBA with premultiplied alpha, so edges keep their own colour.
    return img.resize((w, h), Image.LANCZOS if img.width > w else Image.NEAREST)


def keep_off_pink(arr):
    """Nudge opaque colours that come close to the magic pink away from it."""
    arr = arr.astype(np.int16)
    d = np.abs(arr - np.array(MAGIC_PINK, dtype=np.int16)).max(axis=-1)
    near = d < 48
    if near.any():
        arr[near, 1] = np.maximum(arr[near, 1], 60)
        arr[near, 0] = np.minimum(arr[near, 0], 230)
    return arr.clip(0, 255).astype(np.uint8)


def to_sprite(rgba, threshold=128):
    """RGBA -> RGB with every pixel either fully opaque or exactly magic pink."""
    a = np.asarray(rgba.convert("RGBA"), dtype=np.uint8)
    rgb = keep_off_pink(a[..., :3])
    out = rgb.copy()
    out[a[..., 3] < threshold] = MAGIC_PINK
    return Image.fromarray(out, "RGB")


def opaque(rgb_img):
    return Image.fromarray(keep_off_pink(np.asarray(rgb_img.convert("RGB"))), "RGB")


def save_pcx(img, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    img = img.convert("RGB")
    img.save(path, format="PCX")
    # the PCX encoder has mangled some odd widths before: read the file back to be sure
    with Image.open(path) as back:
        if back.convert("RGB").tobytes() != img.tobytes():
            raise RuntimeError("PCX round trip failed for " + path)


def fbm(w, h, seed, octaves=5, base=4, persistence=0.5):
    """Fractal value noise in 0..1, deterministic for a seed."""
    rng = np.random.RandomState(seed)
    total = np.zeros((h, w), dtype=np.float64)
    amp, norm = 1.0, 0.0
    cells = base
    for _ in range(octaves):
        gw, gh = max(2, cells), max(2, int(round(cells * h / max(w, 1))) or 2)
        grid = rng.rand(gh, gw).astype(np.float32)
        layer = Image.fromarray(grid, "F").resize((w, h), Image.BICUBIC)
        total += amp * np.asarray(layer, dtype=np.float64)
        norm += amp
        amp *= persistence
        cells *= 2
    total /= norm
    lo, hi = total.min(), total.max()
    return (total - lo) / (hi - lo + 1e-9)


def radial(w, h, cx, cy, r):
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float64)
    return np.sqrt(((xx + 0.5 - cx) / r) ** 2 + ((yy + 0.5 - cy) / r) ** 2)


def lerp_colour(c0, c1, t):
    t = np.clip(t, 0.0, 1.0)[..., None]
    return np.asarray(c0, dtype=np.float64) * (1 - t) + np.asarray(c1, dtype=np.float64) * t


def gradient_map(t, stops):
    """Map 0..1 values through a list of (position, colour) stops."""
    t = np.clip(t, 0.0, 1.0)
    out = np.zeros(t.shape + (3,), dtype=np.float64)
    for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
        m = (t >= p0) & (t <= p1)
        if m.any():
            u = (t[m] - p0) / max(p1 - p0, 1e-9)
            out[m] = np.asarray(c0) * (1 - u[:, None]) + np.asarray(c1) * u[:, None]
    return out


def from_float(arr):
    return Image.fromarray(np.clip(arr, 0, 255).astype(np.uint8), "RGB")


def glow_text(base, xy, text, fnt, fill, glow, radius, anchor="la", stroke=0, stroke_fill=None):
    """Draw text with a soft coloured glow onto an RGB(A) image."""
    layer = Image.new("RGBA", base.size, (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    d.text(xy, text, font=fnt, fill=glow + (255,), anchor=anchor, stroke_width=stroke + 2,
           stroke_fill=glow + (255,))
    layer = layer.filter(ImageFilter.GaussianBlur(radius))
    base.alpha_composite(layer) if base.mode == "RGBA" else base.paste(layer, (0, 0), layer)
    d2 = ImageDraw.Draw(base)
    d2.text(xy, text, font=fnt, fill=fill, anchor=anchor, stroke_width=stroke,
            stroke_fill=stroke_fill)
