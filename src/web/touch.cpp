// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The page's touch controls (src/web/page/touch.js): each holds down the
// player's key for its action (the settings' key_ lines), so the frame's
// steps see a touch as they see that key. Start / pause is the start key on
// the title screen and the pause key in play.
#include <allegro.h>
#include <emscripten.h>

#include "allegro/web.h"
#include "keys.h"
#include "settings.h"
#include "world.h"

namespace {

// The controls, in the numbering touch.js uses.
enum touchaction { START_PAUSE, FIRE, DRIVE_LEFT, DRIVE_RIGHT, AIM_LEFT, AIM_RIGHT, TOUCH_ACTIONS };

keyaction actionof(int control)
{
    switch (control) {
    case START_PAUSE:
        return show ? keyaction::start : keyaction::pause;
    case FIRE:
        return keyaction::shoot;
    case DRIVE_LEFT:
        return keyaction::driveleft;
    case DRIVE_RIGHT:
        return keyaction::driveright;
    case AIM_LEFT:
        return keyaction::aimleft;
    default:
        return keyaction::aimright;
    }
}

// The key[] index of the action's first key; the second where the first is
// Pause and the second another key, as Pause is read as a switch.
int keyof(keyaction a)
{
    const binding &b = gamesettings.keys.of(a);
    int code = b.codes[0] == KEY_PAUSE && b.codes[1] != NO_KEY ? b.codes[1] : b.codes[0];
    return keyindex(code);
}

// The key each control holds down, so that it lets go of the same one.
int heldkey[TOUCH_ACTIONS];

} // namespace

// A control pressed (down) or let go; touch.js calls it once per press.
extern "C" EMSCRIPTEN_KEEPALIVE void web_touch_action(int control, int down)
{
    if (control < 0 || control >= TOUCH_ACTIONS) {
        return;
    }
    if (!down) {
        // Pause flips at each press and is never let go, as the library
        // reports it.
        if (heldkey[control] != KEY_PAUSE) {
            _web_touch_key(heldkey[control], 0);
        }
        heldkey[control] = NO_KEY;
        return;
    }
    if (heldkey[control] != NO_KEY) {
        return;
    }
    heldkey[control] = keyof(actionof(control));
    if (heldkey[control] == KEY_PAUSE) {
        _web_touch_key(KEY_PAUSE, key[KEY_PAUSE] ? 0 : 1);
    } else {
        _web_touch_key(heldkey[control], 1);
    }
}
