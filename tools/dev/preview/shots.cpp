// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Screenshots of the real game at fixed moments of play.
//
//     cd BUILD && ./earthguard_shots OUTDIR
//
// Runs from the game's data folder (images/ and sounds/ beside it) in a real
// window: the game's own start-up, then for each moment the world is set up
// through its globals and the game record, and the game's own frame steps
// paint and present the picture. What the window then shows is read back
// from the screen and written to OUTDIR as one BMP per moment. The pauses
// of the game take no time here and nothing is played, so a run lasts a
// second or two. Each line of the output names a picture and the turret's
// place in it.
#include <allegro.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "assets.h"
#include "frame.h"
#include "game.h"
#include "picture.h"
#include "platform.h"
#include "shell.h"
#include "world.h"

namespace {

std::string outdir;
int shotcount = 0;

// Where the next pause of the game writes its picture (empty: none).
std::string pausename;

void savescreen(const std::string &name)
{
    BITMAP *copy = create_bitmap(WINDOW_W, WINDOW_H);
    acquire_screen();
    blit(screen, copy, 0, 0, 0, 0, WINDOW_W, WINDOW_H);
    release_screen();
    char file[32];
    snprintf(file, sizeof file, "%02d-", ++shotcount);
    std::string path = outdir + "/" + file + name + ".bmp";
    if (save_bitmap(path.c_str(), copy, NULL) != 0) {
        fprintf(stderr, "earthguard_shots: could not write %s\n", path.c_str());
        exit(EXIT_FAILURE);
    }
    destroy_bitmap(copy);
    printf("%s shipx=%d shipy=%d rotate=%d score=%d level=%d health=%d\n", path.c_str(), shipx, shipy,
           rotate, cgame->score(), cgame->getLevel(), cgame->getHealth());
    fflush(stdout);
}

// The game pauses right after presenting a banner or an outcome picture:
// that is the moment a player looks at it.
void pausehere(unsigned int)
{
    if (!pausename.empty()) {
        savescreen(pausename);
        pausename.clear();
    }
}

void noretrace() {}
int nosample(const SAMPLE *, int, int, int, int) { return 0; }
int nomidi(MIDI *, int) { return 0; }
void nostop() {}

// A fixed clock: every respawn and explosion sound comes out the same on
// every run.
time_t fixedclock(time_t *t)
{
    const time_t now = 1700000000;
    if (t != NULL) {
        *t = now;
    }
    return now;
}

// The key array belongs to the library's keyboard driver; a held key is a
// set entry, which is all that readinput looks at.
void hold(int k) { key[k] = 1; }
void release(int k) { key[k] = 0; }

// Rocks, pickups and bullets out of the way: far above the window, falling.
void clearsky()
{
    for (asteroid &a : gameasteroids) {
        a.x = 0;
        a.y = -3000;
        a.state = FALLING;
    }
    for (pickup &p : gamehealth) {
        p.x = 0;
        p.y = -3000;
    }
    loadbullets();
}

// Walks the turret with a held key, one readinput per frame, until it stops.
void walk(int k)
{
    hold(k);
    for (int i = 0; i < 1000; i++) {
        int x = shipx;
        readinput();
        if (shipx == x) {
            break;
        }
    }
    release(k);
}

// Turns the barrel with a held arrow until it stops.
void turn(int k)
{
    hold(k);
    for (int i = 0; i < 100; i++) {
        int r = rotate;
        readinput();
        if (rotate == r) {
            break;
        }
    }
    release(k);
}

void frames(int n)
{
    for (int i = 0; i < n; i++) {
        frame();
    }
}

void shotframe(const std::string &name)
{
    frame();
    savescreen(name);
}

// One frame with Space held: the new bullet is painted at the muzzle.
void fireframe(const std::string &name)
{
    lastshot = 0;
    hold(KEY_SPACE);
    frame();
    release(KEY_SPACE);
    savescreen(name);
}

void home()
{
    shipx = 260;
    shipy = 300;
    rotate = 0;
}

// An asteroid that the next n frames bring to (x, y) in the last of them.
void rockat(int slot, int x, int y, int n)
{
    gameasteroids[slot].x = x;
    gameasteroids[slot].y = y - (n - 1);
    gameasteroids[slot].state = FALLING;
}

void pickupat(int slot, int x, int y, int kind, int n)
{
    gamehealth[slot].x = x;
    gamehealth[slot].y = y - (n - 1);
    gamehealth[slot].kind = kind;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: earthguard_shots OUTDIR (run from the game's data folder)\n");
        return 2;
    }
    outdir = argv[1];
    useplatform({fixedclock, pausehere, noretrace, nosample, nomidi, nostop});

    init();
    loadgame();

    // The title screen, presented by an ordinary frame.
    shotframe("title");

    // Enter: the "Level 1" banner and its pause, then the rest of the same
    // frame, which is the first picture of play.
    pausename = "level1-banner";
    hold(KEY_ENTER);
    frame();
    release(KEY_ENTER);
    savescreen("first-frame");

    // The turret driven to both ends of its track.
    clearsky();
    walk(KEY_A);
    shotframe("left-end");
    walk(KEY_D);
    shotframe("right-end");

    // Turned fully both ways, firing.
    clearsky();
    home();
    turn(KEY_LEFT);
    fireframe("turned-left-fire");
    frames(5);
    shotframe("turned-left-fire-later");
    clearsky();
    turn(KEY_RIGHT);
    fireframe("turned-right-fire");
    frames(5);
    shotframe("turned-right-fire-later");
    clearsky();
    rotate = 0;
    fireframe("upright-fire");

    // A rock of each size and one landing.
    clearsky();
    home();
    rockat(0, 40, 250, 1);
    rockat(1, 150, 350, 1);
    rockat(2, 460, 450, 1);
    rockat(3, 560, 490, 1);
    shotframe("rocks-and-explosion");

    // Score 20: the "Level 2" banner over a frame of play.
    clearsky();
    rockat(0, 90, 160, 1);
    rockat(1, 470, 380, 1);
    pickupat(0, 200, 230, GREEN_PICKUP, 1);
    cgame->increaseScore(20 - cgame->score());
    pausename = "level2-banner";
    frame();

    // A lively moment at level 2: rocks at every height, pickups, a landing,
    // a stream of bullets from a turret turned to the right.
    clearsky();
    cgame->modifyhealth(-25);
    shipx = 300;
    shipy = 300;
    rotate = 0;
    hold(KEY_RIGHT);
    for (int i = 0; i < 15; i++) {
        readinput();
    }
    release(KEY_RIGHT);
    const int busy = 70;
    rockat(0, 140, 100, busy);
    rockat(1, 400, 30, busy);
    rockat(2, 130, 345, busy);
    rockat(3, 470, 440, busy);
    rockat(4, 40, 490, busy);
    rockat(5, 250, 185, busy);
    pickupat(0, 210, 260, GREEN_PICKUP, busy);
    pickupat(1, 565, 300, YELLOW_PICKUP, busy);
    pickupat(2, 470, 150, PINK_PICKUP, busy);
    lastshot = 0;
    hold(KEY_SPACE);
    frames(busy - 1);
    release(KEY_SPACE);
    shotframe("play");

    // The last rock that the planet can take lands; the next frame is the
    // game-over picture over it.
    clearsky();
    cgame->modifyhealth(5 - cgame->getHealth());
    rockat(0, 300, 490, 1);
    rockat(1, 100, 300, 1);
    rockat(2, 480, 200, 1);
    shotframe("last-landing");
    pausename = "game-over";
    frame();

    // Score 150 after a frame of play: the won picture over it.
    clearsky();
    cgame->modifyhealth(100);
    rockat(0, 120, 280, 1);
    rockat(1, 500, 420, 1);
    frame();
    cgame->increaseScore(150 - cgame->score());
    pausename = "won";
    frame();

    deinit();
    return 0;
}
END_OF_MAIN()
