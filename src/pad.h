// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The gamepad beside the keyboard: the library's first joystick read once a
// frame and turned into the same actions as the keys.
#ifndef EARTHGUARD_PAD_H
#define EARTHGUARD_PAD_H

#include <allegro.h>

#include "frame.h"
#include "keys.h"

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
    padaxis lefttrigger;   // resting at one end of its travel
    padaxis righttrigger;
    int button[PAD_BUTTON_COUNT];  // the driver's number of each button, by padbutton
};

// The Linux joydev driver pairs the kernel's axes into sticks in order:
// (0 1) left stick, (2 3) left trigger and right stick X, (4 5) right
// stick Y and right trigger, (6 7) d-pad.
extern const padlayout JOYDEV_LAYOUT;

// The Windows DirectInput driver makes one stick of X, Y and Z (left stick
// and both triggers on one axis) and one of the hat (d-pad); it does not
// read the right stick's Rx and Ry axes, so only the shoulder buttons swing
// the barrel, and the triggers cannot be told apart. Xbox-style pads are
// read through XInput there instead (src/windows/pad.cpp).
extern const padlayout DIRECTINPUT_LAYOUT;

// One look at a pad, whatever reads it: where the drive stick, the d-pad
// and the aim stick point (-128 to 128, positive to the right) and which
// buttons are down.
struct padstate {
    int drive;
    int dpad;
    int aim;
    bool down[PAD_BUTTON_COUNT];
};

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

// The state of one snapshot of the library's pad. A pad of the layout's
// shape is read as the common pad; any other drives with its first stick's
// first axis, and its first button counts as A.
padstate padstateof(const JOYSTICK_INFO &pad, const padlayout &layout);

// An XInput pad's report: XINPUT_GAMEPAD's fields.
struct xinputpad {
    unsigned short buttons;
    unsigned char lefttrigger;   // 0 to 255
    unsigned char righttrigger;
    short thumblx;               // -32768 to 32767
    short thumbly;
    short thumbrx;
    short thumbry;
};

// XInput's button bits (XINPUT_GAMEPAD_*).
constexpr unsigned short XINPUT_BIT_DPAD_LEFT = 0x0004;
constexpr unsigned short XINPUT_BIT_DPAD_RIGHT = 0x0008;
constexpr unsigned short XINPUT_BIT_START = 0x0010;
constexpr unsigned short XINPUT_BIT_BACK = 0x0020;
constexpr unsigned short XINPUT_BIT_LS = 0x0040;
constexpr unsigned short XINPUT_BIT_RS = 0x0080;
constexpr unsigned short XINPUT_BIT_LB = 0x0100;
constexpr unsigned short XINPUT_BIT_RB = 0x0200;
constexpr unsigned short XINPUT_BIT_A = 0x1000;
constexpr unsigned short XINPUT_BIT_B = 0x2000;
constexpr unsigned short XINPUT_BIT_X = 0x4000;
constexpr unsigned short XINPUT_BIT_Y = 0x8000;

// The state of an XInput pad, on the library's scale, so that the same
// quarter of the travel counts.
padstate xinputstateof(const xinputpad &pad);

// The actions of a state, with the buttons the key map gives each action.
padactions padactionsof(const padstate &state, const keymap &keys);

// The actions of the library's pad with the player's buttons.
padactions padactionsof(const JOYSTICK_INFO &pad, const padlayout &layout);

// How long Back is held to quit, in frames: one second.
constexpr int BACK_HOLD_FRAMES = RETRACE_HZ;
// While no pad is present, the system is asked for one this often, in frames.
constexpr int PAD_LOOK_FRAMES = RETRACE_HZ;

// Starts reading the pad, once the window is open. Until then readpad()
// leaves the pad's state as updatepad() last set it.
void watchpad();

// Once a frame, first thing: reads the port's own pad if it has one, else
// looks for a library pad while there is none, drops one that is gone,
// polls it and updates the state below.
void readpad();

// One frame's snapshot of the library's pad, or nullptr when there is none:
// a pad that is gone leaves nothing held.
void updatepad(const JOYSTICK_INFO *pad);

// One frame's look at a pad the port reads itself (readportpad), or nullptr.
void updatepadstate(const padstate *state);

// The pad's held actions of this frame.
padactions padheld();

// Back has been held for BACK_HOLD_FRAMES frames in a row.
bool padquitheld();

// Start went down this frame in play (not the press that leaves the title).
bool padpausepressed();

#endif
