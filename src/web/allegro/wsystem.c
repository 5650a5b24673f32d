/* SPDX-FileCopyrightText: The Earthguard developers
 *
 * SPDX-License-Identifier: GPL-3.0-or-later
 */

/* Allegro's system driver for a web page: the driver lists, the sleeps that
 * hand the browser its turn, and the page's focus as display switches. */
#include <emscripten.h>
#include <stdio.h>

#include "allegro.h"
#include "allegro/internal/aintern.h"
#include "web.h"

/* No mouse driver: the game is played with the keyboard, the page's touch
 * controls (which press its keys) and the pads of the Gamepad API. */
_DRIVER_INFO _mouse_driver_list[] = {{0, NULL, 0}};
_DRIVER_INFO _joystick_driver_list[] = {
   {JOYSTICK_WEB, &joystick_web, TRUE},
   {0, NULL, 0}
};

_DRIVER_INFO _system_driver_list[] = {
   {SYSTEM_WEB, &system_web, TRUE},
   {SYSTEM_NONE, &system_none, FALSE},
   {0, NULL, 0}
};

_DRIVER_INFO _keyboard_driver_list[] = {
   {KEYBOARD_WEB, &keyboard_web, TRUE},
   {0, NULL, 0}
};

_DRIVER_INFO _timer_driver_list[] = {
   {TIMER_WEB, &timer_web, TRUE},
   {0, NULL, 0}
};

BEGIN_GFX_DRIVER_LIST
   {GFX_WEB, &gfx_web, TRUE},
END_GFX_DRIVER_LIST

BEGIN_DIGI_DRIVER_LIST
   {DIGI_WEB, &digi_web, TRUE},
END_DIGI_DRIVER_LIST

BEGIN_MIDI_DRIVER_LIST
   MIDI_DRIVER_DIGMID
END_MIDI_DRIVER_LIST

static int page_away = FALSE;

void _web_sleep(unsigned int ms)
{
   _web_present();
   emscripten_sleep(ms);
}

/* The page tells of a change of its focus or visibility: away when the tab
 * is hidden or the page lost the focus, as a desktop window's switch out. */
EMSCRIPTEN_KEEPALIVE void web_page_away(int away)
{
   if (away == page_away)
      return;
   page_away = away;
   if (away) {
      _web_release_keys();
      _switch_out();
   }
   else {
      _switch_in();
   }
}

static int web_init(void)
{
   os_type = OSTYPE_UNIX;
   os_multitasking = TRUE;
   return 0;
}

static void web_exit(void)
{
}

static void web_get_executable_name(char *output, int size)
{
   /* The data sit in the virtual file system's root, beside this name. */
   do_uconvert("/earthguard", U_ASCII, output, U_CURRENT, size);
}

static void web_set_window_title(AL_CONST char *name)
{
   (void)name; /* the page carries its own title */
}

static int web_set_close_button_callback(void (*proc)(void))
{
   (void)proc;
   return -1; /* a page has no close button of its own */
}

static void web_message(AL_CONST char *msg)
{
   char text[1024];
   fputs(uconvert(msg, U_CURRENT, text, U_ASCII, sizeof text), stderr);
}

/* Only the switch callbacks are offered: the page goes on drawing. */
static int web_set_display_switch_mode(int mode)
{
   return mode == SWITCH_BACKGROUND || mode == SWITCH_BACKAMNESIA ? 0 : -1;
}

static int web_desktop_color_depth(void)
{
   return 32;
}

static int web_get_desktop_resolution(int *width, int *height)
{
   *width = EM_ASM_INT({ return window.innerWidth; });
   *height = EM_ASM_INT({ return window.innerHeight; });
   return 0;
}

static void web_yield_timeslice(void)
{
   _web_sleep(0);
}

static void *web_create_mutex(void)
{
   static int one_thread;
   return &one_thread;
}

static void web_no_mutex(void *handle)
{
   (void)handle;
}

SYSTEM_DRIVER system_web = {
   SYSTEM_WEB,
   empty_string,
   empty_string,
   "Web page",
   web_init,
   web_exit,
   web_get_executable_name,
   NULL, /* find_resource */
   web_set_window_title,
   web_set_close_button_callback,
   web_message,
   NULL, /* assert */
   NULL, /* save_console_state */
   NULL, /* restore_console_state */
   NULL, /* create_bitmap */
   NULL, /* created_bitmap */
   NULL, /* create_sub_bitmap */
   NULL, /* created_sub_bitmap */
   NULL, /* destroy_bitmap */
   NULL, /* read_hardware_palette */
   NULL, /* set_palette_range */
   NULL, /* get_vtable */
   web_set_display_switch_mode,
   NULL, /* display_switch_lock */
   web_desktop_color_depth,
   web_get_desktop_resolution,
   NULL, /* get_gfx_safe_mode */
   web_yield_timeslice,
   web_create_mutex,
   web_no_mutex,
   web_no_mutex,
   web_no_mutex,
   NULL, /* gfx_drivers: the lists above */
   NULL, /* digi_drivers */
   NULL, /* midi_drivers */
   NULL, /* keyboard_drivers */
   NULL, /* mouse_drivers */
   NULL, /* joystick_drivers */
   NULL  /* timer_drivers */
};
