// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The window around the game's picture: its whole-number scale, fullscreen,
// and the present of a picture into it. The game always draws a 640 x 592
// picture; only the present knows the window's size.
#ifndef EARTHGUARD_PRESENT_H
#define EARTHGUARD_PRESENT_H

#include <allegro.h>

#include "picture.h"

// A window may take the desktop's width and this share of its height, which
// leaves room for the desktop's panels and the window's frame.
constexpr int ROOM_PERCENT = 90;

// The largest whole k with 640k <= w and 592k <= h, and at least 1.
int fittingscale(int w, int h);

// The window's scale: the setting (1 to 4), or with AUTO_SCALE the largest
// that fits the desktop's room.
int windowscale(int setting, int roomw, int roomh);

// Copies from into to with each pixel a k x k block (to is k times as large).
void scalepicture(BITMAP *from, BITMAP *to, int k);

// The 32-bit rows of from written into to's rows at (x, y), each pixel a
// k x k block; to must be 32-bit with plain rows in memory.
void scalelines(BITMAP *from, BITMAP *to, int k, int x, int y);

// A 640 x 592 picture on the screen at the largest whole scale that fits
// it, centred: straight into the screen where the platform allows, else
// through a scaled bitmap that the next call reuses.
void putonscreen(BITMAP *picture);

// Opens the window as the settings say: windowed at its scale, or
// fullscreen at the desktop's size. False when the library cannot.
bool openwindow();

// Between the window and fullscreen; the choice is kept in the settings.
void togglefullscreen();

#endif
