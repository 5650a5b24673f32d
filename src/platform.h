// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The few calls that reach the clock, the pauses, the retrace and the sound
// device go through these pointers. The game uses the library's own calls;
// tests swap in recorders so they can fix the clock and see every pause and
// sound without waiting for them.
#ifndef EARTHGUARD_PLATFORM_H
#define EARTHGUARD_PLATFORM_H

#include <allegro.h>
#include <ctime>
#include <string>

#include "present.h"

extern time_t (*gameclock)(time_t *);
extern void (*gamerest)(unsigned int ms);
extern void (*waitretrace)();
extern int (*gameplaysample)(const SAMPLE *spl, int vol, int pan, int freq, int loop);
extern int (*gameplaymidi)(MIDI *midi, int loop);
extern void (*gamestopmidi)();

// One full set of those calls, to swap in at once.
struct platformset {
    time_t (*clock)(time_t *);
    void (*rest)(unsigned int ms);
    void (*retrace)();
    int (*playsample)(const SAMPLE *spl, int vol, int pan, int freq, int loop);
    int (*playmidi)(MIDI *midi, int loop);
    void (*stopmidi)();
};

void useplatform(const platformset &calls);

// The window's close button and input focus. The library reports both on its
// own thread, so its callbacks only set flags that the frame loop reads.
// Installed once the window is open; until then, and without a window, no
// close is requested and the window counts as focused.
void watchwindow();
bool closerequested();

// Asks for the close as the close button does; safe in a signal handler.
void requestclose();
bool windowaway();

// Sleeps a moment (a frame's time) in a hold, so its keys are read often.
void waitamoment();

// What differs between desktops (src/linux, src/windows, src/web):
// The room a window may take: the desktop's size, or on Windows the work
// area of the monitor the window opens on.
void desktoproom(int &w, int &h);

// Readies the window for a mode of the whole screen's size, or for the
// window again, before the mode is set; false where the platform offers no
// fullscreen (the window then stays as it is).
bool framefullscreen(bool on);

// Tells the desktop that the window now covers the screen, or no longer
// does (EWMH's fullscreen state on X11); the window's size is already set.
void markfullscreen(bool on);

// Where the window sits, kept before fullscreen and put back after it.
void keepwindowplace();
void restorewindowplace();

// Writes the 32-bit picture scaled by k straight into the screen at (x, y)
// and shows it, where the platform's screen is plain memory (X11); false,
// having done nothing, where it is not.
bool presentscaled(BITMAP *picture, int k, int x, int y);

// The folder of the player's settings file, or "" when there is no home.
std::string settingsfolder();

#endif
