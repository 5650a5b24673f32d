// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mix.h"

#include <algorithm>
#include <allegro.h>

int musicvolume = FULL_VOLUME;
int effectsvolume = FULL_VOLUME;

namespace {

// The mixer halves each voice by default (a full-volume sample panned hard
// to one side then just reaches full scale). Every voice here plays centred,
// so the whole mix runs at full gain and the levels below set the headroom.
constexpr int VOICE_SCALE = 0;

// The mixer's gain for the samples and the synthesiser's voices alike. The
// effects set it: a shot, an explosion and a pickup's bells starting
// together reach about -3 dBFS at this gain, with the music under them staying
// under -1 dBTP.
constexpr int DIGI_BASE = 100;

// The synthesiser's share on top of that: the music sits far enough under
// the effects that a shot's onset stands 3 dB over the track's short-term
// loudness, and an explosion at least level with it, in every level.
constexpr int MIDI_BASE = 64;

int clampvolume(int v) { return std::clamp(v, 0, FULL_VOLUME); }

} // namespace

int midilevel(int music) { return MIDI_BASE * clampvolume(music) / FULL_VOLUME; }

int effectlevel(int vol, int effects) { return clampvolume(vol) * clampvolume(effects) / FULL_VOLUME; }

void applyvolumes()
{
    set_volume_per_voice(VOICE_SCALE);
    set_volume(DIGI_BASE, midilevel(musicvolume));
}
