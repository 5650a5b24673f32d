// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The game record: progress of the one game a run plays.
#ifndef EARTHGUARD_GAME_H
#define EARTHGUARD_GAME_H

#include <cstdint>

// Population bounds and the fast-shot grant of a yellow pickup.
constexpr int MAX_HEALTH = 100;
constexpr int MIN_HEALTH = 0;
constexpr int FASTSHOT_GRANT = 20;

class game {
public:
    game();

    bool isOver();
    void setOver();

    int score();
    void increaseScore(int n);

    int getLevel();
    void levelup();

    int getHealth();
    void modifyhealth(int d);

    bool fastshot();
    void increaseFastshot();

private:
    bool over;
    int32_t fastshots;
    int32_t level;
    int32_t health;
    int32_t points;
};

// The one record, made during static initialisation and never deleted.
extern game *cgame;

#endif
