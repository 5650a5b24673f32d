// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "world.h"

#include <allegro.h>
#include <cstdlib>

#include "game.h"
#include "picture.h"
#include "platform.h"

// Holds the game's shared state as plain globals and fills the tables that the rest of the game
// reads and changes. The loaders for pickups and asteroids place each slot through respawn, which
// reseeds first, so a pickup's kind is drawn from the same fresh sequence as its place. Asteroid
// slots past the first 30 keep the zeros of static storage.
bullet gamefire[TABLE_SIZE];
asteroid gameasteroids[TABLE_SIZE];
pickup gamehealth[TABLE_SIZE];

int shipx = 260;
int shipy = 300;
int rotate = 0;
int speed = 2;
int bulletspeed = 2;
int lastshot = 0;
int nextshot = 20;
bool show = true;
bool soundon = true;
int pan = 128;
int pitch = 1000;
bool newlevel = false;
bool paused = false;

// The clock is read before the generator's number is drawn. The two are
// added as unsigned numbers, so that the seed is their sum modulo 2^32 on
// every platform: where time_t and int are 32 bits (WebAssembly), a signed
// sum overflows on most draws.
void reseed()
{
    time_t now = gameclock(0);
    int r = rand();
    srand(static_cast<unsigned int>(now) + static_cast<unsigned int>(r));
}

void respawn(int32_t &x, int32_t &y)
{
    reseed();
    x = rand() % (WINDOW_W - SPAWN_MARGIN);
    y = -(rand() % SPAWN_HEIGHT);
}

void loadbullets()
{
    for (bullet &b : gamefire) {
        b.x = 0;
        b.y = 0;
    }
}

void loadhealth()
{
    for (pickup &p : gamehealth) {
        respawn(p.x, p.y);
        p.kind = rand() % PICKUP_KINDS;
    }
}

void loadasteroids()
{
    for (int i = 0; i < SPAWNED_ASTEROIDS; i++) {
        respawn(gameasteroids[i].x, gameasteroids[i].y);
        gameasteroids[i].state = FALLING;
    }
}

// 5 at level 1, then 3 per level.
int asteroidsinplay()
{
    int level = cgame->getLevel();
    return level == 1 ? 5 : 3 * level;
}

int pickupsinplay() { return 2 * cgame->getLevel(); }

bool bulletactive(const bullet &b) { return b.x > 0 || b.y > 0; }
