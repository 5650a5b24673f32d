// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The few calls that reach the clock, the pauses, the frame's wait and the
// sound device go through these pointers. The game uses the library's own calls;
// tests swap in recorders so they can fix the clock and see every pause and
// sound without waiting for them.
#ifndef EARTHGUARD_PLATFORM_H
#define EARTHGUARD_PLATFORM_H

#include <allegro.h>
#include <ctime>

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

#endif
