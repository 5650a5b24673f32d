// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The library's window procedure hands every message first to one hook, on
// the library's own window thread; the Windows files each answer their part.
#ifndef EARTHGUARD_WINDOWHOOK_H
#define EARTHGUARD_WINDOWHOOK_H

#include <allegro.h>
#include <winalleg.h>

// Installs the hook; again is harmless.
void hookwindow();

// The desktop's part: while fullscreen is wanted, a change of style that
// brings the window's frame back takes it away again.
void keepunframed(HWND window, UINT message, WPARAM which, LPARAM change);

// The faults' part: whether the message was the end of the session, which
// quits the game; *result is then the window procedure's answer.
bool answersessionend(UINT message, WPARAM which, LPARAM how, int *result);

#endif
