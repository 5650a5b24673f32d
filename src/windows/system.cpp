// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The system seam on Windows. A shortcut, a launcher or a prompt can start
// the game in any folder, so it makes its own folder the current one, with
// the system's wide-character calls, which keep every letter of the folder's
// name. Its stderr is seen nowhere, so failures come in a message box too.
// The library's DirectInput keyboard reports keys by their place on the
// keyboard; the letters are looked up by their labels in the layout instead.
#include "port.h"

#include <allegro.h>
#include <winalleg.h>

#include <cstdio>
#include <string>

namespace {

// The window the library opens, found by a second copy.
constexpr const wchar_t *WINDOW_CLASS = L"AllegroWindow";
constexpr const wchar_t *WINDOW_TITLE = L"Earthguard";
// Held by the running copy for its whole life; "Local\" keeps it to the
// player's own session.
constexpr const wchar_t *RUNNING_MUTEX = L"Local\\Earthguard.running";
// The library looks for its config and the MIDI patch index in its resource
// folders first; the current folder, named relatively, is the game's.
constexpr int GAME_FOLDER_PRIORITY = 10;
constexpr DWORD LONGEST_PATH = 32768;

// The letters by their place on a US keyboard, as the library's keyboard
// driver names the keys: Q to P, A to L and Z to M from these scan codes.
struct keyrow {
    UINT firstscancode;
    const char *letters;
};
constexpr keyrow KEY_ROWS[] = {{0x10, "QWERTYUIOP"}, {0x1E, "ASDFGHJKL"}, {0x2C, "ZXCVBNM"}};
constexpr int LETTERS = 26;

std::wstring widen(const char *text)
{
    int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, NULL, 0);
    if (n <= 0) {
        return L"";
    }
    std::wstring wide(n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, &wide[0], n);
    wide.resize(n - 1);
    return wide;
}

std::wstring exefolder()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(NULL, &path[0], DWORD(path.size()));
        if (n == 0) {
            return L"";
        }
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        if (path.size() >= LONGEST_PATH) {
            return L"";
        }
        path.resize(path.size() * 2);
    }
    std::wstring::size_type slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? L"" : path.substr(0, slash + 1);
}

// The key[] index of the key in this place (a scan code), or -1.
int keyat(UINT scancode)
{
    for (const keyrow &row : KEY_ROWS) {
        for (int i = 0; row.letters[i] != '\0'; i++) {
            if (row.firstscancode + UINT(i) == scancode) {
                return KEY_A + (row.letters[i] - 'A');
            }
        }
    }
    return -1;
}

struct lettertable {
    int keys[LETTERS];
};

// A letter's virtual key is its label's on every layout; the layout tells
// the scan code of the key that carries it.
lettertable readlayout()
{
    lettertable t;
    for (int i = 0; i < LETTERS; i++) {
        UINT scancode = MapVirtualKeyW(UINT('A' + i), MAPVK_VK_TO_VSC);
        int found = keyat(scancode);
        t.keys[i] = found >= 0 ? found : KEY_A + i;
    }
    return t;
}

} // namespace

void entergamefolder()
{
    std::wstring folder = exefolder();
    if (!folder.empty()) {
        SetCurrentDirectoryW(folder.c_str());
    }
    set_allegro_resource_path(GAME_FOLDER_PRIORITY, ".");
}

bool anothercopyrunning()
{
    // Left open until the process ends: while it is, later copies see it.
    HANDLE running = CreateMutexW(NULL, FALSE, RUNNING_MUTEX);
    if (running == NULL || GetLastError() != ERROR_ALREADY_EXISTS) {
        return false;
    }
    HWND first = FindWindowW(WINDOW_CLASS, WINDOW_TITLE);
    if (first != NULL) {
        if (IsIconic(first)) {
            ShowWindow(first, SW_RESTORE);
        }
        SetForegroundWindow(first);
    }
    return true;
}

const char *missingfilehint()
{
    return "The game reads its images and sounds from its own folder: unpack the "
           "whole zip again and keep its folders together.\n";
}

void hidewindow()
{
    HWND window = win_get_window();
    if (window != NULL) {
        ShowWindowAsync(window, SW_HIDE);
    }
}

void tellfailure(const char *text)
{
    fputs(text, stderr);
    fflush(stderr);
    // The game's window, black at this point, would only hide the box.
    hidewindow();
    MessageBoxW(NULL, widen(text).c_str(), WINDOW_TITLE, MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST);
}

int letterkey(char letter)
{
    static const lettertable layout = readlayout();
    return layout.keys[letter - 'A'];
}

// The instruments come in the zip, beside the game.
void awaitinstruments() {}
