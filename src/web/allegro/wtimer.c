/* SPDX-FileCopyrightText: The Earthguard developers
 *
 * SPDX-License-Identifier: GPL-3.0-or-later
 */

/* Allegro's timers on a page. The library's own timer list (the MIDI
 * player is its one user here) moves on by the sound that is mixed: each
 * buffer the sound output mixes hands its length to the list, so the music
 * keeps time with what is heard, a suspended sound holds it, and nothing
 * wakes the page between buffers. rest() gives the browser its turn. */
#include <emscripten.h>

#include "allegro.h"
#include "allegro/internal/aintern.h"
#include "web.h"

static int running;
/* What the last buffers' lengths left over of a timer unit, in frames
 * times TIMERS_PER_SECOND. */
static long long carried;

void _web_advance_timers(int frames, int rate)
{
   if (!running || rate <= 0)
      return;
   carried += (long long)frames * TIMERS_PER_SECOND;
   _handle_timer_tick((int)(carried / rate));
   carried %= rate;
}

static int web_timer_init(void)
{
   carried = 0;
   running = TRUE;
   return 0;
}

static void web_timer_exit(void)
{
   running = FALSE;
}

/* While play holds, a short rest (the hold's look at the keys) lasts until
 * the page has an input or focus event, or this long: the page wakes ten
 * times a second instead of seventy, and a key is still seen at once. */
#define HOLD_LOOK_MS 100

EM_ASYNC_JS(void, sleep_until_event, (int ms), {
   await new Promise(function(resolve) {
      var names = ['keydown', 'keyup', 'pointerdown', 'focus', 'blur', 'visibilitychange'];
      var done = function() {
         clearTimeout(timer);
         names.forEach(function(name) { window.removeEventListener(name, done, true); });
         resolve();
      };
      var timer = setTimeout(done, ms);
      names.forEach(function(name) { window.addEventListener(name, done, true); });
   });
});

static void web_rest(unsigned int ms, void (*callback)(void))
{
   double end = emscripten_get_now() + ms;
   /* A pad's buttons send the page no event: while one is read, the hold
    * looks as often as it asks, or a short press of Start goes unseen. */
   if (!callback && _web_sound_resting() && ms < HOLD_LOOK_MS && num_joysticks == 0) {
      _web_present();
      sleep_until_event(HOLD_LOOK_MS);
      return;
   }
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
