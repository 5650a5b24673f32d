// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Outcome and levels: loss and win, the caption, the level thresholds.
#include <allegro.h>

#include "assets.h"
#include "frame.h"
#include "game.h"
#include "picture.h"
#include "platform.h"
#include "world.h"

namespace {

constexpr int WINNING_SCORE = 150;
constexpr int CAPTION_X = 20;
constexpr int CAPTION_RISE = 25; // above the bottom edge
constexpr int GAMEOVER_X = 220;
constexpr int WON_X = 200;
constexpr int OUTCOME_Y = 200;

// One score threshold: it fires while the latch holds `latch`, then flips it.
struct threshold {
    int score;
    bool latch;
    const char *banner;
    MIDI **track;
};

const threshold thresholds[] = {
    {20, false, "Level 2", &level2},
    {40, true, "Level 3", &level3},
    {60, false, "Level 4", &level4},
    {80, true, "Level 5", &level5},
    {100, false, "Final Level", &level6},
};

void losegame()
{
    cgame->setOver();
    gamestopmidi();
    playsound(gameend);
    draw_sprite(buffer, gameover, GAMEOVER_X, OUTCOME_Y);
    showbuffer();
    gamerest(LOSS_PAUSE);
}

void wingame()
{
    gamestopmidi();
    playsound(praise);
    draw_sprite(buffer, won, WON_X, OUTCOME_Y);
    gameplaymidi(wongame, TRUE);
    showbuffer();
    gamerest(WIN_PAUSE);
    cgame->setOver();
}

void firethreshold(const threshold &t)
{
    gamestopmidi();
    playsound(nextlevel);
    writetext(t.banner, BANNER_X, WINDOW_H / 2 - BANNER_RISE);
    paused = true;
    cgame->levelup();
    gameplaymidi(*t.track, TRUE);
    newlevel = !t.latch;
}

} // namespace

void writetext(const char *text, int x, int y)
{
    textout_ex(buffer, font, text, x, y, makecol(255, 255, 255), -1);
}

// The loss test runs first; the win test follows whatever it found.
void checkgame()
{
    if (cgame->getHealth() < 1) {
        losegame();
    }
    if (cgame->score() > WINNING_SCORE - 1) {
        wingame();
    }
}

void showinfo()
{
    if (!show) {
        writetext("Earth's Population", CAPTION_X, WINDOW_H - CAPTION_RISE);
    }
}

void levelup()
{
    for (const threshold &t : thresholds) {
        if (cgame->score() == t.score && newlevel == t.latch) {
            firethreshold(t);
            return;
        }
    }
}

void levelupRest()
{
    for (const threshold &t : thresholds) {
        if (cgame->score() == t.score && paused) {
            gamerest(BANNER_PAUSE);
            paused = false;
            return;
        }
    }
}
