# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The banners the game writes over its picture, as the tests find them."""

import numpy

from harness import pcx_image

PICTURE = (640, 592)
BANNER_BOX = (275, 246, 275 + 7 * 8, 246 + 8)  # "Level 1" in the library's 8x8 font
WHITE = (255, 255, 255)
# The "Paused" banner: its box and its colours (src/pause.h, src/pause.cpp).
PAUSE_BOX = (200, 190, 440, 266)
PAUSE_BORDER = (120, 200, 255)
PAUSE_FILL = (10, 16, 40)


def pixels(image):
    return numpy.asarray(image, dtype=numpy.int32)


def banner_pixels(image):
    box = image.crop(BANNER_BOX)
    return sum(1 for p in box.getdata() if p == WHITE)


def pause_banner_shown(shot):
    """The "Paused" banner's border, fill and white word are on the picture."""
    screen = pixels(shot)
    left, top, right, bottom = PAUSE_BOX
    border = numpy.all(screen[top, left:right] == PAUSE_BORDER, axis=1).all()
    inside = screen[top + 2:bottom - 2, left + 2:right - 2]
    return bool(border and numpy.all(inside == PAUSE_FILL, axis=2).mean() > 0.6
                and numpy.all(inside == WHITE, axis=2).any())


def shows_play(image):
    """The Level 1 banner is gone and the sky is the background picture."""
    screen = pixels(image)
    background = pixels(pcx_image("images/background.pcx"))
    same = numpy.all(screen[:552] == background[:552], axis=2)
    return same.mean() > 0.9 and banner_pixels(image) == 0
