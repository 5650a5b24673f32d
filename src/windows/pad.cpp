// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The pad on Windows: the library's DirectInput driver.
#include <allegro.h>
#include <winalleg.h>
#include <mmsystem.h>

#include "pad.h"
#include "port.h"

const padlayout &nativepadlayout() { return DIRECTINPUT_LAYOUT; }

// The DirectInput driver keeps the last state of a pad that is pulled out
// and only tries to acquire it again; the system's joystick service says
// whether any pad is attached, in microseconds (measured under wine; the
// driver's install took 3-30 ms there with no pad).
bool padpluggedin()
{
    UINT count = joyGetNumDevs();
    for (UINT id = 0; id < count; id++) {
        JOYINFOEX info{};
        info.dwSize = sizeof(info);
        info.dwFlags = JOY_RETURNBUTTONS;
        if (joyGetPosEx(id, &info) == JOYERR_NOERROR) {
            return true;
        }
    }
    return false;
}
