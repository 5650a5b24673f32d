// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The page has no joystick driver of the library: no pad is ever plugged
// in, and the keyboard drives.
#include <allegro.h>

#include "pad.h"
#include "port.h"

const padlayout &nativepadlayout() { return JOYDEV_LAYOUT; }

bool padpluggedin() { return false; }

bool readportpad(padstate &) { return false; }
