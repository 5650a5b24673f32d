// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "busiest.h"

#include <allegro.h>
#include <ctime>

#include "assets.h"
#include "frame.h"
#include "game.h"
#include "platform.h"
#include "world.h"

namespace {

time_t quietclock(time_t *out)
{
    if (out) {
        *out = 1700000000;
    }
    return 1700000000;
}
void quietrest(unsigned int) {}
void quietretrace() {}
int quietsample(const SAMPLE *, int, int, int, int) { return 0; }
int quietmidi(MIDI *, int) { return 0; }
void quietstopmidi() {}

} // namespace

worldstate busiest;

// Level 6, mid-game: every asteroid, pickup and bullet on the screen.
void setupbusiestframe()
{
    static bool ready = false;
    if (ready) {
        restoreworld(busiest);
        return;
    }
    loadrealassets();
    resetgame();
    useplatform({quietclock, quietrest, quietretrace, quietsample, quietmidi, quietstopmidi});
    loadbullets();
    loadhealth();
    loadasteroids();
    show = false;
    for (int i = 1; i < 6; i++) {
        cgame->levelup();
    }
    newlevel = true;          // past the last threshold
    cgame->increaseScore(101); // no threshold, no win
    cgame->modifyhealth(-30);  // a bar with both colours
    cgame->increaseFastshot();
    // Rocks spread over the whole fall, large, medium and small.
    for (int i = 0; i < asteroidsinplay(); i++) {
        gameasteroids[i] = {20 + 33 * i, -60 + 29 * i, FALLING};
    }
    for (int i = 0; i < pickupsinplay(); i++) {
        gamehealth[i] = {10 + 51 * i, 20 + 37 * i, i % PICKUP_KINDS};
    }
    // Bullets all over the window, in every sector, away from the targets'
    // boxes so that the frame stays the same frame after frame.
    const int angles[] = {-60, -40, 0, 40, 60};
    for (int i = 0; i < TABLE_SIZE; i++) {
        gamefire[i] = {5 + (i * 61) % 600, 200 + (i * 7) % 250, angles[i % 5]};
    }
    shipx = 120;
    shipy = 310;
    rotate = 24;
    speed = 3;
    lastshot = 10;
    holdkeys({KEY_SPACE, KEY_D, KEY_LEFT});
    busiest = captureworld();
    ready = true;
}

