// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The page: no signals reach it and its display never goes away; the page
// itself ends the game when it is closed.
#include "port.h"

extern "C" int _web_sound_held_back(void);
extern "C" void _web_rest_sound(int resting);

void notesignals() {}

void guarddesktop() {}

void shorttimersleeps() {}

void leavedesktop() {}

void forgetsoundsetup() {}

bool soundwritesfailing(std::chrono::milliseconds) { return false; }

void forgetsoundwrites() {}

long soundunderruns() { return 0; }

// Until the page's first key press, click or touch, the browser keeps the
// sound suspended.
bool soundheldback() { return _web_sound_held_back() != 0; }

// A running audio context costs a page a few percent of a core even when
// silent: it is suspended once the hold's sound has died away.
void restsound(bool resting) { _web_rest_sound(resting ? 1 : 0); }
