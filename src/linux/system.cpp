// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The system seam on Linux. The launcher starts the game in its data folder,
// and the library's X11 keyboard driver already reads keys by the symbols
// the layout gives them, so the letters are read by their labels as they are.
#include "port.h"

#include <allegro.h>
#include <cstdio>

void entergamefolder() {}

bool anothercopyrunning() { return false; }

void tellfailure(const char *text) { fputs(text, stderr); }

const char *missingfilehint()
{
    return "The game reads its images and sounds relative to the folder it is "
           "started in: run it from its data folder.\n";
}

void hidewindow() {}

int letterkey(char letter) { return KEY_A + (letter - 'A'); }

// The instruments are installed with the game.
void awaitinstruments() {}
