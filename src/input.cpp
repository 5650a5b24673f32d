// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Keyboard and pad handling: held keys and the pad's held controls become
// game actions once per frame.
#include <allegro.h>
#include <cstdlib>

#include "assets.h"
#include "frame.h"
#include "game.h"
#include "keys.h"
#include "pad.h"
#include "pause.h"
#include "picture.h"
#include "platform.h"
#include "port.h"
#include "settings.h"
#include "world.h"

namespace {

constexpr int SPEED_CAP = 5;
constexpr int LEFT_END = -48;    // the turret moves left while shipx is beyond this
constexpr int RIGHT_END = 592;   // and right while shipx is short of this
constexpr int LEVEL_TOP = 300;   // shipy on the flat middle of the ground
constexpr int LEFT_SLOPE = 180;  // the ground falls away left of here
constexpr int RIGHT_SLOPE = 340; // and right of here
constexpr int RISE_LEFT = 200;   // a right step from left of here climbs
constexpr int MAX_TURN = 60;
constexpr int TURN_STEP = 2;
constexpr int MUZZLE_X = 41;
constexpr int MUZZLE_Y = 15;
constexpr int FAST_BULLET = 4;
constexpr int SLOW_BULLET = 2;
constexpr int NO_SLOT = -1;

// Enter on the title screen: the "Level 1" banner, a pause, the music.
void leavetitle()
{
    blit(bg, buffer, 0, 0, 0, 0, bg->w, bg->h);
    gamestopmidi();
    writetext("Level 1", BANNER_X, WINDOW_H / 2 - BANNER_RISE);
    showbuffer();
    gamerest(BANNER_PAUSE);
    // Play's tracks need every instrument; a page may still be loading
    // them behind the title (the banner then stays a little longer).
    awaitinstruments();
    // A close request ends the banner's pause; the game then quits, and
    // the level's track (its instruments loaded first) is not started.
    if (soundon && !closerequested()) {
        gameplaymidi(level1, TRUE);
    }
    show = false;
}

// The free slot with the highest index, or NO_SLOT.
int freebulletslot()
{
    int chosen = NO_SLOT;
    for (int i = 0; i < TABLE_SIZE; i++) {
        if (gamefire[i].x < 1 || gamefire[i].y < 1) {
            chosen = i;
        }
    }
    return chosen;
}

void firebullet()
{
    int muzzlex = shipx + rotate + MUZZLE_X;
    int muzzley = shipy + abs(rotate) - MUZZLE_Y;
    int slot = freebulletslot();
    if (slot == NO_SLOT || lastshot > 0) {
        return;
    }
    gamefire[slot].x = muzzlex;
    gamefire[slot].y = muzzley;
    gamefire[slot].angle = rotate;
    lastshot = nextshot;
    bool fast = cgame->fastshot();
    bulletspeed = fast ? FAST_BULLET : SLOW_BULLET;
    if (soundon) {
        playsound(fast ? fastshot : shot);
    }
}

// The ground is level in the middle and falls away to both sides; the
// height changes by one pixel per frame of movement, not per pixel moved.
void moveleft()
{
    shipx -= speed;
    if (shipx <= LEFT_SLOPE) {
        shipy += 1;
    }
    if (shipy > LEVEL_TOP && shipx > RIGHT_SLOPE) {
        shipy -= 1;
    }
}

void moveright()
{
    if (shipx > RIGHT_SLOPE) {
        shipy += 1;
    }
    if (shipy > LEVEL_TOP && shipx < RISE_LEFT) {
        shipy -= 1;
    }
    shipx += speed;
}

// An Enter that is part of Alt+Enter starts nothing.
bool startheld()
{
    for (int code : gamesettings.keys.of(keyaction::start).codes) {
        if (keyheld(code) && !(code == KEY_ENTER && enterforfullscreen())) {
            return true;
        }
    }
    return false;
}

} // namespace

void readinput()
{
    readpad();
    const padactions pad = padheld();
    // The cool-down stops at 0: only whether it is above 0 matters, and an
    // endless count would overflow in a very long session.
    if (lastshot > 0) {
        lastshot -= 1;
    }
    if (speed > SPEED_CAP) {
        speed = SPEED_CAP;
    }
    // The window's close button, and Back held for a second, quit as Esc does.
    if (actionheld(keyaction::quit) || closerequested() || padquitheld()) {
        cgame->setOver();
    }
    if (actionheld(keyaction::sound)) {
        soundon = !soundon;
    }
    if ((startheld() || pad.start) && show) {
        leavetitle();
    }
    if (actionheld(keyaction::shoot) || pad.fire) {
        firebullet();
    }
    if ((actionheld(keyaction::driveleft) || pad.left) && shipx > LEFT_END) {
        moveleft();
    }
    if ((actionheld(keyaction::driveright) || pad.right) && shipx < RIGHT_END) {
        moveright();
    }
    if ((actionheld(keyaction::aimright) || pad.barrelright) && rotate < MAX_TURN) {
        rotate += TURN_STEP;
    }
    if ((actionheld(keyaction::aimleft) || pad.barrelleft) && rotate > -MAX_TURN) {
        rotate -= TURN_STEP;
    }
}

void keepsoundswitch()
{
    if (!actionheld(keyaction::sound) && gamesettings.sound != soundon) {
        gamesettings.sound = soundon;
        keepgamesettings();
    }
}
