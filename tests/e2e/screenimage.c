/*
 * SPDX-FileCopyrightText: The Earthguard developers
 *
 * SPDX-License-Identifier: GPL-3.0-or-later
 */

/* Whether the library's X11 window is sent memory that nobody wrote. The
 * windowed driver maps its window, then creates the image that backs the
 * screen; set_gfx_mode() clears the screen only after the driver's init()
 * has returned, and in between the library's window thread may answer the
 * window's first expose by putting that image into it. A driver of ours
 * wraps the X11 windowed driver and rests after its init(), as a loaded
 * machine may leave the main thread unscheduled, so the thread's first put
 * falls into that gap every time. Run under valgrind's memcheck: writev()
 * handed uninitialised bytes is the fault.
 *   screenimage
 * Exit status 0 once the mode is set and the window thread has run, 2 if
 * the mode could not be set. */

#include <allegro.h>
#include <allegro/platform/aintunix.h>
#include <stdio.h>

#define PROBE_ID AL_ID('P','R','O','B')
#define WIDTH 640
#define HEIGHT 480
#define DEPTH 32
#define GAP_MS 300 /* the window thread polls every few milliseconds */

extern _DRIVER_INFO _xwin_gfx_driver_list[];

static GFX_DRIVER probe_driver;
static GFX_DRIVER *windowed;

static BITMAP *probe_init(int w, int h, int v_w, int v_h, int color_depth)
{
    BITMAP *bmp = windowed->init(w, h, v_w, v_h, color_depth);
    rest(GAP_MS);
    return bmp;
}

static GFX_DRIVER *x11_windowed_driver(void)
{
    int i;
    for (i = 0; _xwin_gfx_driver_list[i].driver; i++) {
        if (_xwin_gfx_driver_list[i].id == GFX_XWINDOWS)
            return _xwin_gfx_driver_list[i].driver;
    }
    return NULL;
}

int main(void)
{
    if (allegro_init() != 0 || install_timer() != 0) {
        fprintf(stderr, "screenimage: no library: %s\n", allegro_error);
        return 2;
    }
    windowed = x11_windowed_driver();
    if (windowed == NULL) {
        fprintf(stderr, "screenimage: the library has no X11 windowed driver\n");
        return 2;
    }
    probe_driver = *windowed;
    probe_driver.id = PROBE_ID;
    probe_driver.init = probe_init;
    _unix_register_gfx_driver(PROBE_ID, &probe_driver, FALSE, TRUE);
    set_color_depth(DEPTH);
    if (set_gfx_mode(PROBE_ID, WIDTH, HEIGHT, 0, 0) != 0) {
        fprintf(stderr, "screenimage: no window: %s\n", allegro_error);
        return 2;
    }
    rest(GAP_MS);
    printf("screenimage: window set\n");
    return 0;
}
