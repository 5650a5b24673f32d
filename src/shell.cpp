// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell.h"

#include <allegro.h>
#include <cstdlib>

#include "assets.h"
#include "platform.h"
#include "world.h"

#ifdef ALLEGRO_WITH_XWINDOWS
// The window icon, drawn by the asset generator; the X11 driver reads it
// through this library global when it opens the window.
#include "earthguard.xpm"
extern "C" void *allegro_icon;
#endif

namespace {

constexpr int START_FAILED = -1;

// The library leaves its error text empty when it finds no display.
void failstartup(const char *what)
{
    const char *reason = allegro_error[0] ? allegro_error
                                          : "no display could be opened (is DISPLAY set to a running X server?)";
    allegro_message("earthguard: %s: %s\n", what, reason);
    exit(START_FAILED);
}

// An empty timer routine: with a user timer installed the library's timer
// thread ticks often enough for vsync() to follow the 70 Hz simulated
// retrace. The retrace wait stays the only thing that paces the frames.
// At the retrace's own rate the thread wakes once per retrace: measured in a
// window, faster rates spread the frame intervals more (100 Hz beats against
// the retrace) and cost more wake-ups; slower ones drop frames.
void retracetick() {}
END_OF_STATIC_FUNCTION(retracetick)

constexpr int RETRACE_TICK_HZ = 70;

} // namespace

void init()
{
#ifdef ALLEGRO_WITH_XWINDOWS
    allegro_icon = earthguard_xpm;
#endif
    if (allegro_init() != 0) {
        failstartup("could not start the graphics library");
    }
    int depth = desktop_color_depth();
    if (depth == 0) {
        depth = FALLBACK_DEPTH;
    }
    set_color_depth(depth);
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, WINDOW_W, WINDOW_H, 0, 0) != 0) {
        allegro_message("%s\n", allegro_error);
        exit(START_FAILED);
    }
    install_timer();
    LOCK_FUNCTION(retracetick);
    install_int_ex(retracetick, BPS_TO_TIMER(RETRACE_TICK_HZ));
    install_keyboard();
    install_mouse();
    install_sound(DIGI_AUTODETECT, MIDI_AUTODETECT, NULL);
}

void instructions()
{
    if (show) {
        blit(ins, buffer, 0, 0, 0, 0, ins->w, ins->h);
    }
}

void loadgame()
{
    loadmusic();
    loadimages();
    requireassets();
    loadbullets();
    loadhealth();
    loadasteroids();
    instructions();
    if (soundon) {
        gameplaymidi(bgintro, TRUE);
    }
}

void deinit()
{
    clear_keybuf();
    releaseassets();
}
