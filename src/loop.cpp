// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The frame loop's pass and the present of the back buffer.
#include <allegro.h>

#include "assets.h"
#include "frame.h"
#include "pause.h"
#include "platform.h"
#include "present.h"
#include "soundwatch.h"
#include "world.h"

// Once the desktop or the window's close button has asked the game to
// end, the frames left before it does wait for no tick of the clock.
void showbuffer()
{
    if (!closerequested()) {
        waitretrace();
    }
    putonscreen(buffer);
}

void frame()
{
    watchsound();
    // In play, while paused or while the window has lost the focus, the
    // world and its music wait; the frame then goes on as it would have.
    readholdkeys();
    holdplay();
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
    keepsoundswitch();
}
