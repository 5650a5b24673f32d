// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Sends the top-level window of a title what Windows sends at the end of a
// session: WM_QUERYENDSESSION, then WM_ENDSESSION with whether it ends.
//   sessionend.exe TITLE logoff|closeapp|cancelled
// logoff: a logoff; closeapp: an installer's restart, which asks the program
// to close; cancelled: a logoff that another program refused. Prints the
// window's answers; status 0 once both were answered, 1 if the window
// refused or did not answer in time, 2 if there is no such window.
#include <cstdio>
#include <cstring>
#include <windows.h>

namespace {

// Windows gives a program 5 s to answer before it ends the session anyway;
// a loaded machine gets more here.
constexpr UINT ANSWER_MS = 20000;

bool send(HWND window, UINT message, WPARAM which, LPARAM how, DWORD_PTR *answer)
{
    return SendMessageTimeoutA(window, message, which, how, SMTO_ABORTIFHUNG, ANSWER_MS, answer) != 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: sessionend TITLE logoff|closeapp|cancelled\n");
        return 2;
    }
    HWND window = FindWindowA(NULL, argv[1]);
    if (window == NULL) {
        fprintf(stderr, "sessionend: no window of that title\n");
        return 2;
    }
    const bool cancelled = strcmp(argv[2], "cancelled") == 0;
    const LPARAM how = strcmp(argv[2], "closeapp") == 0 ? ENDSESSION_CLOSEAPP : ENDSESSION_LOGOFF;
    DWORD_PTR agreed = 0;
    if (!send(window, WM_QUERYENDSESSION, 0, how, &agreed)) {
        fprintf(stderr, "sessionend: no answer to WM_QUERYENDSESSION\n");
        return 1;
    }
    printf("WM_QUERYENDSESSION: %s\n", agreed ? "agreed" : "refused");
    DWORD_PTR ended = 0;
    if (!send(window, WM_ENDSESSION, agreed && !cancelled, how, &ended)) {
        fprintf(stderr, "sessionend: no answer to WM_ENDSESSION\n");
        return 1;
    }
    printf("WM_ENDSESSION: answered\n");
    return agreed ? 0 : 1;
}
