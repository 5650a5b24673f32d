// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The steps of one frame, in the order the frame loop runs them.
#ifndef EARTHGUARD_FRAME_H
#define EARTHGUARD_FRAME_H

// The frame loop runs 70 times a second on the game's own clock (each
// port's waitnextretrace), the rate of the library's simulated retrace.
constexpr int RETRACE_HZ = 70;

void readinput();
void checkgame();
void draw();
void showinfo();
void checkhit();
void levelup();
// Copies the whole back buffer to the screen once the frame's tick of the
// 70 Hz clock has come.
void showbuffer();
void levelupRest();

// One pass of the frame loop: every step above, in order.
void frame();

// F2's switch goes to the settings file once the sound's keys are let go
// (held, it flips on every frame), so the next session starts with it.
void keepsoundswitch();

// Pauses of the game, in milliseconds.
constexpr unsigned int BANNER_PAUSE = 2000;
constexpr unsigned int LOSS_PAUSE = 6500;
constexpr unsigned int WIN_PAUSE = 10000;

// Level banners are written here, white on the picture.
constexpr int BANNER_X = 275;
constexpr int BANNER_RISE = 50;  // above the window's middle row

// Writes a line of white text into the back buffer.
void writetext(const char *text, int x, int y);

#endif
