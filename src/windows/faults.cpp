// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Windows: the end of the session (a logoff, a shutdown, an installer's
// restart) and the console's events quit the game as Esc does. The display's
// loss is left to the library, and there is no sound setup to forget.

#include "platform.h"
#include "port.h"
#include "windowhook.h"

namespace {

// Windows ends a program that has not answered the end of the session
// within 5 s; the game quits well within this, or lets the session end.
constexpr DWORD QUIT_WAIT_MS = 4000;

// Set once the game has quit, before the library's shutdown.
HANDLE quitdone = NULL;
// The game's own thread, which ends only with the process.
HANDLE gamethread = NULL;

// Waits for the game to quit, answering the messages other threads send
// this one meanwhile: the game's thread may send the window one (a change
// of style) before it gets to the quit.
void waitforquit()
{
    const ULONGLONG end = GetTickCount64() + QUIT_WAIT_MS;
    for (;;) {
        ULONGLONG now = GetTickCount64();
        if (now >= end) {
            return;
        }
        DWORD woke = MsgWaitForMultipleObjects(1, &quitdone, FALSE, DWORD(end - now), QS_SENDMESSAGE);
        if (woke != WAIT_OBJECT_0 + 1) {
            return;
        }
        MSG message;
        PeekMessage(&message, NULL, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

// On a thread of its own that the system starts. Ctrl-C and Ctrl-Break
// are answered at once; after a closed console, a logoff or a shutdown the
// system ends the process as soon as this returns, so it waits for the
// game's own end, which ends the process (with the status Esc gives).
BOOL WINAPI onconsoleevent(DWORD event)
{
    requestclose();
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        return TRUE;
    }
    WaitForSingleObject(gamethread, QUIT_WAIT_MS);
    return TRUE;
}

} // namespace

// The session may still go on after WM_QUERYENDSESSION (another program can
// refuse it): the game agrees, as the library does, and quits only on
// WM_ENDSESSION. After that message the system may end the process at any
// moment, so the answer waits for the game to quit; the library's shutdown
// that follows needs this thread, so the wait ends there.
bool answersessionend(UINT message, WPARAM ending, LPARAM, int *result)
{
    if (message != WM_ENDSESSION || !ending) {
        return false;
    }
    requestclose();
    waitforquit();
    *result = 0;
    return true;
}

void notesignals() {}

void guarddesktop()
{
    quitdone = CreateEvent(NULL, TRUE, FALSE, NULL);
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &gamethread, SYNCHRONIZE, FALSE,
                    0);
    hookwindow();
    SetConsoleCtrlHandler(onconsoleevent, TRUE);
}

void shorttimersleeps() {}

void leavedesktop()
{
    if (quitdone != NULL) {
        SetEvent(quitdone);
    }
}

void forgetsoundsetup() {}

bool soundwritesfailing(std::chrono::milliseconds) { return false; }

void forgetsoundwrites() {}

long soundunderruns() { return 0; }

bool soundheldback() { return false; }

void restsound(bool) {}
