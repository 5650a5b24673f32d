/*
 * SPDX-FileCopyrightText: The Earthguard developers
 *
 * SPDX-License-Identifier: GPL-3.0-or-later
 */

/* Whether the library's X11 window is sent memory that nobody wrote. The
 * windowed driver maps its window, then creates the image that backs the
 * screen; set_gfx_mode() clears the screen only after the driver's init()
 * has returned, and in between the library's window thread may answer the
 * window's first expose by putting that image into it (as soon as the
 * image exists, even before init() returns). A driver of ours wraps the X11
 * windowed driver and does not return from its init() until the window
 * thread has put the image, as a loaded machine may leave the main thread
 * unscheduled, so that put falls into the gap every time. Run under
 * valgrind's memcheck, on an X server without MIT-SHM (a shared memory
 * image starts zeroed): writev() handed uninitialised bytes is the fault.
 *   screenimage
 * Exit status 0 once the mode is set and the window thread has run, 2 if
 * the mode could not be set, 3 if the window thread put nothing into the
 * window. */

#include <allegro.h>
#include <allegro/platform/aintunix.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <xalleg.h>

#define PROBE_ID AL_ID('P','R','O','B')
#define WIDTH 640
#define HEIGHT 480
#define DEPTH 32
#define AFTER_MS 300 /* the window thread polls every few milliseconds */
#define PUT_WAIT_MS 30000 /* counted in rest(1) calls, so at least that long */

extern _DRIVER_INFO _xwin_gfx_driver_list[];

static GFX_DRIVER probe_driver;
static GFX_DRIVER *windowed;
static void (*redraw)(int x, int y, int w, int h);
static pthread_t main_thread;
static atomic_int before_clear = 1;
static atomic_int put_in_gap;

/* The window's redrawer, noting the window thread's put of the image
 * before set_gfx_mode() could clear the screen. */
static void noting_redraw(int x, int y, int w, int h)
{
    redraw(x, y, w, h);
    if (atomic_load(&before_clear) && _xwin.ximage && !pthread_equal(pthread_self(), main_thread))
        atomic_store(&put_in_gap, 1);
}

static BITMAP *probe_init(int w, int h, int v_w, int v_h, int color_depth)
{
    BITMAP *bmp = windowed->init(w, h, v_w, v_h, color_depth);
    int waited;
    for (waited = 0; bmp && !atomic_load(&put_in_gap) && waited < PUT_WAIT_MS; waited++)
        rest(1);
    atomic_store(&before_clear, 0);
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
    main_thread = pthread_self();
    redraw = _xwin_window_redrawer;
    _xwin_window_redrawer = noting_redraw;
    set_color_depth(DEPTH);
    if (set_gfx_mode(PROBE_ID, WIDTH, HEIGHT, 0, 0) != 0) {
        fprintf(stderr, "screenimage: no window: %s\n", allegro_error);
        return 2;
    }
    if (!atomic_load(&put_in_gap)) {
        fprintf(stderr, "screenimage: the window thread put nothing into the window\n");
        return 3;
    }
    rest(AFTER_MS);
    printf("screenimage: window set\n");
    return 0;
}
