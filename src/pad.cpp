// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pad.h"

#include "port.h"
#include "world.h"

const padlayout JOYDEV_LAYOUT = {
    4, {2, 2, 2, 2, 0}, 8,
    {0, 0}, {3, 0}, {1, 1},
    0, 4, 5, 6, 7,
};

const padlayout DIRECTINPUT_LAYOUT = {
    2, {3, 2, 0, 0, 0}, 8,
    {0, 0}, {1, 0}, {PAD_NONE, 0},
    0, 4, 5, 6, 7,
};

namespace {

// Any other pad: its first stick's first axis and its first button.
const padlayout OTHER_PAD = {
    0, {0, 0, 0, 0, 0}, 0,
    {0, 0}, {PAD_NONE, 0}, {PAD_NONE, 0},
    0, PAD_NONE, PAD_NONE, PAD_NONE, PAD_NONE,
};

bool hasshape(const JOYSTICK_INFO &pad, const padlayout &layout)
{
    if (pad.num_sticks != layout.sticks || pad.num_buttons < layout.buttons) {
        return false;
    }
    for (int s = 0; s < pad.num_sticks; s++) {
        if (pad.stick[s].num_axis != layout.axes[s]) {
            return false;
        }
    }
    return true;
}

// The axis's position, or 0 where the pad does not have it.
int position(const JOYSTICK_INFO &pad, padaxis where)
{
    if (where.stick < 0 || where.stick >= pad.num_sticks || where.axis >= pad.stick[where.stick].num_axis) {
        return 0;
    }
    return pad.stick[where.stick].axis[where.axis].pos;
}

bool pressed(const JOYSTICK_INFO &pad, int button)
{
    return button >= 0 && button < pad.num_buttons && pad.button[button].b;
}

bool pushedleft(int pos) { return pos < -PAD_DEAD_ZONE; }
bool pushedright(int pos) { return pos > PAD_DEAD_ZONE; }

bool watching = false;
int lookcountdown = 0;
padactions held{};
padactions before{};
int backframes = 0;
bool pausepress = false;

} // namespace

padactions padactionsof(const JOYSTICK_INFO &pad, const padlayout &layout)
{
    const padlayout &use = hasshape(pad, layout) ? layout : OTHER_PAD;
    int drive = position(pad, use.drive);
    int dpad = position(pad, use.dpad);
    int aim = position(pad, use.aim);
    padactions a{};
    a.left = pushedleft(drive) || pushedleft(dpad);
    a.right = pushedright(drive) || pushedright(dpad);
    a.barrelleft = pushedleft(aim) || pressed(pad, use.barrelleft);
    a.barrelright = pushedright(aim) || pressed(pad, use.barrelright);
    a.fire = pressed(pad, use.fire);
    a.start = pressed(pad, use.start);
    a.back = pressed(pad, use.back);
    return a;
}

void watchpad()
{
    watching = true;
    lookcountdown = 0;
}

void readpad()
{
    if (!watching) {
        return;
    }
    if (num_joysticks > 0 && !padpluggedin()) {
        remove_joystick();
        lookcountdown = PAD_LOOK_FRAMES;
    }
    // The library reads its devices only when it is installed. That costs
    // a frame or two with DirectInput, so it waits until a pad is plugged in.
    if (num_joysticks == 0 && --lookcountdown <= 0) {
        lookcountdown = PAD_LOOK_FRAMES;
        if (padpluggedin()) {
            remove_joystick();
            install_joystick(JOY_TYPE_AUTODETECT);
        }
    }
    if (num_joysticks > 0) {
        poll_joystick();
        updatepad(&joy[0]);
    } else {
        updatepad(nullptr);
    }
}

void updatepad(const JOYSTICK_INFO *pad)
{
    before = held;
    held = pad ? padactionsof(*pad, nativepadlayout()) : padactions{};
    backframes = held.back ? backframes + 1 : 0;
    pausepress = held.start && !before.start && !show;
}

padactions padheld() { return held; }

bool padquitheld() { return backframes >= BACK_HOLD_FRAMES; }

bool padpausepressed() { return pausepress; }
