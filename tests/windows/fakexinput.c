/*
 * SPDX-FileCopyrightText: The Earthguard developers
 *
 * SPDX-License-Identifier: GPL-3.0-or-later
 */

/*
 * A test pad for the game's XInput reader: a stand-in xinput1_4.dll, put
 * beside the game and loaded through wine's DLL override
 * (WINEDLLOVERRIDES="xinput1_4=n"). XInputGetState answers for slot 0 from
 * the file xinput-state.txt beside the DLL, which the test replaces
 * whenever the pad changes:
 *
 *   connected BUTTONS LEFT_TRIGGER RIGHT_TRIGGER THUMB_LX THUMB_LY THUMB_RX THUMB_RY
 *
 * in decimal, as XINPUT_GAMEPAD holds them. Without the file, or with any
 * other first word ("unplugged"), no pad is connected. Each call is counted
 * in xinput-calls.txt, so that the test knows the game is asking.
 */
#include <windows.h>
#include <xinput.h>

#include <stdio.h>
#include <string.h>

#define STATE_FILE L"xinput-state.txt"
#define CALLS_FILE L"xinput-calls.txt"

static wchar_t folder[MAX_PATH];
static DWORD packet;
static long calls;

BOOL WINAPI DllMain(HINSTANCE dll, DWORD reason, LPVOID reserved)
{
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) {
        DWORD n = GetModuleFileNameW(dll, folder, MAX_PATH);
        while (n > 0 && folder[n - 1] != L'\\' && folder[n - 1] != L'/') {
            n--;
        }
        folder[n] = 0;
    }
    return TRUE;
}

static FILE *openbeside(const wchar_t *name, const wchar_t *mode)
{
    wchar_t path[MAX_PATH * 2];
    _snwprintf(path, sizeof path / sizeof path[0], L"%ls%ls", folder, name);
    path[sizeof path / sizeof path[0] - 1] = 0;
    return _wfopen(path, mode);
}

static void countcall(void)
{
    FILE *f = openbeside(CALLS_FILE, L"w");
    if (f) {
        fprintf(f, "%ld\n", ++calls);
        fclose(f);
    }
}

/* The pad the test describes, or FALSE when none is connected. */
static BOOL readpad(XINPUT_GAMEPAD *pad)
{
    FILE *f = openbeside(STATE_FILE, L"r");
    if (!f) {
        return FALSE;
    }
    char word[32] = "";
    unsigned buttons = 0, lt = 0, rt = 0;
    int lx = 0, ly = 0, rx = 0, ry = 0;
    int fields = fscanf(f, "%31s %u %u %u %d %d %d %d", word, &buttons, &lt, &rt, &lx, &ly, &rx, &ry);
    fclose(f);
    if (fields != 8 || strcmp(word, "connected") != 0) {
        return FALSE;
    }
    pad->wButtons = (WORD)buttons;
    pad->bLeftTrigger = (BYTE)lt;
    pad->bRightTrigger = (BYTE)rt;
    pad->sThumbLX = (SHORT)lx;
    pad->sThumbLY = (SHORT)ly;
    pad->sThumbRX = (SHORT)rx;
    pad->sThumbRY = (SHORT)ry;
    return TRUE;
}

__declspec(dllexport) DWORD WINAPI XInputGetState(DWORD user, XINPUT_STATE *state)
{
    countcall();
    if (user >= XUSER_MAX_COUNT || state == NULL) {
        return ERROR_BAD_ARGUMENTS;
    }
    XINPUT_GAMEPAD pad;
    memset(&pad, 0, sizeof pad);
    if (user != 0 || !readpad(&pad)) {
        return ERROR_DEVICE_NOT_CONNECTED;
    }
    state->dwPacketNumber = ++packet;
    state->Gamepad = pad;
    return ERROR_SUCCESS;
}
