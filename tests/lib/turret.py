# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The turret on the picture: where it is, how to drive it a few pixels
without leaving the level ground, and its keys by their labels on the common
keyboard layouts."""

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

