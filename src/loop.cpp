// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The frame loop's pass and the present of the back buffer.
#include <allegro.h>

#include "assets.h"
#include "frame.h"
#include "platform.h"

void showbuffer()
{
    waitretrace();
    acquire_screen();
    blit(buffer, screen, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
    release_screen();
}

void frame()
{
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
