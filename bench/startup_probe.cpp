// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Start-up time of a program in a real window: the time from exec to the
// moment one given pixel of the X screen takes a given colour.
//
//   startup_probe X Y RRGGBB program [args...]
//
// Forks and execs the program (the clock starts right before the fork), then
// reads the root window's pixel at (X, Y) over and over, about every 0.2 ms,
// until it has the colour. Prints the milliseconds, or "timeout" after 10 s,
// then ends the program. With no window manager the game's window opens at
// (0, 0), so the pixel is the game's own.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

unsigned long pixelat(Display *d, Window root, int x, int y)
{
    XImage *img = XGetImage(d, root, x, y, 1, 1, AllPlanes, ZPixmap);
    if (img == NULL) {
        return ~0ul;
    }
    unsigned long p = XGetPixel(img, 0, 0) & 0xffffff;
    XDestroyImage(img);
    return p;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 5) {
        fprintf(stderr, "usage: %s X Y RRGGBB program [args...]\n", argv[0]);
        return 2;
    }
    int x = atoi(argv[1]), y = atoi(argv[2]);
    unsigned long want = strtoul(argv[3], NULL, 16);
    Display *d = XOpenDisplay(NULL);
    if (d == NULL) {
        fprintf(stderr, "startup_probe: no display\n");
        return 2;
    }
    Window root = DefaultRootWindow(d);
    if (pixelat(d, root, x, y) == want) {
        fprintf(stderr, "startup_probe: the pixel has the colour before the start\n");
        return 2;
    }
    double start = now();
    pid_t child = fork();
    if (child == 0) {
        execvp(argv[4], argv + 4);
        _exit(127);
    }
    double found = -1;
    while (now() - start < 10000) {
        if (pixelat(d, root, x, y) == want) {
            found = now() - start;
            break;
        }
        if (waitpid(child, NULL, WNOHANG) == child) {
            child = 0;
            break;
        }
        usleep(200);
    }
    if (found >= 0) {
        printf("%.1f\n", found);
    } else {
        printf("timeout\n");
    }
    if (child > 0) {
        kill(child, SIGTERM);
        waitpid(child, NULL, 0);
    }
    XCloseDisplay(d);
    return found >= 0 ? 0 : 1;
}
