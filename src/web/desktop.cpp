// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The page around the canvas: the page itself scales the canvas to the
// browser window and keeps its pixels sharp, so the game's screen stays at
// 1x; fullscreen is the browser's own, and nothing outlives the page.
#include <allegro.h>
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

bool framefullscreen(bool) { return false; }

void markfullscreen(bool) {}

void keepwindowplace() {}

void restorewindowplace() {}

bool presentscaled(BITMAP *, int, int, int) { return false; }

void showpicturenow() {}

// No folder: the page's file system goes with the page, so settings are
// not saved.
std::string settingsfolder() { return ""; }
