// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pad.h"

#include "port.h"
#include "settings.h"
#include "world.h"

// Buttons: A B X Y LB RB Back Start, then the guide button (joydev only)
// and the stick clicks.
const padlayout JOYDEV_LAYOUT = {
    4, {2, 2, 2, 2, 0}, 8,
    {0, 0}, {3, 0}, {1, 1}, {1, 0}, {2, 1},
    {PAD_NONE, 0, 1, 2, 3, 4, 5, 6, 7, 9, 10, PAD_NONE, PAD_NONE},
};

const padlayout DIRECTINPUT_LAYOUT = {
    2, {3, 2, 0, 0, 0}, 8,
    {0, 0}, {1, 0}, {PAD_NONE, 0}, {PAD_NONE, 0}, {PAD_NONE, 0},
    {PAD_NONE, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, PAD_NONE, PAD_NONE},
};

namespace {

// Any other pad: its first stick's first axis, its first button as A.
const padlayout OTHER_PAD = {
    0, {0, 0, 0, 0, 0}, 0,
    {0, 0}, {PAD_NONE, 0}, {PAD_NONE, 0}, {PAD_NONE, 0}, {PAD_NONE, 0},
    {PAD_NONE, 0, PAD_NONE, PAD_NONE, PAD_NONE, PAD_NONE, PAD_NONE, PAD_NONE, PAD_NONE, PAD_NONE, PAD_NONE,
     PAD_NONE, PAD_NONE},
};

// The library's full travel of an axis either way.
constexpr int PAD_TRAVEL = 128;
// XInput's: sticks -32768 to 32767, triggers 0 to 255.
constexpr int XINPUT_STICK_TRAVEL = 32768;
constexpr int XINPUT_TRIGGER_TRAVEL = 255;

// The stick count must match before the loop runs, which keeps `s` within the sticks the layout
// describes. Buttons past the required count may be absent: JOYDEV_LAYOUT asks for 8 yet names 9
// and 10, which pressed() reads as up on a smaller pad.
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

// The axis's position, or `otherwise` where the pad does not have it.
int position(const JOYSTICK_INFO &pad, padaxis where, int otherwise = 0)
{
    // The bounds come from the pad itself, not from the layout, so OTHER_PAD can list no sticks
    // and still drive with stick 0. PAD_NONE is negative and ends here too.
    if (where.stick < 0 || where.stick >= pad.num_sticks || where.axis >= pad.stick[where.stick].num_axis) {
        return otherwise;
    }
    return pad.stick[where.stick].axis[where.axis].pos;
}

bool pressed(const JOYSTICK_INFO &pad, int button)
{
    return button >= 0 && button < pad.num_buttons && pad.button[button].b;
}

bool pushedleft(int pos) { return pos < -PAD_DEAD_ZONE; }
bool pushedright(int pos) { return pos > PAD_DEAD_ZONE; }

// A trigger rests at -128 and counts once pulled a quarter of its travel.
bool pulled(int pos) { return pos > -PAD_TRAVEL + 2 * PAD_DEAD_ZONE; }

// The division truncates toward zero, so both sides behave alike: 8447 gives 32 and is still in
// the dead zone, 8448 gives 33 and counts. The far ends become -128 and 127.
int stickpos(short thumb) { return thumb * PAD_TRAVEL / XINPUT_STICK_TRAVEL; }
// Maps 0 to -128 and 255 to 128, the range pulled() expects. A trigger at 64 gives -64, which is
// not past the mark; 65 gives -63 and counts.
int triggerpos(unsigned char trigger) { return trigger * 2 * PAD_TRAVEL / XINPUT_TRIGGER_TRAVEL - PAD_TRAVEL; }

bool bound(const padstate &state, const binding &b)
{
    // One bound button that is down is enough. The range test keeps PAD_NO_BUTTON from matching
    // and a code from indexing past `down`.
    for (int code : b.codes) {
        if (code > PAD_NO_BUTTON && code < PAD_BUTTON_COUNT && state.down[code]) {
            return true;
        }
    }
    return false;
}

// The pad's state between frames. updatepadstate() alone writes the last four, and needs `before`
// to tell a new press from a held one.
bool watching = false;
int lookcountdown = 0;
padactions held{};
padactions before{};
int backframes = 0;
bool pausepress = false;

} // namespace

