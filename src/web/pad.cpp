// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Pads on a page: the library's joystick driver for the page
// (src/web/allegro/wjoy.c) reads the Gamepad API, and a pad in the
// browser's standard layout comes as four sticks (left stick, right stick,
// d-pad, the triggers resting at -128) and the standard buttons in their
// order.
#include <allegro.h>

#include "allegro/web.h"
#include "pad.h"
#include "port.h"

namespace {

// Buttons of the standard layout.
constexpr int STANDARD_A = 0;
constexpr int STANDARD_B = 1;
constexpr int STANDARD_X = 2;
constexpr int STANDARD_Y = 3;
constexpr int STANDARD_LB = 4;
constexpr int STANDARD_RB = 5;
constexpr int STANDARD_BACK = 8;
constexpr int STANDARD_START = 9;
constexpr int STANDARD_LS = 10;
constexpr int STANDARD_RS = 11;
// A, B, X, Y, LB, RB, LT, RT, Back, Start, the stick clicks and the d-pad;
// the guide button is not always there.
constexpr int STANDARD_BUTTONS = 16;

const padlayout GAMEPAD_API_LAYOUT = {
    4, {2, 2, 2, 2, 0}, STANDARD_BUTTONS,
    {0, 0}, {2, 0}, {1, 0}, {3, 0}, {3, 1},
    {PAD_NONE, STANDARD_A, STANDARD_B, STANDARD_X, STANDARD_Y, STANDARD_LB, STANDARD_RB, STANDARD_BACK,
     STANDARD_START, STANDARD_LS, STANDARD_RS, PAD_NONE, PAD_NONE},
};

} // namespace

const padlayout &nativepadlayout() { return GAMEPAD_API_LAYOUT; }

// The browser's own list: cheap, and a pad pulled out leaves it at once.
bool padpluggedin() { return _web_pads_connected() > 0; }

// Every pad goes through the library's driver.
bool readportpad(padstate &) { return false; }
