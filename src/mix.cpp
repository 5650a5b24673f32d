// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mix.h"

#include <algorithm>
#include <cmath>

#include "assets.h"

int musicvolume = FULL_VOLUME;
int effectsvolume = FULL_VOLUME;

namespace {

// The mixer halves each voice by default (a full-volume sample panned hard
// to one side then just reaches full scale). Every voice here plays centred,
// so the whole mix runs at full gain and the levels below set the headroom.
constexpr int VOICE_SCALE = 0;

// The mixer's gain for the samples and the synthesiser's voices alike: the
// loudest level's effects, whose groups the voice rule holds under its
// ceiling (src/voices.h), over the loudest track's peaks stay under -1 dBTP.
constexpr int DIGI_BASE = 255;

// The synthesiser's share on top of that: the music stands within reach of
// the effects, a shot's onset 3 to 6 LU over the track around it.
constexpr int MIDI_BASE = 128;

// How far the effects sit under full volume, over each track (dB): the
// tracks rise 1.3 to 1.7 LU a level, and the effects 1.35 dB with them; the
// last level's leave the voice rule room to raise a sample started twice.
// The title plays no effects; the won game's praise plays over the last level's.
struct trackeffects {
    MIDI **track;
    double db;
};
const trackeffects EFFECTS_OVER[] = {
    {&bgintro, -10.25}, {&level1, -10.25}, {&level2, -8.9}, {&level3, -7.55},
    {&level4, -6.2},    {&level5, -4.85},  {&level6, -3.5}, {&wongame, -3.5},
};

int overtrack = FULL_VOLUME;

int clampvolume(int v) { return std::clamp(v, 0, FULL_VOLUME); }

} // namespace

int midilevel(int music) { return MIDI_BASE * clampvolume(music) / FULL_VOLUME; }

int effectlevel(int vol, int effects) { return clampvolume(vol) * clampvolume(effects) / FULL_VOLUME; }

void applyvolumes()
{
    set_volume_per_voice(VOICE_SCALE);
    set_volume(DIGI_BASE, midilevel(musicvolume));
}

void mixfortrack(const MIDI *track)
{
    if (track == nullptr) {
        return;
    }
    for (const trackeffects &t : EFFECTS_OVER) {
        if (*t.track == track) {
            overtrack = static_cast<int>(std::lround(FULL_VOLUME * std::pow(10.0, t.db / 20.0)));
        }
    }
}

int effectsovertrack() { return overtrack; }

int playedlevel(int vol) { return effectlevel(vol, effectsvolume) * overtrack / FULL_VOLUME; }
