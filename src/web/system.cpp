// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The system seam on a web page. The page's file system holds the game's
// files from its data download, in the folder the game starts in; each tab
// is a game of its own; failures go to the browser's console; and the
// page's keyboard driver reads keys by the labels the layout gives them, so
// the letters are read as they are.
#include "port.h"

#include <allegro.h>
#include <cstdio>

void entergamefolder() {}

bool anothercopyrunning() { return false; }

void tellfailure(const char *text) { fputs(text, stderr); }

const char *missingfilehint() { return "The page's data did not load whole: reload the page.\n"; }

void hidewindow() {}

int letterkey(char letter) { return KEY_A + (letter - 'A'); }
