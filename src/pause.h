// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The player's pause and the hold while the window is away, and the keys
// that work on every screen: the pause keys (P and Pause), the fullscreen
// keys (F11) and Alt+Enter.
#ifndef EARTHGUARD_PAUSE_H
#define EARTHGUARD_PAUSE_H

#include <allegro.h>

// Where the "Paused" banner sits on the picture.
constexpr int PAUSE_BOX_X = 200;
constexpr int PAUSE_BOX_Y = 190;  // in the sky, clear of the turret
constexpr int PAUSE_BOX_W = 240;
constexpr int PAUSE_BOX_H = 76;

// Pauses play or ends the pause, as P does; nothing on the title screen.
void togglepause();

// Whether the player's pause is on.
bool pausedbyplayer();

// A pause key or the pad's Start pressed since the last look pauses play; a
// fullscreen key or Alt+Enter switches fullscreen. A key held down counts once.
void readholdkeys();

// In play, while paused or while the window is away: the held picture with
// the banner, the music paused, until the pause ends and the window is back.
// The quit keys (Esc) and the window's close button end the hold (the game
// then quits), the sound keys (F2) switch the sound, fullscreen works.
void holdplay();

// Whether Enter is part of Alt+Enter: held since it was pressed with Alt.
// Such an Enter does not start the game.
bool enterforfullscreen();

// The banner over a copy of the picture.
void drawpausebanner(BITMAP *picture);

#endif
