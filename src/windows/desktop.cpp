// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The Windows desktop: the work area of the window's monitor, the window's
// place, and %APPDATA%\Earthguard.
#include <allegro.h>
#include <cstdlib>
#include <string>
#include <winalleg.h>

#include "platform.h"

namespace {

bool placekept = false;
RECT keptplace = {0, 0, 0, 0};

MONITORINFO windowmonitor()
{
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    HWND window = win_get_window();
    HMONITOR monitor = window != NULL ? MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY)
                                      : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    if (!GetMonitorInfo(monitor, &info)) {
        info.rcWork = info.rcMonitor = RECT{0, 0, WINDOW_W, WINDOW_H};
    }
    return info;
}

} // namespace

void desktoproom(int &w, int &h)
{
    RECT work = windowmonitor().rcWork;
    w = work.right - work.left;
    h = work.bottom - work.top;
}

// Not offered yet: under wine the library's windowed driver drew nothing
// into its window once that covered the monitor without a frame. F11 and
// Alt+Enter leave the window as it is on Windows.
bool framefullscreen(bool) { return false; }

void markfullscreen(bool) {}

void keepwindowplace()
{
    HWND window = win_get_window();
    if (window == NULL) {
        return;
    }
    placekept = GetWindowRect(window, &keptplace) != 0;
}

void restorewindowplace()
{
    HWND window = win_get_window();
    if (window == NULL || !placekept) {
        return;
    }
    SetWindowPos(window, NULL, keptplace.left, keptplace.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// The library's Windows screens keep their pixels in the driver's surfaces:
// the picture goes through a scaled bitmap and a blit.
bool presentscaled(BITMAP *, int, int, int) { return false; }

std::string settingsfolder()
{
    const char *appdata = getenv("APPDATA");
    if (appdata == NULL || appdata[0] == '\0') {
        return "";
    }
    return std::string(appdata) + "\\Earthguard";
}
