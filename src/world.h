// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The world: bullet, asteroid and pickup tables, the turret, the shared
// tuning values and flags, and the spawn rule.
#ifndef EARTHGUARD_WORLD_H
#define EARTHGUARD_WORLD_H

#include <cstdint>

struct bullet {
    int32_t x;
    int32_t y;
    int32_t angle;
};

struct asteroid {
    int32_t x;
    int32_t y;
    int32_t state;
};

struct pickup {
    int32_t x;
    int32_t y;
    int32_t kind;
};

constexpr int TABLE_SIZE = 100;
constexpr int SPAWNED_ASTEROIDS = 30;  // slots filled at start-up
constexpr int FALLING = 3;             // state of every spawned asteroid
constexpr int SPAWN_MARGIN = 40;       // x = rand() % (WINDOW_W - 40)
constexpr int SPAWN_HEIGHT = 1000;     // y = -(rand() % 1000)
constexpr int PICKUP_KINDS = 3;

enum pickupkind { GREEN_PICKUP = 0, YELLOW_PICKUP = 1, PINK_PICKUP = 2 };

extern bullet gamefire[TABLE_SIZE];
extern asteroid gameasteroids[TABLE_SIZE];
extern pickup gamehealth[TABLE_SIZE];

extern int shipx;
extern int shipy;
extern int rotate;
extern int speed;
extern int bulletspeed;
extern int lastshot;
extern int nextshot;
extern bool show;
extern bool soundon;
extern int pan;
extern int pitch;
extern bool newlevel;
extern bool paused;

// Reseeds the generator from the clock plus its own next number.
void reseed();

// A new random place above the window: reseed, then x, then y.
void respawn(int32_t &x, int32_t &y);

void loadbullets();
void loadhealth();
void loadasteroids();

// How many asteroids and pickups the current level puts in play.
int asteroidsinplay();
int pickupsinplay();

// A bullet slot is moved and drawn while either coordinate is positive.
bool bulletactive(const bullet &b);

#endif
