// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell.h"

#include <allegro.h>
#include <cstdio>
#include <cstdlib>

#include "assets.h"
#include "mix.h"
#include "pad.h"
#include "platform.h"
#include "port.h"
#include "present.h"
#include "settings.h"
#include "soundwatch.h"
#include "world.h"

namespace {

// Takes the program from launch to a ready title screen, and down again at quit. init() brings up
// library, window, input and sound in that order; loadgame() relies on it and fills assets and
// tables before drawing. A failed library or window start ends in failstartup(), which never
// returns, so later steps can count on both.
constexpr int START_FAILED = -1;

constexpr const char *WINDOW_TITLE = "Earthguard";

// The library leaves its error text empty when it finds no display.
void failstartup(const char *what)
{
    const char *reason = allegro_error[0] ? allegro_error
                                          : "no display could be opened (is DISPLAY set to a running X server?)";
    char text[ALLEGRO_ERROR_SIZE + 256];
    snprintf(text, sizeof text, "earthguard: %s: %s\n", what, reason);
    tellfailure(text);
    // A POSIX shell sees -1 as 255, the low eight bits.
    exit(START_FAILED);
}

} // namespace

void init()
{
    entergamefolder();
    // Checked before allegro_init(), so a second copy ends without opening anything.
    if (anothercopyrunning()) {
        exit(EXIT_SUCCESS);
    }
    namewindow();
    notesignals();
    if (allegro_init() != 0) {
        failstartup("could not start the graphics library");
    }
    guarddesktop();
    set_window_title(WINDOW_TITLE);
    int depth = desktop_color_depth();
    // Allegro reports 0 when it cannot tell the desktop's depth.
    if (depth == 0) {
        depth = FALLBACK_DEPTH;
    }
    set_color_depth(depth);
    readgamesettings();
    // Copied before startsound(), whose install applies the volumes.
    musicvolume = gamesettings.musicvolume;
    effectsvolume = gamesettings.effectsvolume;
    soundon = gamesettings.sound;
    if (!openwindow()) {
        failstartup("could not open the window");
    }
    install_timer();
    shorttimersleeps();
    install_keyboard();
    install_mouse();
    watchpad();
    startsound();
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
    // Must precede instructions(), which dereferences ins.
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
    hidewindow();
    clear_keybuf();
    releaseassets();
    leavedesktop();
}
