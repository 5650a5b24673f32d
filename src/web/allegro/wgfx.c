/* SPDX-FileCopyrightText: The Earthguard developers
 *
 * SPDX-License-Identifier: GPL-3.0-or-later
 */

/* Allegro's screen on the page's canvas: a 32-bit memory bitmap in the
 * desktop's pixel layout, drawn by the library's own code, and copied onto
 * the canvas whenever the program lets go of the screen or gives the browser
 * its turn. */
#include <emscripten.h>
#include <stdlib.h>

#include "allegro.h"
#include "allegro/internal/aintern.h"
#include "web.h"

#define SCREEN_DEPTH 32

static uint32_t *pixels;     /* the screen bitmap's memory */
static uint32_t *canvas_rgba; /* the same picture in the canvas's byte order */
static int screen_w, screen_h;
static GFX_VTABLE screen_vtable;

EM_JS(int, canvas_open, (int w, int h), {
   var canvas = document.getElementById('screen');
   if (!canvas)
      return 0;
   canvas.width = w;
   canvas.height = h;
   Module.screenContext = canvas.getContext('2d', {alpha: false});
   if (Module.onScreenSize)
      Module.onScreenSize(w, h);
   return 1;
});

EM_JS(void, canvas_put, (const void *rgba, int w, int h), {
   var data = new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4);
   Module.screenContext.putImageData(new ImageData(data, w, h), 0, 0);
   if (Module.onPresent)
      Module.onPresent();
});

void _web_present(void)
{
   int i, n;
   if (!pixels)
      return;
   n = screen_w * screen_h;
   /* 0x00RRGGBB words to R, G, B, opaque A bytes. */
   for (i = 0; i < n; i++) {
      uint32_t p = pixels[i];
      canvas_rgba[i] = ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16) | 0xFF000000u;
   }
   canvas_put(canvas_rgba, screen_w, screen_h);
}

static void release_screen_bitmap(BITMAP *bmp)
{
   (void)bmp;
   _web_present();
}

static BITMAP *web_gfx_init(int w, int h, int v_w, int v_h, int color_depth)
{
   BITMAP *b;
   if (color_depth != SCREEN_DEPTH) {
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("Unsupported color depth"));
      return NULL;
   }
   if ((v_w != 0 && v_w != w) || (v_h != 0 && v_h != h)) {
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("Unsupported virtual resolution"));
      return NULL;
   }
   if (!canvas_open(w, h)) {
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("The page has no canvas"));
      return NULL;
   }
   pixels = calloc((size_t)w * h, sizeof *pixels);
   canvas_rgba = calloc((size_t)w * h, sizeof *canvas_rgba);
   if (!pixels || !canvas_rgba) {
      free(pixels);
      free(canvas_rgba);
      pixels = canvas_rgba = NULL;
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("Not enough memory"));
      return NULL;
   }
   b = _make_bitmap(w, h, (uintptr_t)pixels, &gfx_web, SCREEN_DEPTH, w * sizeof *pixels);
   if (!b) {
      free(pixels);
      free(canvas_rgba);
      pixels = canvas_rgba = NULL;
      return NULL;
   }
   /* The library's own drawing for 32-bit memory bitmaps; releasing the
    * screen shows it. */
   screen_vtable = *_get_vtable(SCREEN_DEPTH);
   screen_vtable.release = release_screen_bitmap;
   b->vtable = &screen_vtable;
   /* The X11 driver's layout on a 24-bit desktop, 0x00RRGGBB, so that
    * every colour the library works out is the desktop's. */
   _rgb_r_shift_32 = 16;
   _rgb_g_shift_32 = 8;
   _rgb_b_shift_32 = 0;
   _rgb_a_shift_32 = 24;
   screen_w = w;
   screen_h = h;
   gfx_web.w = w;
   gfx_web.h = h;
   return b;
}

static void web_gfx_exit(BITMAP *b)
{
   (void)b;
   free(pixels);
   free(canvas_rgba);
   pixels = canvas_rgba = NULL;
}

GFX_DRIVER gfx_web = {
   GFX_WEB,
   empty_string,
   empty_string,
   "Canvas",
   web_gfx_init,
   web_gfx_exit,
   NULL, /* scroll */
   NULL, /* vsync */
   NULL, /* set_palette */
   NULL, NULL, NULL, /* request_scroll, poll_scroll, enable_triple_buffer */
   NULL, NULL, NULL, NULL, /* video bitmaps */
   NULL, NULL, /* system bitmaps */
   NULL, NULL, NULL, NULL, /* mouse sprite */
   NULL, /* drawing_mode */
   NULL, NULL, /* save/restore video state */
   NULL, /* set_blender_mode */
   NULL, /* fetch_mode_list */
   0, 0, /* w, h: set on init */
   TRUE, /* linear */
   0, 0, 0, 0,
   TRUE /* windowed */
};
