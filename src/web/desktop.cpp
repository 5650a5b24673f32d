// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The page around the canvas: the page itself scales the canvas to the
// browser window and keeps its pixels sharp, so the game's screen stays at
// 1x; fullscreen is the page's (src/web/page/fit.js), and nothing outlives
// the page.
#include <allegro.h>
#include <emscripten.h>
#include <string>

#include "picture.h"
#include "port.h"

// The page's title names the game; a tab has no other identity.
void namewindow() {}

void desktoproom(int &w, int &h)
{
    w = WINDOW_W;
    h = WINDOW_H;
}

// The page takes F11 and Alt+Enter itself; a fullscreen key of the
// player's own comes here, and the page puts the game's area on the whole
// screen or takes it off (the browser refuses it without a key just
// pressed). The game's screen stays as it is.
bool framefullscreen(bool on)
{
    if (on) {
        EM_ASM({
            if (window.earthguardFit)
                earthguardFit.toggleFullscreen();
        });
    }
    return false;
}

void markfullscreen(bool) {}

void keepwindowplace() {}

void restorewindowplace() {}

bool presentscaled(BITMAP *, int, int, int) { return false; }

void showpicturenow() {}

// No folder: the page's file system goes with the page, so settings are
// not saved.
std::string settingsfolder() { return ""; }
