// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The gamepad beside the keyboard: the library's first joystick read once a
// frame and turned into the same actions as the keys.
#ifndef EARTHGUARD_PAD_H
#define EARTHGUARD_PAD_H

#include <allegro.h>

#include "frame.h"

// A stick or button the layout does not have.
constexpr int PAD_NONE = -1;

// A position beyond a quarter of a stick's travel (128) either way counts.
constexpr int PAD_DEAD_ZONE = 128 / 4;

struct padaxis {
    int stick;
    int axis;
};

// Where a driver puts the controls of the common Xbox-style pad, and the
// shape by which the pad is known: exactly `sticks` sticks with these
// numbers of axes, and at least `buttons` buttons.
struct padlayout {
    int sticks;
    int axes[MAX_JOYSTICK_STICKS];
    int buttons;
    padaxis drive;  // left stick, left/right
    padaxis dpad;   // d-pad, left/right
    padaxis aim;    // right stick, left/right
    int fire;       // A
    int barrelleft; // LB
    int barrelright; // RB
    int back;
    int start;
};

// The Linux joydev driver pairs the kernel's axes into sticks in order:
// (0 1) left stick, (2 3) left trigger and right stick X, (4 5) right
// stick Y and right trigger, (6 7) d-pad.
extern const padlayout JOYDEV_LAYOUT;

// The Windows DirectInput driver makes one stick of X, Y and Z (left stick
// and both triggers) and one of the hat (d-pad); it does not read the right
// stick's Rx and Ry axes, so only the shoulder buttons swing the barrel.
extern const padlayout DIRECTINPUT_LAYOUT;

// What the pad asks of the game in one frame, as held keys do.
struct padactions {
    bool left;
    bool right;
    bool barrelleft;
    bool barrelright;
    bool fire;
    bool start;
    bool back;
};

// The actions of one snapshot of a pad. A pad of the layout's shape is read
// as the common pad; any other drives with its first stick's first axis and
// fires with its first button.
padactions padactionsof(const JOYSTICK_INFO &pad, const padlayout &layout);

// How long Back is held to quit, in frames: one second.
constexpr int BACK_HOLD_FRAMES = RETRACE_HZ;
// While no pad is present, the system is asked for one this often, in frames.
constexpr int PAD_LOOK_FRAMES = RETRACE_HZ;

// Starts reading the pad, once the window is open. Until then readpad()
// leaves the pad's state as updatepad() last set it.
void watchpad();

// Once a frame, first thing: looks for a pad while there is none, drops one
// that is gone, polls it and updates the state below.
void readpad();

// One frame's snapshot of the pad, or nullptr when there is none: a pad that
// is gone leaves nothing held.
void updatepad(const JOYSTICK_INFO *pad);

// The pad's held actions of this frame.
padactions padheld();

// Back has been held for BACK_HOLD_FRAMES frames in a row.
bool padquitheld();

// Start went down this frame in play (not the press that leaves the title).
bool padpausepressed();

#endif
