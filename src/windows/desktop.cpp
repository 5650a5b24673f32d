// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The Windows desktop: the work area of the window's monitor, a borderless
// window over the whole monitor for fullscreen, and %APPDATA%\Earthguard.
#include <allegro.h>
#include <cstdlib>
#include <string>
#include <winalleg.h>

#include "platform.h"

namespace {

bool placekept = false;
RECT keptplace = {0, 0, 0, 0};
LONG keptstyle = 0;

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

void markfullscreen(bool on)
{
    HWND window = win_get_window();
    if (window == NULL) {
        return;
    }
    if (on) {
        // No frame, over the whole monitor, the taskbar included.
        RECT all = windowmonitor().rcMonitor;
        SetWindowLong(window, GWL_STYLE, (keptstyle & ~WS_OVERLAPPEDWINDOW) | WS_POPUP | WS_VISIBLE);
        SetWindowPos(window, HWND_TOP, all.left, all.top, all.right - all.left, all.bottom - all.top,
                     SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    } else if (placekept) {
        SetWindowLong(window, GWL_STYLE, keptstyle);
        SetWindowPos(window, NULL, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    }
}

void keepwindowplace()
{
    HWND window = win_get_window();
    if (window == NULL) {
        return;
    }
    keptstyle = GetWindowLong(window, GWL_STYLE);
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
