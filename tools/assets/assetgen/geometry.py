# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Numbers the game's code draws with, and the sprite layout chosen to fit them.

The game places every sprite by its top-left corner; these constants say where
the visible parts of each picture sit inside its image so that hit boxes,
muzzle and ground all line up on screen.
"""
import math

SCREEN_W, SCREEN_H = 640, 592
BAR_TOP = SCREEN_H - 40          # population bar covers rows 552..591
CAPTION_POS = (20, SCREEN_H - 25)
BANNER_POS = (275, SCREEN_H // 2 - 50)
BANNER_TEXTS = ("Level 1", "Level 2", "Level 5", "Final Level")

ANGLE_UNITS = 256                 # per full turn, clockwise positive on screen
MAX_ROTATE = 60

# --- turret -------------------------------------------------------------
# The game fires from (shipx + rotate + 41, shipy + |rotate| - 15).  That point
# moves linearly with the angle while a barrel tip moves on a circle, so no
# rigid sprite hits it exactly; this size puts the muzzle points of all angles
# on the barrel's axis (within ~1.3 px) just beyond the tip.
SHIP_W, SHIP_H = 85, 100
SHIP_CX, SHIP_CY = SHIP_W / 2.0, SHIP_H / 2.0     # rotate_sprite's pivot
SHIP_BODY_R = 34                  # round body, centred on the pivot
SHIP_TIP_R = 49                   # barrel tip, straight above the pivot
SHIP_BARREL_W = 7
MUZZLE_DX, MUZZLE_DY = 41, -15


def muzzle(rotate, shipx=0, shipy=0):
    """Top-left of a new bullet for the given turret place and angle."""
    return shipx + rotate + MUZZLE_DX, shipy + abs(rotate) + MUZZLE_DY


def rotate_point(px, py, rotate, cx=SHIP_CX, cy=SHIP_CY):
    """Turn an image point about (cx, cy) the way rotate_sprite does."""
    th = rotate * 2.0 * math.pi / ANGLE_UNITS
    dx, dy = px - cx, py - cy
    return (cx + dx * math.cos(th) - dy * math.sin(th),
            cy + dx * math.sin(th) + dy * math.cos(th))


def barrel_tip():
    """Barrel tip in unrotated image coordinates (continuous, pixel edges at integers)."""
    return SHIP_CX, SHIP_CY - SHIP_TIP_R


# Turret track: shipy as the movement code makes it at normal speed.
SHIP_X_MIN, SHIP_X_MAX = -52, 596
TRACK_Y = 300


def track_shipy(shipx):
    if shipx < 181:
        return TRACK_Y + (181 - shipx) / 2.0
    if shipx > 342:
        return TRACK_Y + (shipx - 342) / 2.0
    return float(TRACK_Y)


def driven_track():
    """{shipx: shipy} the turret passes through when driven from the start to
    either end at speed 2, step by step by the game's movement rules."""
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


GROUND_EMBED = 1.5   # how far the body sits into the soil


def ground_profile(width=SCREEN_W):
    """Surface height for every screen column: the envelope of the round body
    rolled along the track, so the turret touches the ground everywhere."""
    prof = [float("-inf")] * width
    r = SHIP_BODY_R
    sx = SHIP_X_MIN - 60
    while sx <= SHIP_X_MAX + 60:
        cx = sx + SHIP_CX
        cy = track_shipy(sx) + SHIP_CY
        lo = max(0, int(math.floor(cx - r)))
        hi = min(width - 1, int(math.ceil(cx + r)))
        for x in range(lo, hi + 1):
            d = x + 0.5 - cx
            if abs(d) <= r:
                y = cy + math.sqrt(r * r - d * d)
                if y > prof[x]:
                    prof[x] = y
        sx += 0.5
    return [p - GROUND_EMBED for p in prof]


# --- asteroids ------------------------------------------------------------
# Hit box relative to the asteroid's (x, y): x-5..x+30, y+40..y+70 inclusive.
AST_BOX = (-5, 40, 30, 70)
AST_W = 32
# image name -> (draw offset in y, image height, rock diameter)
ASTEROIDS = {
    "asteroid_l": (0, 72, 30),
    "asteriod_m": (20, 52, 25),
    "asteriod_s": (30, 42, 20),
}
AST_ROCK_CX = 15.5                  # rock centre column in each image
AST_ROCK_CY_SCREEN = 55.5           # rock centre below the asteroid's y, all sizes

LAND_Y = 490
EXPLOSION_W, EXPLOSION_H = 40, 62   # drawn at (x, 490): ends right above the bar
EXPLOSION_CX = 16

PICKUP = 24
FIRE_W, FIRE_H = 4, 14

WON_SIZE = (240, 150)
WON_POS = (200, 200)
GAMEOVER_SIZE = (200, 150)
GAMEOVER_POS = (220, 200)

MAGIC_PINK = (255, 0, 255)
