/* SPDX-FileCopyrightText: The Earthguard developers
 *
 * SPDX-License-Identifier: GPL-3.0-or-later
 */

/* Allegro's screen on the page's canvas: a 32-bit memory bitmap in the
 * desktop's pixel layout, drawn by the library's own code. Whenever the
 * program lets go of the screen (release_screen(), as the game does after
 * each frame's blit) the picture is copied into the canvas's byte order and
 * what differs from the picture shown is put on the canvas, a rectangle
 * around each band of changed rows: a still picture (a title, a pause, a
 * banner's wait) costs the browser nothing, and a frame of play only what
 * moved. */
#include <emscripten.h>
#include <stdlib.h>
#include <string.h>

#include "allegro.h"
#include "allegro/internal/aintern.h"
#include "web.h"

#define SCREEN_DEPTH 32

static uint32_t *pixels;     /* the screen bitmap's memory */
static uint32_t *canvas_rgba; /* the same picture in the canvas's byte order */
static uint32_t *shown_pixels; /* the screen as last shown */
static int screen_w, screen_h;
static int drawn;             /* the program has let go of the screen since the last look */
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

/* The rectangles of the picture that changed, each (x, y, w, h), put on
 * the canvas from the whole picture in the canvas's byte order. */
EM_JS(void, canvas_put, (const void *rgba, int w, int h, const int *rects, int count), {
   var image = Module.screenImage;
   if (!image || image.data.buffer !== HEAPU8.buffer || image.at !== rgba) {
      image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4), w, h);
      image.at = rgba;
      Module.screenImage = image;
   }
   for (var i = 0; i < count; i++) {
      var r = HEAP32.subarray((rects >> 2) + 4 * i, (rects >> 2) + 4 * i + 4);
      Module.screenContext.putImageData(image, 0, 0, r[0], r[1], r[2], r[3]);
   }
});

/* Each picture the program shows, put on the canvas or not: for the page
 * (Module.onShown, the loader's; Module.onFrame, the page's script's) and
 * for a page that watches the frames (the tests' and benchmarks' probes). */
EM_JS(void, canvas_shown, (int put), {
   if (Module.onShown)
      Module.onShown(put);
   if (Module.onFrame)
      Module.onFrame(put);
   if (window.earthguardShown)
      window.earthguardShown(put);
});

/* Changed rows no further apart than this are put as one rectangle; at
 * most MAX_RECTS rectangles a picture, the last taking in what is left. */
#define MERGE_ROWS 8
#define MAX_RECTS 16

static int rects[MAX_RECTS * 4];

static int add_rect(int count, int left, int top, int right, int bottom)
{
   int *r;
   if (count == MAX_RECTS) {
      r = rects + 4 * (count - 1);
      left = MIN(left, r[0]);
      right = MAX(right, r[0] + r[2] - 1);
      top = r[1];
      count--;
   }
   r = rects + 4 * count;
   r[0] = left;
   r[1] = top;
   r[2] = right - left + 1;
   r[3] = bottom - top + 1;
   return count + 1;
}

/* Whether a row of the screen differs from the same row last shown: eight
 * bytes at a time, as the rows are (640 pixels of 4 bytes). */
static int row_changed(const uint32_t *now, const uint32_t *before)
{
   const uint64_t *a = (const uint64_t *)now;
   const uint64_t *b = (const uint64_t *)before;
   int i, n = screen_w / 2;
   uint64_t differ = 0;
   for (i = 0; i < n; i++)
      differ |= a[i] ^ b[i];
   if (screen_w & 1)
      differ |= now[screen_w - 1] ^ before[screen_w - 1];
   return differ != 0;
}

/* The screen's 0x00RRGGBB words as R, G, B, opaque A bytes, in place of the
 * last picture's, row by row where a row changed; the rectangles that
 * changed, in rects: how many. */
static int convert_picture(void)
{
   int x, y, count = 0;
   int top = -1, bottom = 0, left = 0, right = 0;
   for (y = 0; y < screen_h; y++) {
      const uint32_t *from = pixels + y * screen_w;
      uint32_t *seen = shown_pixels + y * screen_w;
      uint32_t *to = canvas_rgba + y * screen_w;
      int first = screen_w, last = -1;
      if (!row_changed(from, seen))
         continue;
      for (x = 0; x < screen_w; x++) {
         uint32_t p = from[x];
         if (p != seen[x]) {
            seen[x] = p;
            to[x] = ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16) | 0xFF000000u;
            if (x < first)
               first = x;
            last = x;
         }
      }
      if (last < 0)
         continue;
      if (top >= 0 && y - bottom <= MERGE_ROWS) {
         bottom = y;
         left = MIN(left, first);
         right = MAX(right, last);
         continue;
      }
      if (top >= 0)
         count = add_rect(count, left, top, right, bottom);
      top = bottom = y;
      left = first;
      right = last;
   }
   if (top >= 0)
      count = add_rect(count, left, top, right, bottom);
   return count;
}

void _web_present(void)
{
   int count;
   if (!pixels || !drawn)
      return;
   drawn = FALSE;
   count = convert_picture();
   if (count > 0)
      canvas_put(canvas_rgba, screen_w, screen_h, rects, count);
   canvas_shown(count > 0);
}

static void release_screen_bitmap(BITMAP *bmp)
{
   (void)bmp;
   drawn = TRUE;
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
   shown_pixels = malloc((size_t)w * h * sizeof *shown_pixels);
   if (!pixels || !canvas_rgba || !shown_pixels) {
      free(pixels);
      free(canvas_rgba);
      free(shown_pixels);
      pixels = canvas_rgba = shown_pixels = NULL;
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("Not enough memory"));
      return NULL;
   }
   /* No screen pixel has its top byte set: the first picture is all new. */
   memset(shown_pixels, 0xFF, (size_t)w * h * sizeof *shown_pixels);
   b = _make_bitmap(w, h, (uintptr_t)pixels, &gfx_web, SCREEN_DEPTH, w * sizeof *pixels);
   if (!b) {
      free(pixels);
      free(canvas_rgba);
      free(shown_pixels);
      pixels = canvas_rgba = shown_pixels = NULL;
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
   /* The first picture is always put, black or not. */
   drawn = TRUE;
   gfx_web.w = w;
   gfx_web.h = h;
   return b;
}

static void web_gfx_exit(BITMAP *b)
{
   (void)b;
   free(pixels);
   free(canvas_rgba);
   free(shown_pixels);
   pixels = canvas_rgba = shown_pixels = NULL;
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
