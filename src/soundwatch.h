// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Bringing the sound back after the sound server died, restarted or was not
// there yet at start-up: the library's ALSA driver stops writing for good
// once its device fails, and never opens a device that was missing.
#ifndef EARTHGUARD_SOUNDWATCH_H
#define EARTHGUARD_SOUNDWATCH_H

#include <allegro.h>

// Starts the sound (the library's sound and music drivers) and the watch
// over it: a silent looping voice whose position the mixer moves.
void startsound();

// Once per frame: when the silent voice has not moved for a while although
// frames went on, or the sound never started, reinstalls the sound now and
// then and restarts the looping track that was playing, with a line on
// stderr. A device the platform holds back (soundheldback()) is waited for.
void watchsound();

// The game's tracks start and stop here, so that the watch knows which one
// to restart; while the sound is not installed a track only waits for it.
int playtrack(MIDI *midi, int loop);
void stoptrack();

#endif
