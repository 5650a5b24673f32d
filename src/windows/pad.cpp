// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The pad on Windows: Xbox-style pads through XInput, which reads their
// right stick and both triggers, and any other pad through the library's
// DirectInput driver. XInput's DLL is loaded when the game first looks for
// a pad (xinput1_4.dll, on every Windows since 8, else xinput9_1_0.dll), so
// the game starts where neither is found, and nothing is linked against it.
#include <allegro.h>
#include <winalleg.h>
#include <mmsystem.h>
#include <xinput.h>

#include "pad.h"
#include "port.h"

namespace {

static_assert(XINPUT_GAMEPAD_DPAD_LEFT == XINPUT_BIT_DPAD_LEFT && XINPUT_GAMEPAD_DPAD_RIGHT == XINPUT_BIT_DPAD_RIGHT &&
              XINPUT_GAMEPAD_START == XINPUT_BIT_START && XINPUT_GAMEPAD_BACK == XINPUT_BIT_BACK &&
              XINPUT_GAMEPAD_LEFT_THUMB == XINPUT_BIT_LS && XINPUT_GAMEPAD_RIGHT_THUMB == XINPUT_BIT_RS &&
              XINPUT_GAMEPAD_LEFT_SHOULDER == XINPUT_BIT_LB && XINPUT_GAMEPAD_RIGHT_SHOULDER == XINPUT_BIT_RB &&
              XINPUT_GAMEPAD_A == XINPUT_BIT_A && XINPUT_GAMEPAD_B == XINPUT_BIT_B &&
              XINPUT_GAMEPAD_X == XINPUT_BIT_X && XINPUT_GAMEPAD_Y == XINPUT_BIT_Y,
              "the game's XInput button bits are the system's");

using getstatecall = DWORD(WINAPI *)(DWORD, XINPUT_STATE *);

constexpr const wchar_t *XINPUT_DLLS[] = {L"xinput1_4.dll", L"xinput9_1_0.dll"};
constexpr int NO_USER = -1;

bool loaded = false;
getstatecall getstate = nullptr;
int user = NO_USER;   // the XInput slot of the pad in use
int lookcountdown = 0;

// The DLL is searched for as the exe's own imports are (its folder, then
// the system's).
getstatecall loadxinput()
{
    for (const wchar_t *name : XINPUT_DLLS) {
        HMODULE dll = LoadLibraryW(name);
        if (dll == NULL) {
            continue;
        }
        auto call = reinterpret_cast<getstatecall>(reinterpret_cast<void *>(GetProcAddress(dll, "XInputGetState")));
        if (call != nullptr) {
            return call;
        }
        FreeLibrary(dll);
    }
    return nullptr;
}

// Asking XInput about an empty slot is slow on some systems: while no pad
// is in use, the four slots are asked once a second.
int findpad()
{
    for (DWORD slot = 0; slot < XUSER_MAX_COUNT; slot++) {
        XINPUT_STATE state{};
        if (getstate(slot, &state) == ERROR_SUCCESS) {
            return int(slot);
        }
    }
    return NO_USER;
}

} // namespace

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

bool readportpad(padstate &out)
{
    if (!loaded) {
        getstate = loadxinput();
        loaded = true;
    }
    if (getstate == nullptr) {
        return false;
    }
    if (user == NO_USER) {
        if (--lookcountdown > 0) {
            return false;
        }
        lookcountdown = PAD_LOOK_FRAMES;
        user = findpad();
        if (user == NO_USER) {
            return false;
        }
    }
    XINPUT_STATE state{};
    if (getstate(DWORD(user), &state) != ERROR_SUCCESS) {
        // Pulled out: the library's pads are read again, and XInput's
        // slots are asked for a pad from the next second on.
        user = NO_USER;
        lookcountdown = PAD_LOOK_FRAMES;
        return false;
    }
    const XINPUT_GAMEPAD &g = state.Gamepad;
    out = xinputstateof({g.wButtons, g.bLeftTrigger, g.bRightTrigger, g.sThumbLX, g.sThumbLY, g.sThumbRX, g.sThumbRY});
    return true;
}
