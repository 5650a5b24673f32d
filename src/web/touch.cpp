// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The page's touch controls (src/web/page/touch.js): each holds down the key
// the game reads for its action, so the frame's steps see a touch as they
// see that key. Start / pause is the start key on the title screen and the
// pause key in play.
#include <allegro.h>
#include <emscripten.h>

#include "allegro/web.h"
#include "port.h"
#include "world.h"

namespace {

// The controls, in the numbering touch.js uses.
enum touchaction { START_PAUSE, FIRE, DRIVE_LEFT, DRIVE_RIGHT, AIM_LEFT, AIM_RIGHT, TOUCH_ACTIONS };

// The key the game reads for an action now.
int actionkey(int action)
{
    switch (action) {
    case START_PAUSE:
        return show ? KEY_ENTER : KEY_P;
    case FIRE:
        return KEY_SPACE;
    case DRIVE_LEFT:
        return letterkey('A');
    case DRIVE_RIGHT:
        return letterkey('D');
    case AIM_LEFT:
        return KEY_LEFT;
    case AIM_RIGHT:
        return KEY_RIGHT;
    }
    return 0;
}

// The key each control holds down, so that it lets go of the same one.
int heldkey[TOUCH_ACTIONS];

} // namespace

// A control pressed (down) or let go; touch.js calls it once per press.
extern "C" EMSCRIPTEN_KEEPALIVE void web_touch_action(int action, int down)
{
    if (action < 0 || action >= TOUCH_ACTIONS) {
        return;
    }
    if (down) {
        if (heldkey[action] != 0) {
            return;
        }
        heldkey[action] = actionkey(action);
        _web_touch_key(heldkey[action], 1);
    } else {
        _web_touch_key(heldkey[action], 0);
        heldkey[action] = 0;
    }
}
