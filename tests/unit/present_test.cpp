// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The scaled present: every game pixel becomes one uniform k x k block, in
// the fast 32-bit path and in the library's stretch for other depths.
#include <gtest/gtest.h>

#include <allegro.h>
#include <cstdlib>

#include "headless.h"
#include "present.h"

namespace {

// A picture of noise, so that a block taken from a neighbour shows.
BITMAP *noise(int depth)
{
    BITMAP *b = create_bitmap_ex(depth, WINDOW_W, WINDOW_H);
    srand(7);
    for (int y = 0; y < b->h; y++) {
        for (int x = 0; x < b->w; x++) {
            putpixel(b, x, y, makecol_depth(depth, rand() % 256, rand() % 256, rand() % 256));
        }
    }
    return b;
}

// The first pixel that is not its source pixel's colour, as "x,y", or "".
std::string firstwrongpixel(BITMAP *from, BITMAP *to, int k)
{
    for (int y = 0; y < to->h; y++) {
        for (int x = 0; x < to->w; x++) {
            if (getpixel(to, x, y) != getpixel(from, x / k, y / k)) {
                return std::to_string(x) + "," + std::to_string(y);
            }
        }
    }
    return "";
}

} // namespace

TEST(ScaledPresent, EveryPixelIsAUniformBlockAtEachScaleAndDepth)
{
    startheadless();
    for (int depth : {32, 16}) {
        BITMAP *from = noise(depth);
        for (int k : {1, 2, 3, 4, 5}) {
            BITMAP *to = create_bitmap_ex(depth, WINDOW_W * k, WINDOW_H * k);
            clear_to_color(to, makecol_depth(depth, 1, 2, 3));
            scalepicture(from, to, k);
            EXPECT_EQ(firstwrongpixel(from, to, k), "") << "depth " << depth << ", scale " << k;
            destroy_bitmap(to);
        }
        destroy_bitmap(from);
    }
}

TEST(ScaledPresent, FittingScaleOfAScreen)
{
    struct fitcase {
        int w;
        int h;
        int expected;
    };
    const fitcase cases[] = {{640, 592, 1}, {1280, 1184, 2}, {1279, 1184, 1}, {2560, 1440, 2},
                             {3840, 2160, 3}, {100, 100, 1}, {1920, 1080, 1}};
    for (const fitcase &c : cases) {
        EXPECT_EQ(fittingscale(c.w, c.h), c.expected) << c.w << "x" << c.h;
    }
}
