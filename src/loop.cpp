// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The frame loop's pass and the present of the back buffer.
#include <allegro.h>

#include "assets.h"
#include "frame.h"
#include "platform.h"
#include "soundwatch.h"
#include "world.h"

void showbuffer()
{
    waitretrace();
    acquire_screen();
    blit(buffer, screen, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
    release_screen();
}

namespace {

// In play, while the window has lost the focus, the world and its music
// wait; the frame then goes on as it would have.
void holdwhileaway()
{
    if (show || !windowaway()) {
        return;
    }
    midi_pause();
    waitwhileaway();
    midi_resume();
}

} // namespace

void frame()
{
    watchsound();
    holdwhileaway();
    scare_mouse();
    readinput();
    checkgame();
    draw();
    showinfo();
    checkhit();
    levelup();
    showbuffer();
    levelupRest();
    unscare_mouse();
}
