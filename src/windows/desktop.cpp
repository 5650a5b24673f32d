// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The Windows desktop: the work area of the window's monitor, borderless
// fullscreen, the window's place, and %APPDATA%\Earthguard.
#include <allegro.h>
#include <atomic>
#include <cstdlib>
#include <string>
#include <winalleg.h>

#include "picture.h"
#include "port.h"
#include "windowhook.h"

namespace {

bool placekept = false;
RECT keptplace = {0, 0, 0, 0};
// The window's style with its frame, kept while fullscreen takes it away.
LONG framedstyle = 0;
// Set by the main thread, read by the library's window thread.
std::atomic<bool> unframed(false);

LONG popupstyle(LONG style) { return (style & ~WS_OVERLAPPEDWINDOW) | WS_POPUP; }

// Every message, on the library's window thread: returns 1 for the library
// to handle it as before, 0 when it is answered here (with *result).
int onwindowmessage(HWND window, UINT message, WPARAM which, LPARAM change, int *result)
{
    keepunframed(window, message, which, change);
    return answersessionend(message, which, change, result) ? 0 : 1;
}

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

void hookwindow() { win_set_msg_pre_proc(onwindowmessage); }

void keepunframed(HWND window, UINT message, WPARAM which, LPARAM change)
{
    if (message == WM_STYLECHANGED && which == WPARAM(GWL_STYLE) && unframed) {
        const STYLESTRUCT *style = reinterpret_cast<const STYLESTRUCT *>(change);
        if (style->styleNew != popupstyle(style->styleNew)) {
            SetWindowLong(window, GWL_STYLE, popupstyle(style->styleNew));
        }
    }
}

// The window class and its icon are the library's, from the executable's
// own icon resource.
void namewindow() {}

void desktoproom(int &w, int &h)
{
    RECT work = windowmonitor().rcWork;
    w = work.right - work.left;
    h = work.bottom - work.top;
}

// Windows' borderless fullscreen: a popup window (no frame) over the whole
// monitor. Setting a mode, the library puts back the style its window was
// made with and then sizes the window for a client area of the mode's size;
// framed, a window of the monitor's size is taller than the monitor, which
// the system refuses, and the mode fails. So while fullscreen is wanted the
// window's procedure takes the frame off again after every change of style.
bool framefullscreen(bool on)
{
    HWND window = win_get_window();
    if (window == NULL) {
        return false;
    }
    hookwindow();
    if (on == unframed) {
        return true;
    }
    if (on) {
        framedstyle = GetWindowLong(window, GWL_STYLE);
    }
    unframed = on;
    SetWindowLong(window, GWL_STYLE, on ? popupstyle(framedstyle) : framedstyle);
    SetWindowPos(window, NULL, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    return true;
}

// The mode's window, on top, over its monitor; back in the window, the
// library's next mode has framed and sized it already.
void markfullscreen(bool on)
{
    HWND window = win_get_window();
    if (window == NULL || !on) {
        return;
    }
    RECT monitor = windowmonitor().rcMonitor;
    SetWindowPos(window, HWND_TOP, monitor.left, monitor.top, monitor.right - monitor.left,
                 monitor.bottom - monitor.top, SWP_SHOWWINDOW);
}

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

// A wait for messages that returns at once: wine then puts every window's
// picture on the screen, as it does whenever a thread of the process waits
// for messages; Windows has nothing held back and only returns.
void showpicturenow() { MsgWaitForMultipleObjects(0, NULL, FALSE, 0, QS_ALLINPUT); }

std::string settingsfolder()
{
    const char *appdata = getenv("APPDATA");
    if (appdata == NULL || appdata[0] == '\0') {
        return "";
    }
    return std::string(appdata) + "\\Earthguard";
}