padstate padstateof(const JOYSTICK_INFO &pad, const padlayout &layout)
{
    const padlayout &use = hasshape(pad, layout) ? layout : OTHER_PAD;
    padstate state{};
    state.drive = position(pad, use.drive);
    state.dpad = position(pad, use.dpad);
    state.aim = position(pad, use.aim);
    for (int b = PAD_NO_BUTTON + 1; b < PAD_BUTTON_COUNT; b++) {
        state.down[b] = pressed(pad, use.button[b]);
    }
    // A trigger the layout lacks falls back to -128, its resting end; the usual 0 would read as
    // pulled. These lines follow the loop so that the axis readings replace what the button table
    // gave.
    state.down[PAD_LT] = pulled(position(pad, use.lefttrigger, -PAD_TRAVEL));
    state.down[PAD_RT] = pulled(position(pad, use.righttrigger, -PAD_TRAVEL));
    return state;
}

padstate xinputstateof(const xinputpad &pad)
{
    struct bit {
        padbutton button;
        unsigned short mask;
    };
    static constexpr bit BITS[] = {
        {PAD_A, XINPUT_BIT_A}, {PAD_B, XINPUT_BIT_B}, {PAD_X, XINPUT_BIT_X}, {PAD_Y, XINPUT_BIT_Y},
        {PAD_LB, XINPUT_BIT_LB}, {PAD_RB, XINPUT_BIT_RB}, {PAD_BACK, XINPUT_BIT_BACK},
        {PAD_START, XINPUT_BIT_START}, {PAD_LS, XINPUT_BIT_LS}, {PAD_RS, XINPUT_BIT_RS},
    };
    padstate state{};
    state.drive = stickpos(pad.thumblx);
    state.aim = stickpos(pad.thumbrx);
    bool left = pad.buttons & XINPUT_BIT_DPAD_LEFT;
    bool right = pad.buttons & XINPUT_BIT_DPAD_RIGHT;
    state.dpad = left == right ? 0 : left ? -PAD_TRAVEL : PAD_TRAVEL;
    for (const bit &b : BITS) {
        state.down[b.button] = (pad.buttons & b.mask) != 0;
    }
    state.down[PAD_LT] = pulled(triggerpos(pad.lefttrigger));
    state.down[PAD_RT] = pulled(triggerpos(pad.righttrigger));
    return state;
}

padactions padactionsof(const padstate &state, const keymap &keys)
{
    padactions a{};
    a.left = pushedleft(state.drive) || pushedleft(state.dpad);
    a.right = pushedright(state.drive) || pushedright(state.dpad);
    a.barrelleft = pushedleft(state.aim) || bound(state, keys.of(padaction::aimleft));
    a.barrelright = pushedright(state.aim) || bound(state, keys.of(padaction::aimright));
    a.fire = bound(state, keys.of(padaction::shoot));
    a.start = bound(state, keys.of(padaction::start));
    a.back = bound(state, keys.of(padaction::quit));
    return a;
}

padactions padactionsof(const JOYSTICK_INFO &pad, const padlayout &layout)
{
    return padactionsof(padstateof(pad, layout), gamesettings.keys);
}

void watchpad()
{
    watching = true;
    // Zero makes the next readpad() without a pad look at once instead of a second later.
    lookcountdown = 0;
}

void readpad()
{
    if (!watching) {
        return;
    }
    padstate own;
    if (readportpad(own)) {
        updatepadstate(&own);
        return;
    }
    // Dropping the pad keeps its last state from staying held. The fresh countdown also stops the
    // block below from looking again in this same call.
    if (num_joysticks > 0 && !padpluggedin()) {
        remove_joystick();
        lookcountdown = PAD_LOOK_FRAMES;
    }
    // The library reads its devices only when it is installed. That costs
    // a frame or two with DirectInput, so it waits until a pad is plugged in.
    if (num_joysticks == 0 && --lookcountdown <= 0) {
        lookcountdown = PAD_LOOK_FRAMES;
        if (padpluggedin()) {
            // Installing does nothing while a driver is in place, even one that found no pad, so
            // the old one is removed first.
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
    if (pad) {
        padstate state = padstateof(*pad, nativepadlayout());
        updatepadstate(&state);
    } else {
        updatepadstate(nullptr);
    }
}

void updatepadstate(const padstate *state)
{
    // `held` moves to `before` ahead of the new reading. Call this once per frame: a second call
    // would turn a fresh Start press into a held one and count Back twice. A null state clears the
    // actions, which also ends the Back count.
    before = held;
    held = state ? padactionsof(*state, gamesettings.keys) : padactions{};
    backframes = held.back ? backframes + 1 : 0;
    // A Start already read as down on the title is in `before`, so it does not pause the game when
    // play begins.
    pausepress = held.start && !before.start && !show;
}

padactions padheld() { return held; }

bool padquitheld() { return backframes >= BACK_HOLD_FRAMES; }

bool padpausepressed() { return pausepress; }
