// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "game.h"

game *cgame = new game();

game::game() : over(false), fastshots(0), level(1), health(MAX_HEALTH), points(0) {}

bool game::isOver() { return over; }

void game::setOver() { over = true; }

int game::score() { return points; }

void game::increaseScore(int n) { points += n; }

int game::getLevel() { return level; }

void game::levelup() { level += 1; }

int game::getHealth() { return health; }

// Adds first, then clamps: upper bound before lower bound.
void game::modifyhealth(int d)
{
    health += d;
    if (health > MAX_HEALTH) {
        health = MAX_HEALTH;
    }
    if (health < MIN_HEALTH) {
        health = MIN_HEALTH;
    }
}

// Takes one fast shot from the budget if any is left.
bool game::fastshot()
{
    if (fastshots > 0) {
        fastshots -= 1;
        return true;
    }
    return false;
}

void game::increaseFastshot() { fastshots += FASTSHOT_GRANT; }
