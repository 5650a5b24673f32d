/* SPDX-FileCopyrightText: The Earthguard developers
 *
 * SPDX-License-Identifier: GPL-3.0-or-later
 */

/* Allegro's timers on a page: the browser calls web_timer_tick() every few
 * milliseconds (and the sound output before each mix), which hands the time
 * gone by to the library's own timer list; the MIDI player runs from it. */
#include <emscripten.h>

#include "allegro.h"
#include "allegro/internal/aintern.h"
#include "web.h"

#define TICK_MS 4

static double last_tick;
static int running;

EMSCRIPTEN_KEEPALIVE void web_timer_tick(void)
{
   double now, elapsed;
   if (!running)
      return;
   now = emscripten_get_now();
   elapsed = now - last_tick;
   if (elapsed < 1.0)
      return;
   /* Whole timer units only; the rest is counted in the next tick. */
   {
      long units = (long)(elapsed * TIMERS_PER_SECOND / 1000.0);
      last_tick += units * 1000.0 / TIMERS_PER_SECOND;
      _handle_timer_tick(units);
   }
}

EM_JS(void, tick_every, (int ms), {
   Module.timerTicker = setInterval(function() { Module._web_timer_tick(); }, ms);
});

EM_JS(void, stop_ticking, (void), {
   clearInterval(Module.timerTicker);
});

static int web_timer_init(void)
{
   last_tick = emscripten_get_now();
   running = TRUE;
   tick_every(TICK_MS);
   return 0;
}

static void web_timer_exit(void)
{
   running = FALSE;
   stop_ticking();
}

static void web_rest(unsigned int ms, void (*callback)(void))
{
   double end = emscripten_get_now() + ms;
   if (!callback) {
      _web_sleep(ms);
      return;
   }
   while (emscripten_get_now() < end) {
      callback();
      _web_sleep(1);
   }
}

TIMER_DRIVER timer_web = {
   TIMER_WEB,
   empty_string,
   empty_string,
   "Page timers",
   web_timer_init,
   web_timer_exit,
   NULL, NULL, NULL, NULL, /* the library's own timer list */
   NULL, NULL, /* no retrace to simulate */
   web_rest
};
