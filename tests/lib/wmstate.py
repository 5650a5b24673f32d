# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The part of a window manager that wine waits for, on a test's X server
that has none: the WM_STATE property of every top-level window that is not
override-redirect, NormalState once it is mapped and gone once it is
unmapped (withdrawn), as the ICCCM has a window manager keep it. Wine 10
waits for that property after it maps or withdraws a window, and until it
comes it ignores the window's focus events and defers its next change of
state (a hide stays on the screen). Nothing else is done: windows stay where
their programs put them, unframed, and no focus is given.

  python3 wmstate.py DISPLAY     prints "ready" once it watches the display
"""
import ctypes
import ctypes.util
import sys

UNMAP_NOTIFY = 18
MAP_NOTIFY = 19
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
PROP_MODE_REPLACE = 0
NORMAL_STATE = 1
NO_ICON = 0


class MapEvent(ctypes.Structure):
    """XMapEvent; an XUnmapEvent has the same fields up to the window."""
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("override_redirect", ctypes.c_int)]


class Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xmap", MapEvent), ("pad", ctypes.c_long * 24)]


def xlib():
    x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(Event)]
    x11.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                    ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
    x11.XDeleteProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    return x11


# A window can be destroyed between its event and the answer: the error
# that brings is of no matter.
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
ignore_errors = ERROR_HANDLER(lambda display, error: 0)


def keep_states(name):
    x11 = xlib()
    display = x11.XOpenDisplay(name.encode())
    if not display:
        sys.exit("cannot open " + name)
    x11.XSetErrorHandler(ignore_errors)
    wm_state = x11.XInternAtom(display, b"WM_STATE", 0)
    x11.XSelectInput(display, x11.XDefaultRootWindow(display), SUBSTRUCTURE_NOTIFY_MASK)
    x11.XSync(display, 0)
    print("ready", flush=True)
    managed = set()
    normal = (ctypes.c_long * 2)(NORMAL_STATE, NO_ICON)
    event = Event()
    while True:
        x11.XNextEvent(display, ctypes.byref(event))
        window = event.xmap.window
        if event.type == MAP_NOTIFY and not event.xmap.override_redirect:
            managed.add(window)
            x11.XChangeProperty(display, window, wm_state, wm_state, 32, PROP_MODE_REPLACE, normal, 2)
        elif event.type == UNMAP_NOTIFY and window in managed:
            # The real unmap and the client's synthetic one both come: the
            # first withdraws the window.
            managed.discard(window)
            x11.XDeleteProperty(display, window, wm_state)
        x11.XFlush(display)


if __name__ == "__main__":
    keep_states(sys.argv[1])
