// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Hit detection: every bullet slot against the asteroids, then the pickups.
#include <allegro.h>
#include <cstdlib>

#include "assets.h"
#include "frame.h"
#include "game.h"
#include "world.h"

namespace {

// Asteroid hit box around the image's top-left corner, bounds inclusive.
constexpr int ROCK_LEFT = -5;
// With the other bounds this makes a box 36 by 31 pixels: a rock at (100, 50) is hit by a bullet
// with x 95 to 130 and y 90 to 120.
constexpr int ROCK_RIGHT = 30;
constexpr int ROCK_TOP = 40;
constexpr int ROCK_BOTTOM = 70;
constexpr int PICKUP_SIZE = 23;  // pickup box: px .. px + 23
constexpr int SLOWEST = 2;
constexpr int SLOWDOWN_ODDS = 8; // one hit in eight slows the turret
constexpr int GREEN_HEAL = 5;

bool hitsasteroid(const bullet &b, const asteroid &a)
{
    return b.x >= a.x + ROCK_LEFT && b.x <= a.x + ROCK_RIGHT && b.y >= a.y + ROCK_TOP &&
           b.y <= a.y + ROCK_BOTTOM;
}

bool hitspickup(const bullet &b, const pickup &p)
{
    return b.x >= p.x && b.x <= p.x + PICKUP_SIZE && b.y >= p.y && b.y <= p.y + PICKUP_SIZE;
}

// A coordinate below 1 is what freebulletslot takes for a free slot, so firebullet can use this
// one again.
void emptyslot(bullet &b)
{
    b.x = 0;
    b.y = 0;
}

void shootasteroid(asteroid &a, bullet &b)
{
    respawn(a.x, a.y);
    a.state = FALLING;
    // At speed 2 the first test fails and no random number is drawn; at 3 a hit can bring it down
    // to 2.
    if (speed > SLOWEST && rand() % SLOWDOWN_ODDS == 0) {
        speed -= 1;
    }
    cgame->increaseScore(1);
    emptyslot(b);
    if (soundon) {
        playexplosion();
    }
}

void collect(pickup &p)
{
    switch (p.kind) {
    case GREEN_PICKUP:
        cgame->modifyhealth(GREEN_HEAL);
        break;
    case YELLOW_PICKUP:
        cgame->increaseFastshot();
        break;
    case PINK_PICKUP:
        // There is no cap here: a speed of 5 becomes 6 until the next readinput cuts it back.
        speed += 1;
        break;
    }
}

void shootpickup(pickup &p, bullet &b)
{
    if (soundon) {
        // Indexed by kind, so the order must follow the pickup constants' values. Sound and effect
        // both come before the kind is drawn anew below.
        SAMPLE *sounds[] = {greenhealth, yellowhealth, pinkhealth};
        playsound(sounds[p.kind]);
    }
    collect(p);
    respawn(p.x, p.y);
    p.kind = rand() % PICKUP_KINDS;
    emptyslot(b);
}

} // namespace

void checkhit()
{
    int rocks = asteroidsinplay();
    for (int i = 0; i < rocks; i++) {
        // The loop goes on after a hit, so later slots are tested against the rock's new position.
        for (bullet &b : gamefire) {
            if (hitsasteroid(b, gameasteroids[i])) {
                shootasteroid(gameasteroids[i], b);
            }
        }
    }
    int pickups = pickupsinplay();
    for (int i = 0; i < pickups; i++) {
        for (bullet &b : gamefire) {
            if (hitspickup(b, gamehealth[i])) {
                shootpickup(gamehealth[i], b);
            }
        }
    }
}
