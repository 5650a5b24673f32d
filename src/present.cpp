// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "present.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform.h"
#include "port.h"
#include "settings.h"

namespace {

// Opens the game's window and copies finished pictures into it at a whole-number scale. openwindow
// and togglefullscreen go through openfullscreen or openwindowed, which both rely on setmode; a
// mode must be set before putonscreen can draw. putonscreen works out the scale from the screen's
// size on each call, so it needs no notice of a changed mode. At scales above 1 it tries the
// port's direct path for 32-bit pictures, and otherwise fills one cached bitmap through
// scalepicture and blits that.
constexpr int DIRECT_DEPTH = 32;
constexpr int WINDOW_LOST = -1;

// The picture at the screen's scale, before it goes to the screen.
BITMAP *scaled = NULL;

// The bitmap is kept between calls and made again when the size or depth differs, so callers must
// not destroy it or hold its pointer past the next call.
BITMAP *scaledbitmap(int w, int h, int depth)
{
    if (scaled == NULL || scaled->w != w || scaled->h != h || bitmap_color_depth(scaled) != depth) {
        if (scaled != NULL) {
            destroy_bitmap(scaled);
        }
        scaled = create_bitmap_ex(depth, w, h);
    }
    return scaled;
}

// One row of 32-bit pixels, each repeated k times.
template <int K> void widenrow(const uint32_t *from, uint32_t *to, int w)
{
    // With K = 3, pixel x = 2 fills to[6], to[7] and to[8].
    for (int x = 0; x < w; x++) {
        uint32_t v = from[x];
        for (int j = 0; j < K; j++) {
            to[x * K + j] = v;
        }
    }
}

void widenrow(const uint32_t *from, uint32_t *to, int w, int k)
{
    switch (k) {
    case 2:
        widenrow<2>(from, to, w);
        break;
    case 3:
        widenrow<3>(from, to, w);
        break;
    case 4:
        widenrow<4>(from, to, w);
        break;
    default:
        for (int x = 0; x < w; x++) {
            std::fill(to + x * k, to + x * k + k, from[x]);
        }
    }
}

bool setmode(int w, int h)
{
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, w, h, 0, 0) != 0) {
        return false;
    }
    // putonscreen draws only the picture's rectangle, so the borders around it stay black from
    // this clear.
    clear_to_color(screen, makecol(0, 0, 0));
    // A new mode forgets the window's callbacks.
    watchwindow();
    return true;
}

bool openwindowed()
{
    int roomw = 0;
    int roomh = 0;
    desktoproom(roomw, roomh);
    int k = windowscale(gamesettings.scale, roomw, roomh);
    // A scale too large for the display falls back to the plain window.
    return setmode(WINDOW_W * k, WINDOW_H * k) || (k > 1 && setmode(WINDOW_W, WINDOW_H));
}

bool openfullscreen()
{
    int w = 0;
    int h = 0;
    // Giving up here leaves the old window open, as no mode has been set yet.
    if (get_desktop_resolution(&w, &h) != 0 || !framefullscreen(true)) {
        return false;
    }
    if (!setmode(w, h)) {
        framefullscreen(false);
        return false;
    }
    markfullscreen(true);
    return true;
}

} // namespace

int fittingscale(int w, int h) { return std::max(1, std::min(w / WINDOW_W, h / WINDOW_H)); }

int windowscale(int setting, int roomw, int roomh)
{
    if (setting != AUTO_SCALE) {
        return setting;
    }
    // A room of 1920 x 1200 gives min(1920 / 640, 1080 / 592) = 1, though 2 x 592 = 1184 would fit
    // the full height.
    return fittingscale(roomw, roomh * ROOM_PERCENT / 100);
}

void scalepicture(BITMAP *from, BITMAP *to, int k)
{
    if (bitmap_color_depth(from) != DIRECT_DEPTH || bitmap_color_depth(to) != DIRECT_DEPTH || is_video_bitmap(to) ||
        is_screen_bitmap(to)) {
        stretch_blit(from, to, 0, 0, from->w, from->h, 0, 0, from->w * k, from->h * k);
        return;
    }
    scalelines(from, to, k, 0, 0);
}

void scalelines(BITMAP *from, BITMAP *to, int k, int x, int y)
{
    const size_t rowbytes = sizeof(uint32_t) * from->w * k;
    for (int row = 0; row < from->h; row++) {
        uint32_t *first = reinterpret_cast<uint32_t *>(to->line[y + row * k]) + x;
        widenrow(reinterpret_cast<const uint32_t *>(from->line[row]), first, from->w, k);
        for (int r = 1; r < k; r++) {
            std::memcpy(reinterpret_cast<uint32_t *>(to->line[y + row * k + r]) + x, first, rowbytes);
        }
    }
}

void putonscreen(BITMAP *picture)
{
    // A 2560 x 1440 screen gives min(4, 2) = 2, so the 1280 x 1184 picture lands at x = 640, y =
    // 128.
    const int k = fittingscale(screen->w, screen->h);
    const int x = (screen->w - WINDOW_W * k) / 2;
    const int y = (screen->h - WINDOW_H * k) / 2;
    if (k > 1 && bitmap_color_depth(picture) == DIRECT_DEPTH && bitmap_color_depth(screen) == DIRECT_DEPTH &&
        presentscaled(picture, k, x, y)) {
        return;
    }
    BITMAP *shown = picture;
    if (k > 1) {
        shown = scaledbitmap(WINDOW_W * k, WINDOW_H * k, bitmap_color_depth(picture));
        scalepicture(picture, shown, k);
    }
    acquire_screen();
    blit(shown, screen, 0, 0, x, y, shown->w, shown->h);
    release_screen();
    showpicturenow();
}

bool openwindow()
{
    if (gamesettings.fullscreen && openfullscreen()) {
        return true;
    }
    return openwindowed();
}

void togglefullscreen()
{
    gamesettings.fullscreen = !gamesettings.fullscreen;
    if (gamesettings.fullscreen) {
        keepwindowplace();
        if (!openfullscreen()) {
            // The window as it was, and nothing kept.
            gamesettings.fullscreen = false;
            // If openfullscreen gave up before setting a mode, the window still stands and is not
            // reopened. The return skips keepgamesettings, as the setting is back to what it was.
            if (screen == NULL && !openwindowed()) {
                allegro_message("earthguard: the window could not be opened again: %s\n", allegro_error);
                exit(WINDOW_LOST);
            }
            return;
        }
    } else {
        markfullscreen(false);
        framefullscreen(false);
        if (!openwindowed()) {
            allegro_message("earthguard: the window could not be opened again: %s\n", allegro_error);
            exit(WINDOW_LOST);
        }
        restorewindowplace();
    }
    keepgamesettings();
}
