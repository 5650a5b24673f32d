// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The mix: how loud the music and the sound effects play against each other
// and against full scale, and the player's own two volumes on top of that.
// docs/MUSIC.md says how the levels were measured and chosen.
#ifndef EARTHGUARD_MIX_H
#define EARTHGUARD_MIX_H

#include <allegro.h>

constexpr int FULL_VOLUME = 255;

// The player's volumes, 0 (silent) to 255 (the mix as made); read from the
// settings file at start-up.
extern int musicvolume;
extern int effectsvolume;

// What the library's MIDI volume is set to for a music volume.
int midilevel(int music);

// The volume a sound effect is played at for the game's own volume of it
// (0-255) and the player's effects volume.
int effectlevel(int vol, int effects);

// Sets the library's voice scale and its volumes from the two globals.
// Called after install_sound, and again whenever a volume changes.
void applyvolumes();

// The music grows louder from level to level, and the effects keep their
// distance over the track that plays: told whenever a track starts (null:
// none, the effects keep the last track's level).
void mixfortrack(const MIDI *track);

// The effects' level over the track that plays, 0-255 (255: the last level's).
int effectsovertrack();

// The volume a sample is started at: the game's own (0-255), the player's
// effects volume and the effects' level over the track.
int playedlevel(int vol);

#endif
