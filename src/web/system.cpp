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
#include <emscripten.h>

#include "platform.h"

// The page sets it once the music's package is in the game's folder.
EM_JS(int, instrumentsready, (), { return Module.instrumentsReady ? 1 : 0; });

namespace {

// How often the wait for the instruments looks again.
constexpr unsigned int INSTRUMENTS_LOOK_MS = 50;

} // namespace

void entergamefolder() {}

bool anothercopyrunning() { return false; }

void tellfailure(const char *text) { fputs(text, stderr); }

const char *missingfilehint() { return "The page's data did not load whole: reload the page.\n"; }

void hidewindow() {}

int letterkey(char letter) { return KEY_A + (letter - 'A'); }

// The page loads the instruments the title does not play behind the title
// screen (src/web/page/loader.js).
void awaitinstruments()
{
    while (!instrumentsready() && !closerequested()) {
        emscripten_sleep(INSTRUMENTS_LOOK_MS);
    }
}
