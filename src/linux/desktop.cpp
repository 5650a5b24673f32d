// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The X11 desktop: the window's identity, the desktop's size, the EWMH
// fullscreen state, the window's place, and the XDG folder of the settings
// file.
#include <allegro.h>
#include <cstdlib>
#include <string>
#include <xalleg.h>

#include "picture.h"
#include "port.h"
#include "present.h"

// The window icon, drawn by the asset generator; the X11 driver reads it
// through this library global when it opens the window.
#include "earthguard.xpm"
extern "C" void *allegro_icon;

// The X11 driver's own update of a part of the window from the screen's
// memory; the library exports it without declaring it.
extern "C" void _xwin_update_screen(int x, int y, int w, int h);

namespace {

// WM_CLASS (instance, class), which the desktop entry's StartupWMClass names.
constexpr const char *WINDOW_INSTANCE = "earthguard";
constexpr const char *WINDOW_CLASS = "Earthguard";

// _NET_WM_STATE's actions and the source of the request (a normal program).
constexpr long STATE_REMOVE = 0;
constexpr long STATE_ADD = 1;
constexpr long FROM_APPLICATION = 1;

bool placekept = false;
int keptx = 0;
int kepty = 0;

bool haswindow() { return _xwin.display != NULL && _xwin.wm_window != None; }

// The window manager's frame around the window, or the window itself
// without a window manager: the root window's child that holds it.
Window outermost(Display *d, Window w)
{
    for (;;) {
        Window root = None;
        Window parent = None;
        Window *children = NULL;
        unsigned int count = 0;
        if (!XQueryTree(d, w, &root, &parent, &children, &count)) {
            return w;
        }
        if (children != NULL) {
            XFree(children);
        }
        if (parent == root || parent == None) {
            return w;
        }
        w = parent;
    }
}

} // namespace

void namewindow()
{
    allegro_icon = earthguard_xpm;
    // Only takes effect before the library opens its display.
    xwin_set_window_name(WINDOW_INSTANCE, WINDOW_CLASS);
}

void desktoproom(int &w, int &h)
{
    if (get_desktop_resolution(&w, &h) != 0) {
        w = WINDOW_W;
        h = WINDOW_H;
    }
}

// The window manager takes the frame away itself.
bool framefullscreen(bool) { return true; }

void markfullscreen(bool on)
{
    if (!haswindow()) {
        return;
    }
    // The library's X lock: its input thread shares the connection.
    acquire_screen();
    Display *d = _xwin.display;
    XEvent e = {};
    e.xclient.type = ClientMessage;
    e.xclient.window = _xwin.wm_window;
    e.xclient.message_type = XInternAtom(d, "_NET_WM_STATE", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = on ? STATE_ADD : STATE_REMOVE;
    e.xclient.data.l[1] = long(XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False));
    e.xclient.data.l[3] = FROM_APPLICATION;
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    if (on && outermost(d, _xwin.wm_window) == _xwin.wm_window) {
        // No window manager framed the window, so nobody answers: the
        // window goes to the corner itself.
        XMoveWindow(d, _xwin.wm_window, 0, 0);
    }
    XFlush(d);
    release_screen();
}

void keepwindowplace()
{
    if (!haswindow()) {
        return;
    }
    acquire_screen();
    Display *d = _xwin.display;
    Window child = None;
    placekept = XTranslateCoordinates(d, outermost(d, _xwin.wm_window), DefaultRootWindow(d), 0, 0, &keptx,
                                      &kepty, &child);
    release_screen();
}

void restorewindowplace()
{
    if (!haswindow() || !placekept) {
        return;
    }
    acquire_screen();
    // With the default gravity a window manager puts its frame's corner there.
    XMoveWindow(_xwin.display, _xwin.wm_window, keptx, kepty);
    XFlush(_xwin.display);
    release_screen();
}

void showpicturenow() {}

bool presentscaled(BITMAP *picture, int k, int x, int y)
{
    // The windowed X11 screen keeps its rows in memory and shows what a
    // drawing changed through that update; one update for the whole picture.
    if (gfx_driver == NULL || gfx_driver->id != GFX_XWINDOWS) {
        return false;
    }
    acquire_screen();
    scalelines(picture, screen, k, x, y);
    _xwin_update_screen(x, y, picture->w * k, picture->h * k);
    release_screen();
    return true;
}

std::string settingsfolder()
{
    const char *config = getenv("XDG_CONFIG_HOME");
    if (config != NULL && config[0] == '/') {
        return std::string(config) + "/earthguard";
    }
    const char *home = getenv("HOME");
    if (home != NULL && home[0] != '\0') {
        return std::string(home) + "/.config/earthguard";
    }
    return "";
}
