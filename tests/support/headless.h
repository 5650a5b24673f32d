// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Test support: the game's library on a window-less Allegro, with the clock
// fixed and every pause, sound, track and present recorded instead of made.
#ifndef EARTHGUARD_TEST_HEADLESS_H
#define EARTHGUARD_TEST_HEADLESS_H

#include <allegro.h>
#include <ctime>
#include <string>
#include <vector>

#include "game.h"
#include "world.h"

// Everything the frame steps can change: the tables, the turret, the
// tuning values and flags, and the game record.
struct worldstate {
    bullet fire[TABLE_SIZE];
    asteroid rocks[TABLE_SIZE];
    pickup pickups[TABLE_SIZE];
    int shipx, shipy, rotate, speed, bulletspeed, lastshot, nextshot, pan, pitch;
    bool show, soundon, newlevel, paused;
    game record;
};

worldstate captureworld();
void restoreworld(const worldstate &w);

// Brings up Allegro without a display and a 640 x 592, 32-bit "screen"
// (a memory bitmap), once per process.
void startheadless();

// Restores every world global, table and the game record to the values they
// had when the process started, clears the keys and the recording, and puts
// the recorder hooks in place.
void resetgame();

// Loads the real generated catalogue from the build folder.
void loadrealassets();

// Fills the catalogue with stand-ins: solid-colour bitmaps of the real
// sprites' sizes, silent samples and empty tracks, all distinct handles.
void makestandinassets();

// The clock that every reseed reads while the recorder is in place.
extern time_t fixedtime;

// What the game asked the platform for, in order: "rest 2000",
// "sample sounds/gun/shot.wav", "midi sounds/background/level1.mid",
// "stopmidi", "present".
extern std::vector<std::string> platformcalls;

// Only the entries that start with `prefix`.
std::vector<std::string> callsstarting(const std::string &prefix);

// Holds exactly these keys down (all others up).
void holdkeys(std::initializer_list<int> scancodes);

// A screen pixel of the last present, and a back-buffer pixel.
int presentedpixel(int x, int y);

#endif
