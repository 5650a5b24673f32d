# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The turret on the picture: where it is, how to drive it a few pixels
without leaving the level ground, its keys by their labels on the common
keyboard layouts, its barrel's angle and the bullets over it."""

import subprocess
import time

import numpy

from harness import pcx_image


def find_turret(image):
    """x of the unrotated turret on the level ground (y 300), by the best match
    of the turret picture's opaque pixels."""
    ship = numpy.asarray(pcx_image("images/ship.pcx"), dtype=numpy.int32)
    opaque = numpy.any(ship != (255, 0, 255), axis=2)
    screen = numpy.asarray(image, dtype=numpy.int32)
    h, w = opaque.shape
    band = screen[300:300 + h]
    best, best_x = None, None
    for x in range(0, screen.shape[1] - w):
        wrong = numpy.count_nonzero(numpy.any(band[:, x:x + w] != ship, axis=2) & opaque)
        if best is None or wrong < best:
            best, best_x = wrong, x
    return best_x, best / max(1, numpy.count_nonzero(opaque))


# A push this short cannot carry the turret from the middle of the level
# ground onto a slope, however late a busy machine wakes the test to let go:
# a fixed hold of 0.4 s can, at 2 pixels a frame with 80 to either slope.
NUDGE = 0.1    # s
NUDGES = 40
TURRET_STEP = 10  # pixels: a move that counts


def drive_turret(push, shot, start, way):
    """Drives the turret in short pushes (push() holds a control for NUDGE
    and lets go) until it is more than TURRET_STEP pixels from x `start` in
    direction `way` (-1 left, 1 right), or NUDGES pushes have gone by; what
    find_turret says at the last look."""
    for _ in range(NUDGES):
        push()
        where = find_turret(shot())
        if (where[0] - start) * way > TURRET_STEP:
            break
    return where



LEFT, STILL, RIGHT = -1, 0, 1
# layout: [(label of the key pressed, which way the turret goes)]
LAYOUTS = {
    "us": [("a", LEFT), ("d", RIGHT), ("q", STILL)],
    "fr": [("a", LEFT), ("d", RIGHT), ("q", STILL), ("1", LEFT), ("2", RIGHT)],
    "de": [("a", LEFT), ("d", RIGHT), ("y", STILL)],
}
STILL_HOLD = 0.4  # s: a key held this long that does nothing leaves the turret where it was


def set_layout(display, layout):
    subprocess.run(["setxkbmap", "-display", display.name, layout], check=True)


# The keys labelled A and D drive left and right on every layout here.
BACK = {LEFT: "d", RIGHT: "a"}


def drive_back(display, shot, to):
    """Nudges the turret back to x `to`: a busy machine can let a hold run
    long, and the turret must stay on the level ground between the slopes
    for the next key to be judged."""
    for _ in range(NUDGES):
        x, fit = find_turret(shot())
        if fit >= 0.1 or abs(x - to) < TURRET_STEP:
            return
        display.hold(BACK[LEFT] if x < to else BACK[RIGHT], NUDGE)
        time.sleep(0.1)


def check_keys(test, display, shot, keys):
    """Holds each key in play and checks where the turret went."""
    for label, way in keys:
        with test.subTest(key=label):
            before, fit = find_turret(shot())
            test.assertLess(fit, 0.1, "no turret on the ground")
            if way == STILL:
                display.hold(label, STILL_HOLD)
                time.sleep(0.2)
                after, fit = find_turret(shot())
            else:
                after, fit = drive_turret(lambda: display.hold(label, NUDGE), shot, before, way)
            test.assertLess(fit, 0.1, "no turret on the ground after %s" % label)
            moved = after - before
            if way == STILL:
                test.assertLess(abs(moved), TURRET_STEP, "the key labelled %s moved the turret" % label)
            else:
                test.assertGreater(moved * way, TURRET_STEP, "the key labelled %s did not drive %s (moved %d)"
                                   % (label, "left" if way == LEFT else "right", moved))
                drive_back(display, shot, before)



SHIP = numpy.asarray(pcx_image("images/ship.pcx"), dtype=numpy.int32)
MAGIC_PINK = (255, 0, 255)


def barrel_angle(image, shipx, shipy=300):
    """The barrel's angle (256 units a turn, positive to the right) that best
    explains the turret at (shipx, shipy): the turret picture turned by each
    even angle from -60 to 60, matched on its opaque pixels."""
    from PIL import Image
    sprite = Image.fromarray(SHIP.astype(numpy.uint8))
    screen = numpy.asarray(image, dtype=numpy.int32)[shipy:shipy + SHIP.shape[0], shipx:shipx + SHIP.shape[1]]
    best, best_angle = None, None
    for angle in range(-60, 61, 2):
        turned = numpy.asarray(sprite.rotate(-angle * 360 / 256, resample=Image.NEAREST, fillcolor=MAGIC_PINK),
                               dtype=numpy.int32)
        opaque = numpy.any(turned != MAGIC_PINK, axis=2)
        close = numpy.all(numpy.abs(screen - turned) < 48, axis=2) & opaque
        score = numpy.count_nonzero(close) / max(1, numpy.count_nonzero(opaque))
        if best is None or score > best:
            best, best_angle = score, angle
    return best_angle


MUZZLE_X = 41       # a bullet leaves the upright barrel this far right of the turret's left edge
MUZZLE_SEARCH = 6   # pixels either side of it that are searched
PLAY_TOP = 300      # bullets fired from the level ground are above this


def bullets_above(image, shipx):
    """The heights of the bullets seen in the column above the upright
    barrel of a turret at shipx, by an exact match of the bullet picture's
    opaque pixels."""
    sprite = numpy.asarray(pcx_image("images/fire.pcx"), dtype=numpy.int16)
    opaque = numpy.argwhere(numpy.any(sprite != MAGIC_PINK, axis=2))
    left = max(0, shipx + MUZZLE_X - MUZZLE_SEARCH)
    band = numpy.asarray(image, dtype=numpy.int16)[:PLAY_TOP, left:shipx + MUZZLE_X + MUZZLE_SEARCH + sprite.shape[1]]
    h, w = band.shape[0] - sprite.shape[0] + 1, band.shape[1] - sprite.shape[1] + 1
    if h <= 0 or w <= 0:
        return []
    match = numpy.ones((h, w), dtype=bool)
    for y, x in opaque:
        match &= numpy.all(band[y:y + h, x:x + w] == sprite[y, x], axis=2)
    return sorted(set(int(y) for y in numpy.nonzero(match)[0]))
