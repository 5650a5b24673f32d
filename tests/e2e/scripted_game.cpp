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
//     cd BUILD && ./earthguard_scripted --track NAME SECONDS [FROM_BEAT [SECONDS FROM_BEAT]...]
//
// plays one of the game's tracks (intro, level1 ... level6, wongame) on its
// own for SECONDS after the same start-up, and quits: a reference recording
// of that track. With FROM_BEAT the looping track starts at that beat (the
// library's own seek), so that a breakdown or the loop's restart comes
// within the recording; more pairs play further stretches in turn, each
// started afresh.
//
//     cd BUILD && ./earthguard_scripted --level N SECONDS
//
// plays level N (1 to 6, or 7 for the won game) as the player hears it:
// after the title the score is set just under the level's threshold, so the
// first hit raises the level in the game's own frame (level-up call, banner,
// pause, the level's track; the praise and the won track for 7). Then for
// SECONDS it fires on every frame it can, and the shots take turns: one
// brings down the parked rock, one flies off into the sky, one hits a
// pickup (green, yellow and pink in turn). Each sample the game plays is
// printed as "sample NAME", and at the frame's retrace, once every sample
// of the frame has started, the volume its voice plays at as "volume NAME
// V" (0-255, before the mixer's own gain). The player's volumes come from
// the settings file, as in the game.
//
//     cd BUILD && ./earthguard_scripted --stack N SECONDS
//
// plays level N as --level does, and every STACK_SECONDS three rocks land
// in one frame (while the shots go on), as rocks that come in together do
// in a real game; each landing is printed as "landing", and the population
// they cost is given back.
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
#include <vector>

#include "assets.h"
#include "port.h"
#include "frame.h"
#include "game.h"
#include "platform.h"
#include "shell.h"
#include "world.h"

#include <utility>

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

// Each time the sound device ran dry, told at the next frame: all that the
// recording holds after it plays late by the silence left.
long underrunstold = 0;
void (*libraryretrace)() = nullptr; // the game's own, set at start-up

// The samples started since the last retrace, by name, with their voices.
std::vector<std::pair<const char *, int>> thisframe;

void retraceandtellunderruns()
{
    long underruns = soundunderruns();
    if (underruns > underrunstold) {
        underrunstold = underruns;
        milestone("underrun");
    }
    for (const auto &[name, voice] : thisframe) {
        printf("%.3f volume %s %d\n", elapsed(), name, voice >= 0 ? voice_get_volume(voice) : -1);
    }
    fflush(stdout);
    thisframe.clear();
    libraryretrace();
}

// The game's own start-up: the intro track is playing when it returns.
void startup()
{
    init();
    loadgame();
    libraryretrace = waitretrace;
    useplatform({gameclock, gamerest, retraceandtellunderruns, gameplaysample, gameplaymidi, gamestopmidi});
}

void framesfor(double seconds)
{
    const double until = elapsed() + seconds;
    while (elapsed() < until) {
        frame();
    }
}

// A stretch of a track: how long it plays, from which beat.
struct stretch {
    double seconds;
    int from_beat;
};

// The track handles are filled by loadmusic, so the name is looked up after
// start-up.
int playtrack(const char *name, const std::vector<stretch> &stretches)
{
    startup();
    const struct {
        const char *name;
        MIDI *track;
    } tracks[] = {{"intro", bgintro}, {"level1", level1}, {"level2", level2}, {"level3", level3},
                  {"level4", level4}, {"level5", level5}, {"level6", level6}, {"wongame", wongame}};
    MIDI *track = nullptr;
    for (const auto &t : tracks) {
        if (strcmp(name, t.name) == 0) {
            track = t.track;
        }
    }
    if (track == nullptr) {
        fprintf(stderr, "earthguard_scripted: no track %s\n", name);
        deinit();
        return 2;
    }
    for (const stretch &s : stretches) {
        gamestopmidi();
        milestone("track");
        gameplaymidi(track, TRUE);
        if (s.from_beat > 0) {
            midi_seek(s.from_beat);
        }
        const double until = elapsed() + s.seconds;
        while (elapsed() < until) {
            showbuffer();
        }
    }
    gamestopmidi();
    milestone("quit");
    deinit();
    return 0;
}

