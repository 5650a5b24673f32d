// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Moving and painting the world: each object is painted, then moved.
#include <allegro.h>
#include <cstdlib>

#include "assets.h"
#include "frame.h"
#include "game.h"
#include "picture.h"
#include "world.h"

namespace {

// Paints one frame into the back buffer, from the background up to the ship, so later objects
// cover earlier ones. Objects move in the same pass, which ties their speed to the number of
// draw() calls. Landing rocks lower the population before the bar is painted, so the bar shows the
// loss in the same frame. While show is set, nothing is painted or moved.
constexpr int GROUND = 490;       // asteroids land, pickups go back up, here
constexpr int LARGE_LOWEST = 300; // lowest y drawn with the large rock
constexpr int MEDIUM_LOWEST = 399;
constexpr int MEDIUM_DROP = 20;   // the smaller rocks are drawn lower
constexpr int SMALL_DROP = 30;
constexpr int LANDING_COST = 5;
constexpr int BAR_HEIGHT = 40;
constexpr double BAR_SCALE = 6.4; // pixels per point of population

void drawbullets()
{
    for (bullet &b : gamefire) {
        if (!bulletactive(b)) {
            continue;
        }
        draw_sprite(buffer, fire, b.x, b.y);
        int s = bulletspeed;
        // The tests run from left to right, so their order matters: -40 fails the first and goes
        // up and left, 0 goes straight up, 60 reaches the last branch and goes right.
        if (b.angle == -60) {
            b.x -= s;
        } else if (b.angle <= -26) {
            b.x -= s;
            b.y -= s;
        } else if (b.angle <= 25) {
            b.y -= s;
        } else if (b.angle <= 59) {
            b.x += s;
            b.y -= s;
        } else {
            b.x += s;
        }
    }
}

void landasteroid(asteroid &a)
{
    respawn(a.x, a.y);
    a.state = FALLING;
    if (soundon) {
        playexplosion();
    }
    cgame->modifyhealth(-LANDING_COST);
}

void paintasteroid(asteroid &a)
{
    if (a.y <= LARGE_LOWEST) {
        draw_sprite(buffer, lasteroid, a.x, a.y);
    } else if (a.y <= MEDIUM_LOWEST) {
        draw_sprite(buffer, masteroid, a.x, a.y + MEDIUM_DROP);
    } else if (a.y < GROUND) {
        draw_sprite(buffer, sasteroid, a.x, a.y + SMALL_DROP);
    } else {
        draw_sprite(buffer, explosion, a.x, a.y);
        // This has to follow the painting, because respawn is handed the position the explosion is
        // drawn at.
        landasteroid(a);
    }
}

void drawasteroids()
{
    int count = asteroidsinplay();
    for (int i = 0; i < count; i++) {
        asteroid &a = gameasteroids[i];
        // Tested before the move, so a falling rock sounds on one frame only; one starting at -60
        // gets here after 60 steps.
        if (a.y == 0 && soundon) {
            playsound(fall);
        }
        paintasteroid(a);
        if (a.state > 0) {
            a.y += 1;
        }
    }
}

void drawpickups()
{
    BITMAP *images[] = {green, yellow, pink};
    int count = pickupsinplay();
    for (int i = 0; i < count; i++) {
        pickup &p = gamehealth[i];
        draw_sprite(buffer, images[p.kind], p.x, p.y);
        if (p.y < GROUND) {
            p.y += 1;
        } else {
            respawn(p.x, p.y);
        }
    }
}

void drawpopulation()
{
    // The split column is h x 6.4 truncated toward zero, not rounded.
    int split = static_cast<int>(cgame->getHealth() * BAR_SCALE);
    rectfill(buffer, 0, WINDOW_H - BAR_HEIGHT, WINDOW_W, WINDOW_H, makecol(0, 200, 0));
    // Red covers the green from the split rightwards: a population of 33 gives 211.2, so red
    // starts at column 211.
    rectfill(buffer, split, WINDOW_H - BAR_HEIGHT, WINDOW_W, WINDOW_H, makecol(255, 0, 0));
}

} // namespace

void draw()
{
    if (show) {
        return;
    }
    blit(bg, buffer, 0, 0, 0, 0, WINDOW_W, WINDOW_H);
    drawbullets();
    drawasteroids();
    drawpickups();
    drawpopulation();
    // The library counts 256 steps to a full turn, so a rotate of 64 is a quarter turn clockwise.
    rotate_sprite(buffer, ship, shipx, shipy, itofix(rotate));
}
