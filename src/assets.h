// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The asset catalogue: every image, sample and track, loaded once at
// start-up from the working directory and released at shutdown.
#ifndef EARTHGUARD_ASSETS_H
#define EARTHGUARD_ASSETS_H

#include <allegro.h>

extern MIDI *bgintro, *level1, *level2, *level3, *level4, *level5, *level6, *wongame;

extern SAMPLE *shot, *fastshot, *fall, *explosion1, *explosion2, *explosion3, *hit1, *hit2;
extern SAMPLE *greenhealth, *yellowhealth, *pinkhealth, *praise, *gameend, *nextlevel;

extern BITMAP *buffer;
extern BITMAP *ins, *bg, *ship, *fire, *lasteroid, *masteroid, *sasteroid, *explosion;
extern BITMAP *green, *yellow, *pink, *won, *gameover;

// One entry of the catalogue: where a handle's file lives.
struct assetfile {
    const char *path;
    void **handle;
};

constexpr int MIDI_COUNT = 8;
constexpr int SAMPLE_COUNT = 14;
constexpr int IMAGE_COUNT = 13;
constexpr int ASSET_COUNT = MIDI_COUNT + SAMPLE_COUNT + IMAGE_COUNT;

// Every file in loading order: tracks, samples, images.
extern const assetfile assetfiles[ASSET_COUNT];

void loadmusic();
void loadimages();

// The first catalogue entry whose load failed, or null when all loaded.
const assetfile *firstmissingasset();

// Stops start-up with a message naming the file that did not load.
void requireassets();

// Releases every asset in the catalogue's release order.
void releaseassets();

// Plays a sample once at full volume, centred, at normal pitch.
void playsound(SAMPLE *sample);

// Reseeds the generator, then plays one of the three explosion sounds.
void playexplosion();

#endif