// SECONDS [FROM_BEAT [SECONDS FROM_BEAT]...]
std::vector<stretch> stretchesfrom(int count, char **words)
{
    std::vector<stretch> out;
    for (int i = 0; i < count; i += 2) {
        out.push_back({atof(words[i]), i + 1 < count ? atoi(words[i + 1]) : 0});
    }
    return out;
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
        // A rock that respawns onto a bullet (the empty slots lie at (0, 0))
        // gives a second point in the same frame: each point is told.
        while (score < cgame->score()) {
            milestone("score", ++score);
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


// Every sample the game plays, by name, on its way to the library.
int (*librarysample)(const SAMPLE *, int, int, int, int) = nullptr;

int namedsample(const SAMPLE *spl, int vol, int pan_, int freq, int loop)
{
    const struct {
        const SAMPLE *sample;
        const char *name;
    } names[] = {{shot, "shot"},          {fastshot, "fastshot"},   {fall, "fall"},
                 {explosion1, "explode1"}, {explosion2, "explode2"}, {explosion3, "explode3"},
                 {hit1, "hit1"},          {hit2, "hit2"},           {greenhealth, "green"},
                 {yellowhealth, "yellow"}, {pinkhealth, "pink"},     {praise, "praise"},
                 {gameend, "gameend"},    {nextlevel, "levelup"}};
    const char *name = "other";
    for (const auto &n : names) {
        if (n.sample == spl) {
            name = n.name;
            printf("%.3f sample %s\n", elapsed(), n.name);
            fflush(stdout);
        }
    }
    const int voice = librarysample(spl, vol, pan_, freq, loop);
    thisframe.emplace_back(name, voice);
    return voice;
}

void namesamples()
{
    librarysample = gameplaysample;
    useplatform({gameclock, gamerest, retraceandtellunderruns, namedsample, gameplaymidi, gamestopmidi});
}

// Where a pickup sits so that a bullet fired upright hits it in the frame it
// is fired: the bullet is at (301, 283) when hits are tested, and the pickup
// falls a pixel before.
constexpr int PICKUP_X = 290;
constexpr int PICKUP_Y = 270;

// The score just under each level's threshold, and how many level-ups come
// before it; 7 is the won game.
struct levelstart {
    int score;
    bool latch;
    int levelups;
};
constexpr levelstart LEVEL_STARTS[] = {
    {0, false, 0},   {19, false, 0}, {39, true, 1},  {59, false, 2},
    {79, true, 3},   {99, false, 4}, {149, false, 5},
};
constexpr int LEVELS = sizeof LEVEL_STARTS / sizeof LEVEL_STARTS[0];
constexpr double LEVEL_TITLE_SECONDS = 1.0;

// One frame of firing: the shots take turns at the rock, the sky and a pickup.
void firingframe(int &shots)
{
    parkworld(shots % 3 == 0);
    // Only in the frame of the shot: a bullet that flew on would hit it.
    if (shots % 3 == 2 && lastshot <= 1) {
        pickup &p = gamehealth[0];
        p.x = PICKUP_X;
        p.y = PICKUP_Y;
        p.kind = (shots / 3) % PICKUP_KINDS;
    }
    const int before = lastshot;
    framewith(KEY_SPACE);
    if (lastshot > before) {
        shots++;
    }
}

// Three rocks put on the ground line land in the frame that paints them.
constexpr int LANDERS = 3;
constexpr int LANDER_SLOT = 1;
constexpr int LANDER_X = 60;
constexpr int LANDER_SPACING = 60;
constexpr int GROUND_Y = 490;
constexpr double STACK_SECONDS = 0.8;

void landingframe(int &shots)
{
    parkworld(shots % 3 == 0);
    for (int i = 0; i < LANDERS; i++) {
        asteroid &a = gameasteroids[LANDER_SLOT + i];
        a.x = LANDER_X + i * LANDER_SPACING;
        a.y = GROUND_Y;
    }
    const int health = cgame->getHealth();
    milestone("landing");
    const int before = lastshot;
    framewith(KEY_SPACE);
    if (lastshot > before) {
        shots++;
    }
    cgame->modifyhealth(health - cgame->getHealth());
}

int playlevel(int level, double seconds, bool stacked)
{
    if (level < 1 || level > LEVELS) {
        fprintf(stderr, "earthguard_scripted: no level %d (1 to %d)\n", level, LEVELS);
        return 2;
    }
    const levelstart &start = LEVEL_STARTS[level - 1];
    startup();
    namesamples();
    milestone("title");
    framesfor(LEVEL_TITLE_SECONDS);
    framewith(KEY_ENTER);
    milestone("play");
    for (int i = 0; i < start.levelups; i++) {
        cgame->levelup();
    }
    cgame->increaseScore(start.score);
    newlevel = start.latch;

    int shots = 0;
    const int target = start.score + 1;
    for (int i = 0; cgame->score() < target && level > 1; i++) {
        if (i == MAX_FRAMES) {
            milestone("stuck at score", cgame->score());
            deinit();
            return 1;
        }
        parkworld(true);
        framewith(KEY_SPACE);
    }
    milestone("level", level);
    const double until = elapsed() + seconds;
    double nextlanding = elapsed() + STACK_SECONDS;
    while (elapsed() < until) {
        if (cgame->isOver()) {
            showbuffer();
        } else if (stacked && elapsed() >= nextlanding) {
            landingframe(shots);
            nextlanding += STACK_SECONDS;
        } else {
            firingframe(shots);
        }
    }
    if (!cgame->isOver()) {
        framewith(KEY_ESC);
    }
    milestone("quit");
    deinit();
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc >= 4 && strcmp(argv[1], "--track") == 0) {
        return playtrack(argv[2], stretchesfrom(argc - 3, argv + 3));
    }
    if (argc == 4 && strcmp(argv[1], "--level") == 0) {
        return playlevel(atoi(argv[2]), atof(argv[3]), false);
    }
    if (argc == 4 && strcmp(argv[1], "--stack") == 0) {
        return playlevel(atoi(argv[2]), atof(argv[3]), true);
    }
    if (argc > 2) {
        fprintf(stderr, "usage: earthguard_scripted [SECONDS] | --track NAME SECONDS [FROM_BEAT...] | --level N SECONDS"
                        " | --stack N SECONDS\n");
        return 2;
    }
    return play(argc == 2 ? atof(argv[1]) : 5.0);
}
END_OF_MAIN()
