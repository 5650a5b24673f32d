// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The pad on Linux: the library's joydev driver.
#include <allegro.h>
#include <unistd.h>

#include "pad.h"
#include "port.h"

const padlayout &nativepadlayout() { return JOYDEV_LAYOUT; }

// A pad's device node is there while it is plugged in; the driver keeps
// reading nothing from its open file once it is gone, holding the last
// state. The driver opens the configured device, else /dev/input/js0,
// else /dev/js0.
bool padpluggedin()
{
    const char *configured = get_config_string("joystick", "joystick_device_0", nullptr);
    if (!configured) {
        configured = get_config_string("joystick", "joystick_device", nullptr);
    }
    if (configured) {
        return access(configured, F_OK) == 0;
    }
    return access("/dev/input/js0", F_OK) == 0 || access("/dev/js0", F_OK) == 0;
}

// Every pad goes through the library's driver.
bool readportpad(padstate &) { return false; }
