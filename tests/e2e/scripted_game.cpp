// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A game played by script in a real window, with its real sound.
//
//     cd BUILD && ./earthguard_scripted [SECONDS]
//
// Runs from the game's data folder. Start-up is the game's own; every pause,
// retrace wait, sample and track goes to the library as in the game. Two
// seconds on the title screen, then Enter (the "Level 1" banner and its
// pause), then Space held on every frame with one rock parked in the line of
// fire, so that every shot brings it down: a point every 20 frames. The
// other rocks and the pickups wait far above the window, so nothing lands
// and nothing else is hit. The hit that makes 20 raises the level inside the
// game's own frame: jingle, "Level 2" banner, pause, level-two music. The
// game then goes on without firing for SECONDS (default 5) and is ended with
// Esc.
//
//     cd BUILD && ./earthguard_scripted --track NAME SECONDS
//
// plays one of the game's tracks (level1 or level2) on its own for SECONDS
// after the same start-up, and quits: a reference recording of that track.
//
// Each line of output is a moment of the run: seconds since start, then
// what happened: "title", "play", "score N", "level N", "quit"; "track"
// where a track starts on its own.
#include <allegro.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "assets.h"
#include "frame.h"
#include "game.h"
#include "platform.h"
#include "shell.h"
#include "world.h"

namespace {

using clock_type = std::chrono::steady_clock;
const clock_type::time_point started = clock_type::now();

double elapsed() { return std::chrono::duration<double>(clock_type::now() - started).count(); }

void milestone(const char *what, int n = -1)
{
    if (n >= 0) {
        printf("%.3f %s %d\n", elapsed(), what, n);
    } else {
        printf("%.3f %s\n", elapsed(), what);
    }
    fflush(stdout);
}

// The rock that every shot hits. A bullet leaves the upright turret at
// (shipx + 41, shipy - 15) = (301, 285) and is moved to y 283 in the frame
// it is fired; the rock, put at y 215 before the frame, falls to 216, so its
// box (x 285..320, y 256..286) holds the bullet when hits are tested.
constexpr int TARGET_SLOT = 0;
constexpr int TARGET_X = 290;
constexpr int TARGET_Y = 215;
constexpr int FAR_ABOVE = -3000;

// The rock in the line of fire, everything else out of the way. A hit
// respawns the rock at a random place; this puts it back.
void parkworld(bool target)
{
    for (int i = 0; i < SPAWNED_ASTEROIDS; i++) {
        gameasteroids[i].x = 0;
        gameasteroids[i].y = FAR_ABOVE;
        gameasteroids[i].state = FALLING;
    }
    for (pickup &p : gamehealth) {
        p.x = 0;
        p.y = FAR_ABOVE;
    }
    if (target) {
        gameasteroids[TARGET_SLOT].x = TARGET_X;
        gameasteroids[TARGET_SLOT].y = TARGET_Y;
    }
}

// A held key is a set entry of the library's key array, which is all that
// readinput looks at.
void framewith(int k)
{
    key[k] = 1;
    frame();
    key[k] = 0;
}

// The game's own start-up: the intro track is playing when it returns.
void startup()
{
    init();
    loadgame();
}

void framesfor(double seconds)
{
    const double until = elapsed() + seconds;
    while (elapsed() < until) {
        frame();
    }
}

// The track handles are filled by loadmusic, so the name is looked up after
// start-up.
int playtrack(const char *name, double seconds)
{
    startup();
    MIDI *track = nullptr;
    if (strcmp(name, "level1") == 0) {
        track = level1;
    } else if (strcmp(name, "level2") == 0) {
        track = level2;
    } else {
        fprintf(stderr, "earthguard_scripted: no track %s (level1 or level2)\n", name);
        deinit();
        return 2;
    }
    gamestopmidi();
    milestone("track");
    gameplaymidi(track, TRUE);
    const double until = elapsed() + seconds;
    while (elapsed() < until) {
        showbuffer();
    }
    gamestopmidi();
    milestone("quit");
    deinit();
    return 0;
}

constexpr double TITLE_SECONDS = 2.0;
constexpr int LEVEL_SCORE = 20;
constexpr int MAX_FRAMES = 5000; // twenty hits take about 400

int play(double after)
{
    startup();
    milestone("title");
    framesfor(TITLE_SECONDS);

    framewith(KEY_ENTER);
    milestone("play");

    int score = cgame->score();
    for (int i = 0; cgame->score() < LEVEL_SCORE; i++) {
        if (i == MAX_FRAMES || cgame->isOver()) {
            milestone("stuck at score", cgame->score());
            deinit();
            return 1;
        }
        parkworld(true);
        framewith(KEY_SPACE);
        if (cgame->score() != score) {
            score = cgame->score();
            milestone("score", score);
        }
    }
    milestone("level", cgame->getLevel());

    const double until = elapsed() + after;
    while (elapsed() < until && !cgame->isOver()) {
        parkworld(false);
        frame();
    }
    framewith(KEY_ESC);
    milestone("quit");
    deinit();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && strcmp(argv[1], "--track") == 0) {
        return playtrack(argv[2], atof(argv[3]));
    }
    if (argc > 2) {
        fprintf(stderr, "usage: earthguard_scripted [SECONDS] | --track level1|level2 SECONDS\n");
        return 2;
    }
    return play(argc == 2 ? atof(argv[1]) : 5.0);
}
END_OF_MAIN()
