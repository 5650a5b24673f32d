// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The page's volume control (src/web/page/sound.js) sets the player's two
// volumes as the settings file has them: heard at once and kept.
#include <algorithm>
#include <emscripten.h>

#include "mix.h"
#include "settings.h"

extern "C" {

EMSCRIPTEN_KEEPALIVE void web_set_volumes(int music, int effects)
{
    musicvolume = gamesettings.musicvolume = std::clamp(music, 0, MAX_VOLUME);
    effectsvolume = gamesettings.effectsvolume = std::clamp(effects, 0, MAX_VOLUME);
    applyvolumes();
    keepgamesettings();
}

EMSCRIPTEN_KEEPALIVE int web_music_volume() { return musicvolume; }

EMSCRIPTEN_KEEPALIVE int web_effects_volume() { return effectsvolume; }

}
