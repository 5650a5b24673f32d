/* SPDX-FileCopyrightText: The Earthguard developers
 *
 * SPDX-License-Identifier: GPL-3.0-or-later
 */

/* Allegro's drivers for a web page: what they share. The page's own
 * script (src/web/page/) calls the functions marked EMSCRIPTEN_KEEPALIVE. */
#ifndef EARTHGUARD_WEB_ALLEGRO_H
#define EARTHGUARD_WEB_ALLEGRO_H

#include "allegro.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SYSTEM_WEB    AL_ID('W','E','B',' ')
#define GFX_WEB       AL_ID('W','C','N','V')
#define KEYBOARD_WEB  AL_ID('W','K','E','Y')
#define TIMER_WEB     AL_ID('W','T','I','M')
#define DIGI_WEB      AL_ID('W','A','U','D')
#define JOYSTICK_WEB  AL_ID('W','P','A','D')

extern SYSTEM_DRIVER system_web;
extern GFX_DRIVER gfx_web;
extern KEYBOARD_DRIVER keyboard_web;
extern TIMER_DRIVER timer_web;
extern DIGI_DRIVER digi_web;
extern JOYSTICK_DRIVER joystick_web;

/* Copies the screen bitmap onto the page's canvas, if one is open and the
 * program has drawn on the screen since the last time; a picture the same
 * as the one shown is not put on the canvas again. */
void _web_present(void);

/* Moves the library's timers on by a buffer of this many frames at this
 * rate: the mixed sound is the timers' clock. */
void _web_advance_timers(int frames, int rate);

/* Whether the page holds its sound back for now (the browser's autoplay
 * rule, or a rest through a hold), rather than having lost it. */
int _web_sound_held_back(void);

/* Whether play holds and the sound may rest (the game's restsound()). */
int _web_sound_resting(void);

/* Lets go of every held key: the page lost the keyboard. */
void _web_release_keys(void);

/* Gives the browser its turn for ms milliseconds (0: one turn); the page
 * handles its events and timers meanwhile. */
void _web_sleep(unsigned int ms);

/* How many pads the page has connected now (the Gamepad API). */
int _web_pads_connected(void);

/* The page's touch controls hold and let go of a key, as the keyboard
 * does; a key stays down while either holds it. */
void _web_touch_key(int scancode, int down);

#ifdef __cplusplus
}
#endif

#endif
