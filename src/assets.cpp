// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "assets.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "picture.h"
#include "platform.h"
#include "port.h"
#include "world.h"

// Keeps the game's tracks, samples and bitmaps in plain global handles, with a table that pairs
// each file with the address of its handle. loadmusic and loadimages walk their own ranges of that
// table and store what the library returns, null on failure. requireassets then ends the program
// at the first null it finds, so it has to run after both loaders. Painting and sound code can use
// the handles until releaseassets destroys them.
MIDI *bgintro, *level1, *level2, *level3, *level4, *level5, *level6, *wongame;

SAMPLE *shot, *fastshot, *fall, *explosion1, *explosion2, *explosion3, *hit1, *hit2;
SAMPLE *greenhealth, *yellowhealth, *pinkhealth, *praise, *gameend, *nextlevel;

BITMAP *buffer;
BITMAP *ins, *bg, *ship, *fire, *lasteroid, *masteroid, *sasteroid, *explosion;
BITMAP *green, *yellow, *pink, *won, *gameover;

namespace {

// The table keeps the address of a handle, not its value, so it can be constant while the loaders
// still fill the globals through it.
template <typename T> void **slot(T *&handle) { return reinterpret_cast<void **>(&handle); }

} // namespace

// The medium and small rocks really are spelt "asteriod".
const assetfile assetfiles[ASSET_COUNT] = {
    {"sounds/background/intro.mid", slot(bgintro)},
    {"sounds/background/level1.mid", slot(level1)},
    {"sounds/background/level2.mid", slot(level2)},
    {"sounds/background/level3.mid", slot(level3)},
    {"sounds/background/level4.mid", slot(level4)},
    {"sounds/background/level5.mid", slot(level5)},
    {"sounds/background/level6.mid", slot(level6)},
    {"sounds/won/wongame.mid", slot(wongame)},
    {"sounds/gun/shot.wav", slot(shot)},
    {"sounds/gun/fastshot.wav", slot(fastshot)},
    {"sounds/asteroids/fall.wav", slot(fall)},
    {"sounds/explosion/explode1.wav", slot(explosion1)},
    {"sounds/explosion/explode2.wav", slot(explosion2)},
    {"sounds/explosion/explode3.wav", slot(explosion3)},
    {"sounds/explosion/hit1.wav", slot(hit1)},
    {"sounds/explosion/hit2.wav", slot(hit2)},
    {"sounds/health/green.wav", slot(greenhealth)},
    {"sounds/health/yellow.wav", slot(yellowhealth)},
    {"sounds/health/pink.wav", slot(pinkhealth)},
    {"sounds/won/praise.wav", slot(praise)},
    {"sounds/over/end.wav", slot(gameend)},
    {"sounds/levelup/levelup.wav", slot(nextlevel)},
    {"images/instructions.pcx", slot(ins)},
    {"images/background.pcx", slot(bg)},
    {"images/ship.pcx", slot(ship)},
    {"images/fire.pcx", slot(fire)},
    {"images/asteroid_l.pcx", slot(lasteroid)},
    {"images/asteriod_m.pcx", slot(masteroid)},
    {"images/asteriod_s.pcx", slot(sasteroid)},
    {"images/explosion.pcx", slot(explosion)},
    {"images/green.pcx", slot(green)},
    {"images/yellow.pcx", slot(yellow)},
    {"images/pink.pcx", slot(pink)},
    {"images/won.pcx", slot(won)},
    {"images/gameover.pcx", slot(gameover)},
};

void loadmusic()
{
    // The loader is picked by position alone: entries 0 to 7 are tracks, 8 to 21 samples and 22 to
    // 34 images. A new file has to go inside its own block with that block's count raised, or the
    // wrong loader reads it.
    for (int i = 0; i < MIDI_COUNT; i++) {
        *assetfiles[i].handle = load_midi(assetfiles[i].path);
    }
    for (int i = MIDI_COUNT; i < MIDI_COUNT + SAMPLE_COUNT; i++) {
        *assetfiles[i].handle = load_sample(assetfiles[i].path);
    }
}

void loadimages()
{
    // Bitmaps are made in the library's current colour depth, so that has to be set before this
    // runs.
    buffer = create_bitmap(WINDOW_W, WINDOW_H);
    for (int i = MIDI_COUNT + SAMPLE_COUNT; i < ASSET_COUNT; i++) {
        *assetfiles[i].handle = load_bitmap(assetfiles[i].path, NULL);
    }
}

const assetfile *firstmissingasset()
{
    for (const assetfile &a : assetfiles) {
        if (*a.handle == NULL) {
            return &a;
        }
    }
    return NULL;
}

// A missing file would otherwise crash at its first use, so start-up ends
// here with the file's name and the folder it was looked for in.
void requireassets()
{
    const assetfile *missing = firstmissingasset();
    if (missing == NULL) {
        return;
    }
    char cwd[1024];
    if (getcwd(cwd, sizeof cwd) == NULL) {
        // getcwd fails when the path does not fit the array, and its contents are then undefined,
        // so a fixed text takes its place.
        snprintf(cwd, sizeof cwd, "(unknown folder)");
    }
    char text[2048];
    snprintf(text, sizeof text, "earthguard: could not load %s in %s: the file is missing or damaged.\n%s",
             missing->path, cwd, missingfilehint());
    tellfailure(text);
    exit(EXIT_FAILURE);
}

void releaseassets()
{
    // These lists are written out apart from the table, so a new asset has to be added here too.
    // The globals keep their old addresses afterwards, so nothing may paint or play from them
    // again.
    BITMAP *images[] = {sasteroid, masteroid, lasteroid, bg,   explosion, gameover, green,
                        yellow,    pink,      ship,      won,  ins,       fire};
    SAMPLE *samples[] = {shot,        fastshot,     explosion1, explosion2, explosion3,
                         hit1,        hit2,         greenhealth, yellowhealth, pinkhealth,
                         fall,        gameend,      nextlevel,   praise};
    MIDI *tracks[] = {wongame, bgintro, level1, level2, level3, level4, level5, level6};
    for (BITMAP *b : images) {
        destroy_bitmap(b);
    }
    for (SAMPLE *s : samples) {
        destroy_sample(s);
    }
    for (MIDI *m : tracks) {
        destroy_midi(m);
    }
}

void playsound(SAMPLE *sample) { gameplaysample(sample, 255, pan, pitch, 0); }

void playexplosion()
{
    reseed();
    SAMPLE *sounds[] = {explosion1, explosion2, explosion3};
    // The remainder is 0, 1 or 2: a random 7 picks explosion2. The sound setting is not looked at
    // here; landasteroid tests it before calling.
    playsound(sounds[rand() % 3]);
}
