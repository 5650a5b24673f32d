// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The X11 desktop's faults. The library's own signal handler tears the
// library down inside the handler (or aborts when the X lock is held, which
// the blit and the input poll both take), and Xlib's default handler for a
// lost connection calls exit() on whichever thread saw it, whose atexit
// clean-up then destroys the screen under the main thread. Here a signal only
// sets the close request that the frame loop reads, and a lost display ends
// the process without touching X or running any clean-up.

#include <allegro.h>
#include <X11/Xlib.h>
#include <csignal>
#include <dlfcn.h>
#include <cstdio>
#include <unistd.h>

#include "platform.h"
#include "port.h"

// The window icon the X11 driver reads when it opens a window.
extern "C" void *allegro_icon;

namespace {

// SIGTERM: a logout or a service manager; SIGINT: Ctrl-C in the terminal;
// SIGHUP: the terminal closed.
constexpr int ENDING_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int LOST_DISPLAY = 1;
constexpr char LOST_DISPLAY_LINE[] = "earthguard: the connection to the X server was lost\n";

bool startedignored[NSIG];

// The library's timer thread sleeps until its next callback is due, 27 ms
// with none due, and its shutdown waits for that sleep to end: with a
// callback this often the wait is no longer than this.
constexpr int TIMER_WAKE_MS = 4;

void onendingsignal(int) { requestclose(); }

// Xlib calls this on the thread that found the connection dead, maybe with
// its own locks held: only async-signal-safe calls, and no return to Xlib.
int onlostdisplay(Display *)
{
    ssize_t written = write(STDERR_FILENO, LOST_DISPLAY_LINE, sizeof LOST_DISPLAY_LINE - 1);
    (void)written;
    _exit(LOST_DISPLAY);
}

void ontimerwake() {}

} // namespace

void notesignals()
{
    for (int sig : ENDING_SIGNALS) {
        struct sigaction now {};
        sigaction(sig, nullptr, &now);
        startedignored[sig] = now.sa_handler == SIG_IGN;
    }
}

void guarddesktop()
{
    struct sigaction quit {};
    quit.sa_handler = onendingsignal;
    quit.sa_flags = SA_RESTART;
    sigemptyset(&quit.sa_mask);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (int sig : ENDING_SIGNALS) {
        sigaction(sig, startedignored[sig] ? &ignore : &quit, nullptr);
    }
    // A write to a dead X server would otherwise end the process on SIGPIPE
    // before Xlib sees the error and calls the handler below.
    sigaction(SIGPIPE, &ignore, nullptr);
    XSetIOErrorHandler(onlostdisplay);
}

void shorttimersleeps() { install_int(ontimerwake, TIMER_WAKE_MS); }

// The library's shutdown opens its small fallback window once more, and
// would decode the game's icon for it again, one X round trip per colour of
// the icon (about 1100): most of the time from a quit request to the end of
// the process, and longer on a loaded X server.
void leavedesktop() { allegro_icon = nullptr; }

// ALSA reads its configuration once per process, and Debian's names the
// PulseAudio device as the default only if the server ran at that moment.
// The library loads ALSA; if it has not, there is nothing to forget.
void forgetsoundsetup()
{
    void *alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
    if (alsa == nullptr) {
        return;
    }
    auto forget = reinterpret_cast<int (*)()>(dlsym(alsa, "snd_config_update_free_global"));
    if (forget != nullptr) {
        forget();
    }
    dlclose(alsa);
}
